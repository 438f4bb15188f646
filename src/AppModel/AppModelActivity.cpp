// Runs in progress and the unread count: a poll every few seconds, and refreshes that events ask for.
// Refreshes are coalesced: while one runs, further requests make one more pass after it, so an older
// answer never lands after a newer one.
#include "AppModel/AppModel.h"

#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"

#include <QPointer>

namespace Pelorin {

namespace {

// The ids of the runs in progress of one kind.
using ActiveRunIds = ListUnder<"activeRuns", QString>;

// GET /notifications as the shell reads it: the unread count alone, 0 when it says none.
struct UnreadCount
{
    int unreadCount = 0;
    static constexpr FieldTable fields { field("unreadCount", &UnreadCount::unreadCount) };
};

// Built outside the coroutines: see Gcc12Coroutines.h.
UrlPath path(const char *a, const char *b = nullptr)
{
    QStringList segments { QString::fromLatin1(a) };
    if (b)
        segments.append(QString::fromLatin1(b));
    return UrlPath::segments(segments);
}
// Empties the lists and the count when the runner is not ready; whether it was not.
bool clearActivityUnlessReady(AppModel &model)
{
    if (model.isRunnerReady())
        return false;
    model.setActiveWorkflowRuns({});
    model.setActiveAppTestRuns({});
    model.setActiveBetaTestRuns({});
    model.setUnreadNotifications(0);
    return true;
}

} // namespace

QCoro::Task<> AppModel::refreshActivity()
{
    co_await activityPasses(false);
}

// Refreshes asked for by events are spaced: the first after a quiet spell runs at once, later ones
// are gathered into one pass activityGap after the previous pass began, so a burst of run events
// costs a pass or two per gap however long it lasts. Any other caller ends the wait.
QCoro::Task<> AppModel::activityPasses(bool spaced)
{
    if (m_activity.running) {
        if (spaced) {
            m_activitySpacedPending = true;
        } else {
            m_activity.pending = true;
            m_activityGap.cancel();
        }
        co_return;
    }
    QPointer self(this);
    m_activity.running = true;
    m_activity.pending = !spaced;
    m_activitySpacedPending = spaced;
    while (m_activity.pending || m_activitySpacedPending) {
        const qint64 wait = m_lastActivityPassMs < 0
            ? 0
            : m_lastActivityPassMs + activityGap.count() - m_deps.clock->monotonicMs();
        if (!m_activity.pending && wait > 0) {
            m_activityGap = {};
            co_await m_deps.clock->sleep(std::chrono::milliseconds(wait), m_activityGap.token());
            if (!self)
                co_return;
        }
        m_activity.pending = false;
        m_activitySpacedPending = false;
        m_lastActivityPassMs = m_deps.clock->monotonicMs();
        co_await activityPass();
        if (!self)
            co_return;
    }
    m_activity.running = false;
}

QCoro::Task<> AppModel::refreshUnread()
{
    if (m_unread.running) {
        m_unread.pending = true;
        co_return;
    }
    QPointer self(this);
    m_unread.running = true;
    do {
        m_unread.pending = false;
        co_await unreadPass();
        if (!self)
            co_return;
    } while (m_unread.pending);
    m_unread.running = false;
}

QCoro::Task<> AppModel::activityPass()
{
    if (clearActivityUnlessReady(*this))
        co_return;
    QPointer self(this);
    // The three requests are in flight together; their answers land in the owner of the account
    // they were asked for, so another account's lists never show.
    const std::shared_ptr<ShellActivity> mine = activity();
    const RunnerClient client = runnerClient();
    auto workflows = client.get<ActiveRunIds>(runnerRequest("GET", path("active")));
    auto appTests = client.get<ActiveRunIds>(runnerRequest("GET", path("app-testing", "active")));
    auto betaTests = client.get<ActiveRunIds>(runnerRequest("GET", path("beta-testing", "active")));
    const auto workflowReply = co_await std::move(workflows);
    const auto appTestReply = co_await std::move(appTests);
    const auto betaTestReply = co_await std::move(betaTests);
    if (!self)
        co_return;
    // A 401 of this session ends it, as any request's does: only the other failures stay quiet.
    for (const auto *reply : { &workflowReply, &appTestReply, &betaTestReply }) {
        if (!*reply)
            m_auth->handle(reply->error());
    }
    // Answers that land after the runner stopped being ready would show its runs to a signed-out
    // window.
    if (clearActivityUnlessReady(*this) || activity() != mine)
        co_return;
    // A failed request is neither logged nor reported, and keeps the last known list while the
    // runner stays ready for the same account (the approval queue keeps only items of listed
    // workflow runs); another account's lists are in its own owner.
    // A reply of another shape is no list of none: it keeps the last list too.
    // A list of anything but the runs' ids fails whole.
    const auto runs = [](const std::expected<ActiveRunIds, RunnerError> &list) -> std::optional<QStringList> {
        return list ? std::optional(list->items) : std::nullopt;
    };
    if (const auto ids = runs(workflowReply))
        setActivity(mine, &ShellActivity::workflowRuns, *ids);
    if (const auto ids = runs(appTestReply))
        setActivity(mine, &ShellActivity::appTestRuns, *ids);
    if (const auto ids = runs(betaTestReply))
        setActivity(mine, &ShellActivity::betaTestRuns, *ids);

    const QDateTime now = m_deps.clock->now();
    if (!mine->lastUnreadRefresh.isValid()
        || mine->lastUnreadRefresh.msecsTo(now) > qint64(unreadSpacing.count()) * 1000)
        co_await refreshUnread();
}

QCoro::Task<> AppModel::unreadPass()
{
    if (!isRunnerReady()) {
        setUnreadNotifications(0);
        co_return;
    }
    QPointer self(this);
    const std::shared_ptr<ShellActivity> mine = activity();
    // Set before the request: a failed request also counts for the spacing.
    mine->lastUnreadRefresh = m_deps.clock->now();
    const RunnerClient client = runnerClient();
    const auto reply = co_await client.get<UnreadCount>(runnerRequest("GET", path("notifications")));
    if (!self)
        co_return;
    if (!reply)
        m_auth->handle(reply.error());
    if (!isRunnerReady()) {
        setUnreadNotifications(0);
        co_return;
    }
    if (!reply || activity() != mine) // also the answer of a session that ended meanwhile
        co_return;
    setUnreadNotifications(reply->unreadCount);
}

QCoro::Task<> AppModel::activityPoll(CancellationToken cancel)
{
    QPointer self(this);
    while (!cancel.isCancelled()) {
        if (!self)
            co_return;
        co_await refreshActivity();
        if (!self || cancel.isCancelled())
            co_return;
        co_await m_deps.clock->sleep(activityInterval, cancel);
    }
}

} // namespace Pelorin
