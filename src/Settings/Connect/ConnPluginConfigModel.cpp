/*
 * Loads one plugin's configuration from the runner as JSON text, parses that text again on each
 * change, and sends it back with a PUT. check() runs after each replacement of m_text, so m_parsed
 * and m_parseError describe the current text. State changes are announced with changed(), and a
 * successful save adds finished(). The model can be destroyed while a request is suspended at
 * co_await, so each coroutine tests its QPointer before it touches a member again.
 */
#include "Settings/Connect/ConnPluginConfigModel.h"

#include "Settings/Connect/ConnTasks.h"
#include "Settings/System/SysRunner.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>

namespace Pelorin {

std::expected<JSONValue, QString> ConnPluginConfig::parse(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (auto value = JSONValue::parse(utf8))
        return *value;
    // Only a failed text is read a second time, for where and why.
    QJsonParseError error;
    QJsonDocument::fromJson(utf8, &error);
    QString reason = error.error == QJsonParseError::NoError ? ConnPluginConfigModel::tr("malformed text")
                                                             : error.errorString();
    const QByteArray before
        = utf8.left(std::max(0, error.error == QJsonParseError::NoError ? 0 : error.offset));
    const int line = int(before.count('\n')) + 1;
    const int column = int(QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size()) + 1;
    return std::unexpected(
        ConnPluginConfigModel::tr("Invalid JSON: line %1, column %2: %3").arg(line).arg(column).arg(reason));
}

QString ConnPluginConfig::display(const JSONValue &value)
{
    const auto bytes
        = value.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

ConnPluginConfigModel::ConnPluginConfigModel(AppModel &app, ConnPluginRef ref)
    : m_app(app)
    , m_ref(std::move(ref))
{
    check();
}

void ConnPluginConfigModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    check();
    Q_EMIT changed();
}

void ConnPluginConfigModel::check()
{
    // Both results are cleared first, so blank text leaves neither a value nor an error, and
    // canSave() accepts it.
    m_parsed.reset();
    m_parseError.reset();
    if (m_text.trimmed().isEmpty())
        return;
    auto parsed = ConnPluginConfig::parse(m_text);
    if (!parsed) {
        m_parseError = ShownText::ours(parsed.error()); // our parser's words
        return;
    }
    if (!parsed->isObject()) {
        m_parseError = ShownText::ours(tr("The config must be a JSON object."));
        return;
    }
    m_parsed = std::move(*parsed);
}

UrlPath ConnPluginConfigModel::path() const
{
    // The id is one segment: "/" or ".." in it cannot reach another path.
    return UrlPath::segments({ QStringLiteral("plugins"), m_ref.id, QStringLiteral("config") });
}

void ConnPluginConfigModel::startLoad()
{
    // The coroutine gets a shared owner of the model to live on; lock() gives null, where
    // shared_from_this() would throw, if no shared pointer owns it.
    connKeepAlive(weak_from_this().lock(), load());
}

QCoro::Task<> ConnPluginConfigModel::load()
{
    QPointer self(this);
    m_phase = LoadState::loading();
    Q_EMIT changed();
    // Not an object is unreadable: never "{}" to save over the plugin's configuration.
    auto call = sysClient(m_app).get<PluginConfigReply>(sysRequest("GET", path()));
    const auto reply = co_await std::move(call);
    if (!self)
        co_return;
    if (!reply) {
        sysReport(m_app, reply.error());
        m_phase = LoadState::failed(PaneState::message(reply.error()));
        Q_EMIT changed();
        co_return;
    }
    m_schema = reply->configSchema.value_or(JSONValue());
    // Assigned without setText(), so check() has to be called here, and listeners hear one
    // changed() when the phase is already Loaded.
    m_text = reply->config ? ConnPluginConfig::display(*reply->config) : QStringLiteral("{}");
    check();
    m_phase = LoadState::loaded();
    Q_EMIT changed();
}

void ConnPluginConfigModel::startSave()
{
    // canSave() is false while m_busy is set, so a second click during a save starts no second
    // request.
    if (canSave())
        connKeepAlive(weak_from_this().lock(), save());
}

QCoro::Task<> ConnPluginConfigModel::save()
{
    QPointer self(this);
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    // Blank text is saved as this empty object; other text normally reuses the value check()
    // already parsed.
    JSONValue body = JSONValue::object({});
    if (!m_text.trimmed().isEmpty()) {
        auto parsed = m_parsed ? std::expected<JSONValue, QString>(*m_parsed)
                               : ConnPluginConfig::parse(m_text.trimmed());
        if (!parsed) {
            m_error = ShownText::ours(parsed.error()); // our parser's words
            m_busy = false;
            Q_EMIT changed();
            co_return;
        }
        body = *parsed;
    }
    auto call = sysClient(m_app).act(sysRequest("PUT", path(), body));
    const auto reply = co_await std::move(call);
    if (!self)
        co_return;
    m_busy = false;
    if (!reply) {
        sysReport(m_app, reply.error());
        m_error = PaneState::message(reply.error());
        Q_EMIT changed();
        co_return;
    }
    // Listeners see the model idle again before finished() lets them close.
    Q_EMIT changed();
    Q_EMIT finished();
}

} // namespace Pelorin

#include "moc_ConnPluginConfigModel.cpp"
