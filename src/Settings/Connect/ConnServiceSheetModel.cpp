/*
 * Holds the form state of one service and runs its requests. Typed texts, toggles, secrets and
 * cleared keys live apart from m_section, the service's last known settings; problems,
 * connectedFlag and payload combine them, and edits are announced with changed. save sends a PUT,
 * then either tests and reloads, or reloads and emits finished; disconnect sends its own PUT that
 * empties the secrets. Both are coroutines that set m_busy for their run and check after each wait
 * that the model still exists.
 */
#include "Settings/Connect/ConnServiceSheetModel.h"

#include "Panes/PaneState.h"
#include "Settings/Connect/ConnMask.h"
#include "Settings/Connect/ConnTasks.h"
#include "Settings/System/SysRunner.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <QPointer>
#include <QUrl>

namespace Pelorin {

namespace {

bool connServiceFlag(const JSONValue &section, const QString &key)
{
    return section.isObject() && section[key].boolValue().value_or(false);
}

bool connServiceFormatOk(const ConnFieldSpec::Validation &check, const QString &value)
{
    using Type = ConnFieldSpec::Validation::Type;
    switch (check.type) {
    case Type::None:
        return true;
    case Type::Url: {
        // StrictMode refuses malformed text instead of mending it. A bare host name fails too,
        // because it has no http or https scheme.
        const QUrl url(value, QUrl::StrictMode);
        return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https")
            && !url.host().isEmpty();
    }
    case Type::HttpsHost: {
        const QUrl url(value, QUrl::StrictMode);
        // The whole host is compared, so a longer host name that merely begins or ends with
        // check.host does not pass.
        return url.isValid() && url.scheme() == u"https" && url.host() == check.host;
    }
    case Type::Email:
        return value.contains(u'@') && value.contains(u'.');
    }
    return true;
}

} // namespace

ConnServiceSheetModel::ConnServiceSheetModel(
    AppModel &app, ConnServiceSpec spec, JSONValue section, Reload reload)
    : m_app(app)
    , m_spec(std::move(spec))
    , m_section(std::move(section))
    , m_reload(std::move(reload))
{
    fill();
}

void ConnServiceSheetModel::fill()
{
    for (const ConnFieldSpec &field : m_spec.fields) {
        switch (field.kind) {
        case ConnFieldSpec::Kind::Secret:
            break;
        case ConnFieldSpec::Kind::Toggle:
            m_toggles.insert(field.key, connServiceFlag(m_section, field.key));
            break;
        case ConnFieldSpec::Kind::Text:
        case ConnFieldSpec::Kind::Multiline:
            m_text.insert(field.key, m_section.isObject() ? ConnMask::text(m_section[field.key]) : QString());
            break;
        }
    }
}

void ConnServiceSheetModel::setSection(const JSONValue &section)
{
    if (section == m_section)
        return;
    // m_text, m_toggles and m_secrets are not refilled, so a reload does not overwrite what the
    // user is typing. What changes are the answers worked out from the section, such as stored and
    // connected.
    m_section = section;
    Q_EMIT changed();
}

void ConnServiceSheetModel::setText(const QString &key, const QString &value)
{
    // value() returns an empty string for an unknown key too. The contains check lets an empty
    // text be recorded the first time instead of being taken for no change.
    if (m_text.value(key) == value && m_text.contains(key))
        return;
    m_text.insert(key, value);
    Q_EMIT changed();
}

void ConnServiceSheetModel::setToggle(const QString &key, bool on)
{
    if (m_toggles.value(key, false) == on && m_toggles.contains(key))
        return;
    m_toggles.insert(key, on);
    Q_EMIT changed();
}

void ConnServiceSheetModel::setSecret(const QString &key, const QString &value)
{
    if (m_secrets.value(key) == value)
        return;
    m_secrets.insert(key, value);
    Q_EMIT changed();
}

void ConnServiceSheetModel::clearSecret(const QString &key)
{
    // Clearing needs its own mark, because an empty entry in m_secrets alone means that nothing
    // was typed. A value typed afterwards still wins in payload: after clearing, an empty string
    // is sent; after then typing abc, abc is sent.
    m_cleared.insert(key);
    m_secrets.insert(key, QString());
    Q_EMIT changed();
}

bool ConnServiceSheetModel::stored(const QString &key) const
{
    return m_section.isObject() && !m_section[key].string().value_or(QString()).isEmpty()
        && !m_cleared.contains(key);
}

bool ConnServiceSheetModel::isActive() const
{
    // Storage services can be switched off with their enabled toggle, and then empty required
    // fields raise no problem. Other services count as active at all times.
    return !m_spec.isStorage() || toggle(QStringLiteral("enabled"));
}

bool ConnServiceSheetModel::connected() const
{
    return connServiceFlag(m_section, m_spec.statusKey);
}

std::optional<QString> ConnServiceSheetModel::problem(const ConnFieldSpec &field) const
{
    if (field.kind == ConnFieldSpec::Kind::Toggle)
        return std::nullopt;
    const bool secret = field.kind == ConnFieldSpec::Kind::Secret;
    const QString value = (secret ? m_secrets.value(field.key) : m_text.value(field.key)).trimmed();
    // Anything typed is judged by its format alone, even while the service is inactive. The
    // required check below is for empty values: a stored secret left empty passes, but a required
    // one that was cleared is reported while the service is active.
    if (!value.isEmpty()) {
        if (connServiceFormatOk(field.validate, value))
            return std::nullopt;
        switch (field.validate.type) {
        case ConnFieldSpec::Validation::Type::Url:
            return field.label + tr(" must be an http(s) URL.");
        case ConnFieldSpec::Validation::Type::Email:
            return field.label + tr(" must be an email address.");
        case ConnFieldSpec::Validation::Type::HttpsHost:
            return field.label + tr(" must start with https://") + field.validate.host + QStringLiteral("/.");
        case ConnFieldSpec::Validation::Type::None:
            return std::nullopt;
        }
    }
    if (!field.required || (secret && stored(field.key)) || !isActive())
        return std::nullopt;
    return field.label + tr(" is required.");
}

QStringList ConnServiceSheetModel::problems() const
{
    QStringList all;
    for (const ConnFieldSpec &field : m_spec.fields)
        if (auto message = problem(field))
            all.append(*message);
    return all;
}

JSONValue ConnServiceSheetModel::payload(std::optional<bool> connectedFlag) const
{
    QList<JSONValue::Member> members;
    for (const ConnFieldSpec &field : m_spec.fields) {
        switch (field.kind) {
        case ConnFieldSpec::Kind::Secret: {
            // Three outcomes: a typed secret is sent, a cleared one is sent as an empty string,
            // and one left alone is left out of the body, since the form has no value to send for
            // it.
            const QString value = m_secrets.value(field.key).trimmed();
            if (!value.isEmpty())
                members.append({ field.key, value });
            else if (m_cleared.contains(field.key))
                members.append({ field.key, QString() });
            break;
        }
        case ConnFieldSpec::Kind::Toggle:
            members.append({ field.key, toggle(field.key) });
            break;
        case ConnFieldSpec::Kind::Text:
        case ConnFieldSpec::Kind::Multiline:
            members.append({ field.key, m_text.value(field.key).trimmed() });
            break;
        }
    }
    if (connectedFlag)
        members.append({ QStringLiteral("connected"), *connectedFlag });
    return JSONValue::object(members);
}

// Decides what the PUT says about the connection; no value leaves the member out. With two
// required fields and one of them empty the answer is false. With both filled it is true for a
// service without a test, and no value for one with a test. A service whose status key is not
// "connected" gets no value either.
std::optional<bool> ConnServiceSheetModel::connectedFlag() const
{
    if (m_spec.statusKey != u"connected")
        return std::nullopt;
    bool complete = true;
    for (const ConnFieldSpec &field : m_spec.fields) {
        if (!field.required)
            continue;
        const bool has = field.kind == ConnFieldSpec::Kind::Secret
            ? (!m_secrets.value(field.key).isEmpty() || stored(field.key))
            : !trimmedHorizontally(m_text.value(field.key)).isEmpty();
        complete = complete && has;
    }
    // A service with a test learns its state from the test; the runner keeps its own flag.
    if (m_spec.testPath)
        return complete ? std::nullopt : std::optional<bool>(false);
    return complete;
}

bool ConnServiceSheetModel::offersDisconnect() const
{
    if (m_spec.statusKey != u"connected")
        return false;
    if (connected())
        return true;
    // A service that is not connected can still hold values, for instance after a failed test.
    // stored() looks for a non-empty string under the key, so a saved text field counts as well as
    // a secret.
    for (const ConnFieldSpec &field : m_spec.fields)
        if (stored(field.key))
            return true;
    return false;
}

ConnServiceTested ConnServiceTested::decode(JSONDecoder &decoder)
{
    ConnServiceTested tested;
    tested.message = decoder.optional<Outside>("message");
    tested.login = decoder.optional<Outside>("login");
    tested.displayName = decoder.optional<Outside>("displayName");
    const std::optional<JSONValue> viewer = decoder.optional<JSONValue>("viewer");
    if (viewer && viewer->isObject()) {
        JSONDecoder inner(*viewer, JSONDecoder::Mode::Runner);
        tested.viewerName = inner.optional<Outside>("name");
    }
    return tested;
}

ShownText ConnServiceSheetModel::testText(const ConnServiceTested &reply)
{
    if (reply.message)
        return reply.message->shown(); // the runner's words, by their start
    for (const std::optional<Outside> &name : { reply.login, reply.displayName, reply.viewerName })
        if (name)
            return OutsideText::sentence(tr("Connected as %1"), *name);
    return ShownText::ours(tr("Connection works"));
}

ShownText ConnServiceSheetModel::testText(const JSONValue &reply)
{
    // An answer that is no object says nothing of its own.
    const auto tested = reply.isObject()
        ? RunnerClient::decode<ConnServiceTested>(reply).value_or(ConnServiceTested())
        : ConnServiceTested();
    return testText(tested);
}

void ConnServiceSheetModel::startSave(bool thenTest)
{
    // The locked reference goes along with the task, so the model has to be owned by a shared_ptr,
    // as it is in ConnServiceSheet.
    if (canSave())
        connKeepAlive(weak_from_this().lock(), save(thenTest));
}

void ConnServiceSheetModel::startDisconnect()
{
    if (!m_busy)
        connKeepAlive(weak_from_this().lock(), disconnect());
}

RunnerError ConnServiceSheetModel::scrubbed(const RunnerError &error) const
{
    return sysScrubbed(error, m_secrets.values());
}

void ConnServiceSheetModel::fail(const RunnerError &error, bool asTest)
{
    // Report and message both use the scrubbed copy, which was made with the typed secrets at
    // hand; passing on `error` itself would skip that step.
    const RunnerError clean = scrubbed(error);
    sysReport(m_app, clean);
    if (asTest) {
        m_test = PaneTestResult::failed(PaneState::message(clean));
    } else {
        m_test.reset();
        m_error = PaneState::message(clean);
    }
    Q_EMIT changed();
}

void ConnServiceSheetModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

QCoro::Task<> ConnServiceSheetModel::save(bool thenTest)
{
    // The model may be destroyed during a wait, so self is checked after each co_await before a
    // member is touched again.
    QPointer self(this);
    // Set directly rather than through setBusy, so that one changed signal covers the busy state
    // and the removed messages.
    m_busy = true;
    m_error.reset();
    m_test.reset();
    Q_EMIT changed();
    auto putRequest
        = sysRequest("PUT", UrlPath(QStringLiteral("/integrations/") + m_spec.key), payload(connectedFlag()));
    auto putCall = sysClient(m_app).act(std::move(putRequest));
    const auto put = co_await std::move(putCall);
    if (!self)
        co_return;
    if (!put) {
        fail(put.error(), false);
        setBusy(false);
        co_return;
    }
    Q_EMIT formStored();
    if (thenTest && m_spec.testPath) {
        auto testRequest = sysRequest("POST", UrlPath(*m_spec.testPath), JSONValue::object({}));
        auto testCall = sysAction<ConnServiceTested>(sysClient(m_app), std::move(testRequest));
        const auto tested = co_await std::move(testCall);
        if (!self)
            co_return;
        if (tested) {
            m_test = PaneTestResult::ok(testText(*tested));
            Q_EMIT changed();
        } else {
            fail(tested.error(), true);
        }
        // Runs after a failed test too, because the PUT has already gone through. finished is not
        // emitted on this path, so the result stays on view.
        auto reloading = connReload(m_reload);
        co_await std::move(reloading);
        if (self)
            setBusy(false);
        co_return;
    }
    auto reloading = connReload(m_reload);
    co_await std::move(reloading);
    if (!self)
        co_return;
    Q_EMIT finished();
    setBusy(false);
}

QCoro::Task<> ConnServiceSheetModel::disconnect()
{
    QPointer self(this);
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    // Every secret field is sent as an empty string, stored or not. Texts and toggles are not
    // named in the body.
    QList<JSONValue::Member> members { { QStringLiteral("connected"), false } };
    for (const ConnFieldSpec &field : m_spec.fields)
        if (field.kind == ConnFieldSpec::Kind::Secret)
            members.append({ field.key, QString() });
    auto request = sysRequest(
        "PUT", UrlPath(QStringLiteral("/integrations/") + m_spec.key), JSONValue::object(members));
    auto call = sysClient(m_app).act(std::move(request));
    const auto reply = co_await std::move(call);
    if (!self)
        co_return;
    if (!reply) {
        fail(reply.error(), false);
        setBusy(false);
        co_return;
    }
    auto reloading = connReload(m_reload);
    co_await std::move(reloading);
    if (!self)
        co_return;
    Q_EMIT finished();
    setBusy(false);
}

} // namespace Pelorin

#include "moc_ConnServiceSheetModel.cpp"
