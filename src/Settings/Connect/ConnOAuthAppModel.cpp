/*
 * Checks the OAuth app form and posts it to the runner. setForm() stores edits and announces them
 * through changed(); startSave() starts save() if canSave() passes and no save is running. A
 * successful post is followed by the reload and then finished(); a failed one skips both and
 * leaves its text in error().
 */
#include "Settings/Connect/ConnOAuthAppModel.h"

#include "Settings/Connect/ConnTasks.h"
#include "Settings/System/SysRunner.h"
#include "Shared/TextTrim.h"

#include <QHostAddress>
#include <QPointer>
#include <QUrl>

namespace Pelorin {

namespace {

bool connOAuthLoopback(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

ConnOAuthAppModel::ConnOAuthAppModel(AppModel &app, Reload reload)
    : m_app(app)
    , m_reload(std::move(reload))
{ }

void ConnOAuthAppModel::setForm(const Form &form)
{
    if (form == m_form)
        return;
    m_form = form;
    Q_EMIT changed();
}

std::optional<QString> ConnOAuthAppModel::urlProblem(const QString &tokenUrl)
{
    // An untouched field shows no message; urlValid() is what refuses an empty URL for saving.
    if (tokenUrl.isEmpty())
        return std::nullopt;
    const QUrl url(trimmedHorizontally(tokenUrl), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"https" && scheme != u"http"))
        return tr("Token URL must be an http(s) URL.");
    // The client secret goes to this address: in the clear only to this computer.
    if (url.host().isEmpty())
        return tr("Token URL must name a host.");
    if (scheme == u"http" && !connOAuthLoopback(url.host()))
        return tr("Token URL must use https unless it is on this computer.");
    return std::nullopt;
}

bool ConnOAuthAppModel::urlValid(const QString &tokenUrl)
{
    return !trimmedHorizontally(tokenUrl).isEmpty() && !urlProblem(tokenUrl);
}

bool ConnOAuthAppModel::canSave() const
{
    return !trimmedHorizontally(m_form.name).isEmpty() && !trimmedHorizontally(m_form.clientId).isEmpty()
        && urlValid(m_form.tokenUrl);
}

JSONValue ConnOAuthAppModel::body(const Form &form)
{
    // The secret, scopes and description go out exactly as typed; the other fields are trimmed.
    return JSONValue::object({
        { QStringLiteral("name"), trimmedHorizontally(form.name) },
        { QStringLiteral("clientId"), trimmedHorizontally(form.clientId) },
        { QStringLiteral("clientSecret"), form.clientSecret },
        { QStringLiteral("tokenUrl"), trimmedHorizontally(form.tokenUrl) },
        { QStringLiteral("scopes"), form.scopes },
        { QStringLiteral("description"), form.description },
    });
}

void ConnOAuthAppModel::startSave()
{
    // The lock yields an owner only if a shared pointer already holds this model, so create it
    // with std::make_shared.
    if (canSave() && !m_busy)
        connKeepAlive(weak_from_this().lock(), save());
}

QCoro::Task<> ConnOAuthAppModel::save()
{
    // Checked after each wait, since the model may be destroyed while save() is suspended.
    QPointer self(this);
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    auto request = sysRequest("POST", UrlPath(QStringLiteral("/integrations/oauth-apps")), body(m_form));
    auto call = sysClient(m_app).act(std::move(request));
    const auto reply = co_await std::move(call);
    if (!self)
        co_return;
    if (!reply) {
        // Scrubbed first, so that the report and the stored message both use the masked copy.
        const RunnerError clean = sysScrubbed(reply.error(), { m_form.clientSecret });
        sysReport(m_app, clean);
        m_error = PaneState::message(clean);
        m_busy = false;
        Q_EMIT changed();
        co_return;
    }
    auto reloading = connReload(m_reload);
    co_await std::move(reloading);
    if (!self)
        co_return;
    // Busy is still true here, so a slot on finished() cannot start another save through
    // startSave().
    Q_EMIT finished();
    m_busy = false;
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_ConnOAuthAppModel.cpp"
