/*
 * Saves the OAuth client credentials, authorizes through the browser and disconnects. Authorizing
 * asks the runner for an address, opens it and then polls the runner's status until it says
 * connected, the user cancels or the deadline passes. The poll loop shares m_waiting with
 * cancelWait() and m_generation with any later authorization, which is how either one ends it.
 * refreshStatus() serves the first display, the polling and the disconnect alike.
 */
#include "Settings/Connect/ConnGitHubOAuthModel.h"

#include "Settings/Connect/ConnTasks.h"

#include "Shared/OutsideText.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneState.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "Settings/Connect/ConnMask.h"
#include "Settings/System/SysRunner.h"
#include "Shared/Clock.h"
#include "Shared/TextTrim.h"

#include <QPointer>
#include <QUrl>

namespace Pelorin {

ConnGitHubOAuthModel::ConnGitHubOAuthModel(AppModel &app, JSONValue github, Reload reload, QObject *parent)
    : ConnGitHubTabModel(app, std::move(github), std::move(reload), parent)
{ }

void ConnGitHubOAuthModel::setClientId(const QString &text)
{
    if (text == m_clientId)
        return;
    m_clientId = text;
    Q_EMIT changed();
}

void ConnGitHubOAuthModel::setClientSecret(const QString &text)
{
    if (text == m_clientSecret)
        return;
    m_clientSecret = text;
    Q_EMIT changed();
}

void ConnGitHubOAuthModel::setStatus(ConnOAuthStatus status)
{
    m_status = std::move(status);
    // Emits without comparing, so each status read during polling notifies listeners even when
    // nothing changed.
    Q_EMIT changed();
}

void ConnGitHubOAuthModel::setWaiting(bool waiting)
{
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    Q_EMIT changed();
}

bool ConnGitHubOAuthModel::secretStored() const
{
    return !github()["clientSecret"].string().value_or(QString()).isEmpty();
}

bool ConnGitHubOAuthModel::connected() const
{
    return m_status.connected.value_or(false);
}

QString ConnGitHubOAuthModel::statusText() const
{
    // A status that couldn't be read comes first, then the connection, then the error the runner
    // itself gave. A connected status without a login shows "?".
    if (m_statusError)
        return *m_statusError;
    if (connected())
        return OutsideText::sentence(
            tr("Authorized as %1"), m_status.login.value_or(Outside(QStringLiteral("?"))));
    return m_status.error ? m_status.error->shown() : tr("Not authorized");
}

QList<Outside> ConnGitHubOAuthModel::scopes() const
{
    return m_status.scopes.value_or(QList<Outside>());
}

std::optional<QString> ConnGitHubOAuthModel::portWarning() const
{
    const int port = app().supervisor().endpoint().port();
    // The message below spells the port out, so it has to change together with callbackPort.
    if (port == ConnGitHub::callbackPort)
        return std::nullopt;
    return tr(
        "The runner is on port %1, but GitHub redirects to port 3847. Authorization can't complete until "
        "the runner runs on 3847.")
        .arg(port);
}

bool ConnGitHubOAuthModel::canSave() const
{
    // A stored secret is enough, so the client id can be changed without typing the secret again.
    return !busy() && !trimmedHorizontally(m_clientId).isEmpty()
        && (!m_clientSecret.isEmpty() || secretStored());
}

bool ConnGitHubOAuthModel::canAuthorize() const
{
    // The id saved in the runner counts, not the typed one.
    return !busy() && !ConnMask::text(github()["clientId"]).isEmpty();
}

void ConnGitHubOAuthModel::shown()
{
    setClientId(ConnMask::text(github()["clientId"]));
    // The token lets this read be cancelled; refreshStatus() then leaves the last status standing.
    detach(m_statusLoad.start([this](CancellationToken cancel) { return refreshStatus(cancel); }));
}

void ConnGitHubOAuthModel::startSave()
{
    if (canSave())
        keepAlive(saveCredentials());
}

void ConnGitHubOAuthModel::startAuthorize()
{
    if (canAuthorize())
        keepAlive(authorize());
}

void ConnGitHubOAuthModel::cancelWait()
{
    // Only lowers the flag. The loop notices after its current sleep and status read; if that read
    // already says connected, the authorization still counts as done.
    setWaiting(false);
}

void ConnGitHubOAuthModel::startDisconnect()
{
    if (!busy())
        keepAlive(disconnect());
}

QCoro::Task<> ConnGitHubOAuthModel::saveCredentials()
{
    QPointer self(this);
    setBusy(true);
    setResult(std::nullopt);
    QList<JSONValue::Member> body { { QStringLiteral("clientId"), trimmedHorizontally(m_clientId) } };
    // An empty field is left out of the body instead of being sent as an empty secret. canSave()
    // allows that only when one is stored.
    if (!m_clientSecret.isEmpty())
        body.append({ QStringLiteral("clientSecret"), m_clientSecret });
    auto savedCall
        = act(QByteArrayLiteral("PUT"), QStringLiteral("/integrations/github"), JSONValue::object(body));
    const auto saved = co_await std::move(savedCall);
    if (!self)
        co_return;
    if (!saved) {
        fail(saved.error());
        setBusy(false);
        co_return;
    }
    setClientSecret(QString());
    setResult(PaneTestResult::ok(ShownText::ours(tr("Saved"))));
    co_await reload();
    if (self)
        setBusy(false);
}

QCoro::Task<> ConnGitHubOAuthModel::authorize()
{
    QPointer self(this);
    // Raised before the request, so an older loop still polling stops at its next check and leaves
    // the flag and the result to this call. Busy is not set here; m_waiting marks the long wait
    // instead.
    const quint64 generation = ++m_generation;
    setResult(std::nullopt);
    auto replyCall = sysAction<ConnOAuthStatus::Authorize>(
        client(), request(QByteArrayLiteral("GET"), QStringLiteral("/integrations/github/oauth/authorize")));
    const auto reply = co_await std::move(replyCall);
    if (!self)
        co_return;
    if (!reply) {
        fail(reply.error());
        co_return;
    }
    // Only a web address is opened; anything else the runner names is no address at all.
    const QUrl url(reply->authUrl.value_or(QString()), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        setResult(PaneTestResult::failed(ShownText::ours(tr("No authorization URL returned."))));
        co_return;
    }
    app().openInBrowser(url);
    // Must be set before the loop, whose condition would otherwise end it at once.
    setWaiting(true);
    setResult(PaneTestResult::testing());
    Clock &clock = app().clock();
    // The end is fixed once, on the same clock that does the sleeping. It is checked before each
    // sleep, so the last status read can fall up to about one poll interval after it.
    const QDateTime end = clock.now().addSecs(deadline.count());
    while (m_waiting && generation == m_generation && clock.now() < end) {
        co_await clock.sleep(pollInterval);
        if (!self)
            co_return;
        co_await refreshStatus();
        if (!self)
            co_return;
        if (generation != m_generation)
            co_return; // a newer authorization took over the wait
        // Tested before the loop condition is looked at again, so a connection found by the last
        // read wins over the deadline.
        if (connected()) {
            setWaiting(false);
            setResult(PaneTestResult::ok(ShownText::ours(tr("Authorized"))));
            co_await reload();
            co_return;
        }
    }
    if (generation != m_generation)
        co_return;
    // The flag tells the two endings apart: still set means the deadline passed, cleared means the
    // wait was cancelled, which leaves no message.
    if (m_waiting)
        setResult(PaneTestResult::failed(ShownText::ours(tr("Timed out waiting for GitHub. Try again."))));
    else
        setResult(std::nullopt);
    setWaiting(false);
}

QCoro::Task<> ConnGitHubOAuthModel::refreshStatus(CancellationToken cancel)
{
    QPointer self(this);
    HttpRequest request;
    request.path = UrlPath(QStringLiteral("/integrations/github/oauth/status"));
    request.cancel = cancel;
    // The client is made anew for each read, from the endpoint the supervisor has at that moment.
    const RunnerClient client = app().auth().client(app().supervisor().endpoint());
    auto replyCall = client.get<ConnOAuthStatus>(std::move(request));
    const auto reply = co_await std::move(replyCall);
    if (!self)
        co_return;
    if (reply) {
        // Cleared before setStatus(), whose signal makes listeners read statusText(), where this
        // error would take precedence.
        m_statusError.reset();
        setStatus(*reply);
        co_return;
    }
    // A cancelled read says nothing about the authorization, so both status and error stay as they
    // are.
    if (isCancellation(reply.error()))
        co_return;
    report(reply.error());
    m_statusError = PaneState::unreadText({ { tr("authorization status"), PaneError(reply.error()) } });
    // The empty status makes connected() false. In the poll loop a failed read therefore means
    // "not yet", and polling goes on.
    setStatus(ConnOAuthStatus());
}

// Hides QObject::disconnect inside this class, so that one needs its qualified name here.
QCoro::Task<> ConnGitHubOAuthModel::disconnect()
{
    QPointer self(this);
    setBusy(true);
    auto sentCall = act(QByteArrayLiteral("POST"), QStringLiteral("/integrations/github/oauth/disconnect"),
        JSONValue::object({}));
    const auto sent = co_await std::move(sentCall);
    if (!self)
        co_return;
    if (sent)
        setResult(std::nullopt);
    else
        fail(sent.error());
    // Read again even when the call failed, so the tab shows what the runner now reports and not
    // an assumed outcome.
    co_await refreshStatus();
    if (!self)
        co_return;
    co_await reload();
    if (self)
        setBusy(false);
}

} // namespace Pelorin

#include "moc_ConnGitHubOAuthModel.cpp"
