/*
 * Turns the runner's replies about its cloud link into a status, an error line and a busy flag
 * that the section shows. Requests to the runner share one path: a client made from the auth state
 * and the supervisor's endpoint, then sectionStatus(), then the setters, which emit changed() only
 * when a value really moves. The poll calls refresh() and sleeps in between, while setLinked() and
 * syncNow() may run beside it and write the same status and error. The model can be destroyed
 * during a co_await, so the coroutines hold a QPointer to it and test that before they touch a
 * member again.
 */
#include "Settings/Accounts/CloudSyncSectionModel.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerError.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/Network.h"
#include "Shared/OutsideText.h"
#include "Shared/UserDefaults.h"

#include <QPointer>

namespace Pelorin {

namespace {

HttpRequest cloudSyncRequest(
    QByteArray method, const char *path, std::optional<JSONValue> body = std::nullopt)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = UrlPath(path);
    request.body = std::move(body);
    request.timeout = std::chrono::seconds(30);
    return request;
}

using CloudSyncReply = std::expected<CloudSyncStatus, RunnerError>;

// The section's switch acts on "connected": here a status without it is unreadable.
CloudSyncReply sectionStatus(CloudSyncReply status)
{
    // The test is for presence, not for the value: a status with `connected` false passes as a
    // good one. A failed reply goes through with its own error.
    if (status && !status->connected)
        return std::unexpected(RunnerError::unreadable());
    return status;
}

// Lowercases the word, then raises each letter that opens it or follows a character that is
// neither letter nor digit: "rate_limited" becomes "Rate_Limited". A digit counts as the start of
// a word, so "2fast" stays as it is.
QString cloudSyncCapitalized(const QString &word)
{
    QString out = word.toLower();
    bool start = true;
    for (QChar &c : out) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = !c.isLetterOrNumber();
    }
    return out;
}

} // namespace

CloudSyncSectionModel::CloudSyncSectionModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{
    // content(), toggleDetail() and toggleEnabled() are worked out on demand from these three
    // sources and have no setter that could emit for them, so each source's signal is passed on as
    // changed(), after the poll has been matched to the new key.
    connect(&app.supervisor(), &RunnerSupervisor::phaseChanged, this, [this] {
        restartPollIfKeyChanged();
        Q_EMIT changed();
    });
    connect(&app.auth(), &RunnerAuth::stateChanged, this, [this] {
        restartPollIfKeyChanged();
        Q_EMIT changed();
    });
    connect(&app.cloud(), &CloudSession::stateChanged, this, [this] {
        restartPollIfKeyChanged();
        Q_EMIT changed();
    });
}

CloudSyncSectionModel::Content CloudSyncSectionModel::content() const
{
    // Tested before the sign-in, so a runner that is both stopped and signed out is reported as
    // not running.
    if (m_app.supervisor().phase().kind() != RunnerSupervisor::Phase::Kind::Running)
        return Content::RunnerNotRunning;
    if (!m_app.auth().state().isSignedIn())
        return Content::RunnerSignedOut;
    return Content::Ready;
}

bool CloudSyncSectionModel::connected() const
{
    return m_status && m_status->connected.value_or(false);
}

QString CloudSyncSectionModel::toggleDetail() const
{
    if (connected()) {
        const CloudSyncStatus::Account account = m_status->account.value_or(CloudSyncStatus::Account());
        // Our words for what the runner left out: none of them is its text.
        const auto who = account.email ? account.email : account.name;
        const auto &base = m_status->baseUrl;
        // The wordings go from the most that is known to the least; a status without an account
        // record is treated like one with neither email nor name.
        if (who && base)
            return OutsideText::sentence(tr("Linked to %1 at %2"), *who, *base);
        if (who)
            return OutsideText::sentence(tr("Linked to %1"), *who);
        if (base)
            return OutsideText::sentence(tr("Linked to your account at %1"), *base);
        return tr("Linked to your account");
    }
    // From here on the runner is not linked. The missing user is tested before the missing token,
    // so the advice to sign out and back in reaches only somebody who is signed in.
    if (!m_app.cloud().user())
        return tr("Sign in to Pelorin Cloud above to turn this on.");
    if (!m_app.cloudSyncToken())
        return tr(
            "This computer's cloud session can't be used for sync. Sign out and back in to Pelorin Cloud.");
    return tr("Uses your Pelorin Cloud sign-in on this computer.");
}

bool CloudSyncSectionModel::toggleEnabled() const
{
    // setLinked() and syncNow() raise the busy flag but do not test it, so keeping two actions
    // apart is up to their callers.
    return !m_busy && (connected() || m_app.cloudSyncToken().has_value());
}

CloudSyncSectionModel::Details CloudSyncSectionModel::details(const CloudSyncStatus &status)
{
    const auto nonEmpty = [](std::optional<Outside> text) -> std::optional<Outside> {
        return text && !text->isEmpty() ? text : std::nullopt;
    };
    // A missing record is read as an empty one, so each fallback below covers both a missing
    // record and a missing field inside it.
    const CloudSyncStatus::Bridge bridge = status.bridge.value_or(CloudSyncStatus::Bridge());
    const CloudSyncStatus::Sync sync = status.sync.value_or(CloudSyncStatus::Sync());
    Details details;
    details.bridgeState = bridge.state.value_or(Outside(QStringLiteral("off")));
    details.bridgeDetail = nonEmpty(bridge.detail);
    details.syncState = sync.state.value_or(Outside(QStringLiteral("idle")));
    details.lastSuccessAt = sync.lastSuccessAt;
    details.pendingArtifacts = sync.pendingArtifacts.value_or(0);
    details.rowsSent = sync.rowsSent.value_or(0);
    details.artifactsUploaded = sync.artifactsUploaded.value_or(0);
    // An empty sync error hides the row even when the live connection has one.
    const auto &syncError = sync.lastError;
    details.lastError
        = nonEmpty(syncError ? syncError : status.live.value_or(CloudSyncStatus::Live()).lastError);
    return details;
}

// Reads the status once and files it under the accounts that asked for it. Called by the poll, and
// by the two actions when their own reply does not settle what the link looks like now.
QCoro::Task<> CloudSyncSectionModel::refresh()
{
    QPointer self(this);
    // The link's status is the runner account's, as the cloud user sees it.
    const auto user = m_app.cloud().user();
    // Taken before the request goes out: the user may change during the wait, and the reply still
    // belongs to the pair of accounts that was current here.
    const KeptFor owner = m_app.auth().keptFor(user ? user->id.wire() : QString());
    const RunnerClient client = m_app.auth().client(m_app.supervisor().endpoint());
    HttpRequest request = cloudSyncRequest("GET", "/cloud/connect");
    auto sent = client.get<CloudSyncStatus>(std::move(request));
    auto fetched = co_await std::move(sent);
    // A status of the wrong shape is unreadable, said like a failed read.
    auto reply = sectionStatus(std::move(fetched));
    if (!self)
        co_return;
    if (reply) {
        m_statusFor = owner;
        setStatus(std::move(*reply));
        // Only an error that a read left behind is cleared by a good read. The line of a failed
        // link or sync stays, as the poll would otherwise wipe it within seconds. Leaving out
        // setError()'s second argument resets m_readFailed too.
        if (m_unsupported || m_readFailed) {
            m_unsupported = false;
            setError(std::nullopt);
        }
        co_return;
    }
    // A cancelled read tells nothing about the link, so the status, its owner and the error all
    // stay as they were.
    if (isCancellation(reply.error()))
        co_return;
    // A failed read keeps the last status for the same accounts only.
    if (std::exchange(m_statusFor, owner) != owner)
        setStatus(std::nullopt);
    // This is handed the shared auth object, whose signals run slots elsewhere. The model may be
    // gone when it returns, so self is tested again although nothing was awaited.
    handleRunnerFailure(m_app.auth(), reply.error());
    if (!self)
        co_return;
    // A 404 is taken as a runner without this endpoint, so even a status kept for the same
    // accounts is dropped.
    if (reply.error().isServer() && reply.error().status() == 404) {
        setStatus(std::nullopt);
        // This flag has no setter that emits, so it is set before setError() lets the view look.
        // It also lets the next good read clear the line, which is not marked as a read failure.
        m_unsupported = true;
        setError(ShownText::ours(tr("This runner doesn't support cloud sync yet. Update it and try again.")));
    } else if (!m_error || m_readFailed) {
        // Said, where no action's line stands: a status that stays could pass for a fresh one.
        setError(OutsideText::sentence(
                     tr("Couldn't read the cloud sync status: %1"), reply.error().errorDescription()),
            true);
    }
}

// Links or unlinks the runner and shows its answer or one error line. Each path on which the model
// still exists has to end in setBusy(false), or the switch stays disabled.
QCoro::Task<> CloudSyncSectionModel::setLinked(bool on)
{
    QPointer self(this);
    setBusy(true);
    setError(std::nullopt);
    m_unsupported = false;
    const RunnerClient client = m_app.auth().client(m_app.supervisor().endpoint());
    // A placeholder, needed because the value is filled in by one of the two branches. Each branch
    // overwrites it or returns, so the failure block at the end works on a real reply.
    CloudSyncReply reply = std::unexpected(RunnerError::unauthorized());
    if (on) {
        const auto token = m_app.cloudSyncToken();
        const auto user = m_app.cloud().user();
        // Stricter than toggleEnabled(), which asks only whether there is a token: here it must
        // also carry the personal token prefix, and a user must be signed in. Nothing has been
        // sent yet, so there is nothing to undo.
        if (!token || !token->startsWith(AppModel::cloudPersonalTokenPrefix) || !user) {
            setError(ShownText::ours(tr("Sign in to Pelorin Cloud first.")));
            setBusy(false);
            co_return;
        }
        // Pins the user this link is made for. The request may take up to its 30 second timeout,
        // and the user can sign out or switch in that time.
        const QString u0 = user->id.wire();
        const QString baseURL = m_app.cloud().baseURL().toString();
        QList<JSONValue::Member> members { { QStringLiteral("baseUrl"), JSONValue(baseURL) },
            { QStringLiteral("token"), JSONValue(*token) } };
        if (const auto agentId = m_app.cloudSyncAgentId(baseURL, u0))
            members.append({ QStringLiteral("agentId"), JSONValue(*agentId) });
        HttpRequest request = cloudSyncRequest("POST", "/cloud/connect", JSONValue::object(members));
        auto sent = client.get<CloudSyncStatus>(std::move(request));
        auto answer = co_await std::move(sent);
        if (!self)
            co_return;
        // A reply of the wrong shape is a failure said, never a status of ours.
        reply = sectionStatus(std::move(answer));
        if (reply) {
            // Points into reply, which lives in the coroutine's frame and is not assigned again
            // before the returns below, so the pointer stays good across the awaits.
            const CloudSyncStatus *linked = &*reply;
            const auto now = m_app.cloud().user();
            // Still the same user, so the status may be shown. The new link replaces a disconnect
            // that was still noted in the settings, and both of its keys go together.
            if (now && now->id == u0) {
                setStatus(*linked);
                m_app.defaults().remove(AppSettings::pendingCloudSyncDisconnect);
                m_app.defaults().remove(AppSettings::pendingCloudSyncDisconnectUser);
                m_app.rememberCloudAgentId(*linked);
                setBusy(false);
                co_return;
            }
            // Linked to an account this computer no longer uses: undo it quietly.
            const QString account
                = linked->account.value_or(CloudSyncStatus::Account()).id.value_or(Outside(u0)).wire();
            // The id to disconnect is the one the runner named, or u0 when it named none. The
            // status in the reply is not stored; refresh() asks the runner afresh what holds after
            // the disconnect.
            co_await m_app.requestCloudDisconnect(account);
            if (!self)
                co_return;
            co_await refresh();
            if (!self)
                co_return;
            setBusy(false);
            co_return;
        }
    } else {
        // Done before the request, while m_status still describes the link; the answer to the
        // DELETE replaces it.
        if (m_status)
            m_app.rememberCloudAgentId(*m_status);
        HttpRequest request = cloudSyncRequest("DELETE", "/cloud/connect");
        auto sent = client.get<CloudSyncStatus>(std::move(request));
        auto answer = co_await std::move(sent);
        if (!self)
            co_return;
        reply = sectionStatus(std::move(answer));
        if (reply) {
            setStatus(std::move(*reply));
            setBusy(false);
            co_return;
        }
    }
    // A cancelled action leaves no error line but still falls through to setBusy(false).
    if (!isCancellation(reply.error())) {
        handleRunnerFailure(m_app.auth(), reply.error());
        if (!self)
            co_return;
        setError(linkFailureText(reply.error()));
    }
    setBusy(false);
}

// Asks the runner to sync and takes its reply as the new status. An older error stands until the
// reply is in, unlike in setLinked(), which clears it at the start.
QCoro::Task<> CloudSyncSectionModel::syncNow()
{
    QPointer self(this);
    setBusy(true);
    const RunnerClient client = m_app.auth().client(m_app.supervisor().endpoint());
    HttpRequest request = cloudSyncRequest("POST", "/cloud/sync", JSONValue::emptyObject());
    auto sent = client.get<CloudSyncStatus>(std::move(request));
    auto answer = co_await std::move(sent);
    if (!self)
        co_return;
    const CloudSyncReply reply = sectionStatus(std::move(answer));
    if (reply) {
        setStatus(*reply);
        setError(std::nullopt);
        setBusy(false);
        co_return;
    }
    if (isCancellation(reply.error())) {
        setBusy(false);
        co_return;
    }
    handleRunnerFailure(m_app.auth(), reply.error());
    if (!self)
        co_return;
    // A 409 here says that the runner has no link, whatever the last status showed, so the status
    // is read again. The line is set first and not marked as a read failure, so a failing
    // refresh() does not replace it, except on a 404.
    if (reply.error().isServer() && reply.error().status() == 409) {
        setError(ShownText::ours(tr("Cloud sync isn't connected.")));
        co_await refresh();
        if (!self)
            co_return;
    } else {
        setError(reply.error().errorDescription());
    }
    setBusy(false);
}

// Picks the words by status code for errors the server answered with; others, where there is no
// such code to go by, use the error's own description.
ShownText CloudSyncSectionModel::linkFailureText(const RunnerError &error)
{
    if (error.isServer()) {
        switch (error.status()) {
        case 502:
            return ShownText::ours(tr("Couldn't reach Pelorin Cloud. Check your connection and try again."));
        // Not the meaning 409 has in syncNow(): for a link request it says that the agent id is
        // taken.
        case 409:
            return OutsideText::sentence(
                tr("Another account already uses this computer's agent id. %1"), error.message());
        case 401:
            return ShownText::ours(
                tr("Pelorin Cloud rejected this computer's sign-in. Sign out and back in to Pelorin Cloud, "
                   "then try again."));
        default:
            return error.errorDescription(); // the runner's own message, bounded
        }
    }
    return error.errorDescription();
}

// Joins the two things the poll depends on: "true-42" for a ready runner and user 42, "false--"
// for a runner that is not ready and nobody signed in.
QString CloudSyncSectionModel::pollKey() const
{
    const auto user = m_app.cloud().user();
    return (m_app.isRunnerReady() ? QStringLiteral("true") : QStringLiteral("false")) + u'-'
        + (user ? user->id.wire() : QStringLiteral("-")); // not shown: a poll key
}

// Also serves as the restart. The key is stored before the poll begins, so a signal that arrives
// while it runs is compared with the key it was started for.
void CloudSyncSectionModel::startPolling()
{
    m_polling = true;
    m_pollKey = pollKey();
    detach(m_poll.start([this](CancellationToken cancel) { return poll(cancel); }));
}

void CloudSyncSectionModel::stopPolling()
{
    // Cleared before the cancel, so that a signal raised on the way cannot start the poll again.
    m_polling = false;
    m_poll.cancel();
}

void CloudSyncSectionModel::restartPollIfKeyChanged()
{
    // The signals may come without a change of the key. Without this comparison each of them would
    // start a new poll, with a read at once.
    if (m_polling && pollKey() != m_pollKey)
        startPolling();
}

QCoro::Task<> CloudSyncSectionModel::poll(CancellationToken cancel)
{
    QPointer self(this);
    // The loop is not entered while the runner is not ready. Becoming ready changes pollKey(), and
    // that starts a new poll.
    if (!m_app.isRunnerReady()) {
        setStatus(std::nullopt);
        co_return;
    }
    while (!cancel.isCancelled()) {
        co_await refresh();
        if (!self || cancel.isCancelled())
            co_return;
        // Chosen anew after each read: a read that finds the link shortens the next wait from 30
        // to 5 seconds. Linking during a 30 second wait does not cut that wait short.
        const auto wait = connected() ? linkedPollInterval : unlinkedPollInterval;
        const bool elapsed = co_await m_app.clock().sleep(wait, cancel);
        if (!self || !elapsed)
            co_return;
    }
}

void CloudSyncSectionModel::setStatus(std::optional<CloudSyncStatus> status)
{
    // The poll often brings back the same status; the comparison keeps the view from being redrawn
    // for nothing.
    if (m_status == status)
        return;
    m_status = std::move(status);
    Q_EMIT changed();
}

void CloudSyncSectionModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

void CloudSyncSectionModel::setError(std::optional<ShownText> error, bool readFailed)
{
    // Text and flag are compared together, since the same words may pass from an action's error to
    // a read's, which refresh() treats differently.
    if (m_error == error && m_readFailed == readFailed)
        return;
    m_error = std::move(error);
    m_readFailed = readFailed;
    Q_EMIT changed();
}

// The lookup is by the exact wire text, so case matters. "syncing" and "running" share one label,
// as do "stopped" and "off"; an unknown "paused" is shown as "Paused".
QString CloudSyncSectionModel::label(const Outside &state)
{
    static const QHash<QString, QString> labels {
        { QStringLiteral("connected"), QStringLiteral("Connected") },
        { QStringLiteral("idle"), QStringLiteral("Up to date") },
        { QStringLiteral("connecting"), QStringLiteral("Connecting…") },
        { QStringLiteral("reconnecting"), QStringLiteral("Reconnecting…") },
        { QStringLiteral("syncing"), QStringLiteral("Syncing…") },
        { QStringLiteral("running"), QStringLiteral("Syncing…") },
        { QStringLiteral("unauthorized"), QStringLiteral("Sign-in rejected") },
        { QStringLiteral("error"), QStringLiteral("Error") },
        { QStringLiteral("backoff"), QStringLiteral("Backoff") },
        { QStringLiteral("stopped"), QStringLiteral("Off") },
        { QStringLiteral("off"), QStringLiteral("Off") },
    };
    // A word we do not know is the runner's: shown by its start, on one line.
    return labels.value(state.wire(), OutsideText::elided(cloudSyncCapitalized(state.row()), 40));
}

// Groups the states just as color() does. The two lists have to change together, or a row would
// pair the icon of one state with the colour of another.
QString CloudSyncSectionModel::symbol(const Outside &state)
{
    if (state == u"connected" || state == u"idle")
        return QStringLiteral("checkmark.circle.fill");
    if (state == u"connecting" || state == u"reconnecting" || state == u"syncing" || state == u"running")
        return QStringLiteral("arrow.triangle.2.circlepath");
    if (state == u"unauthorized" || state == u"error" || state == u"backoff")
        return QStringLiteral("exclamationmark.triangle.fill");
    return QStringLiteral("circle.slash");
}

NamedColor CloudSyncSectionModel::color(const Outside &state)
{
    if (state == u"connected" || state == u"idle")
        return NamedColor::Green;
    if (state == u"connecting" || state == u"reconnecting" || state == u"syncing" || state == u"running")
        return NamedColor::Accent;
    if (state == u"unauthorized" || state == u"error" || state == u"backoff")
        return NamedColor::Orange;
    // Reached by "off", "stopped" and words not listed above, so an unknown state looks neutral
    // and not like a failure.
    return NamedColor::Secondary;
}

} // namespace Pelorin

#include "moc_CloudSyncSectionModel.cpp"
