// Runner events: run notifications, and the refreshes that events ask for.
#include "AppModel/AppModel.h"
#include "AppModel/Notifier.h"
#include "Runner/RunnerEvent.h"
#include "Runner/RunnerEventPayloads.h"
#include "Shared/Outside.h"

#include <QUuid>

namespace Pelorin {

namespace {

QString decimal(qint64 value)
{
    return QString::number(value);
}

// A payload that is no object reads as one without members: every count 0, every text left out.
template<class T> T payloadOf(const RunnerEvent &event)
{
    return readPayload<T>(event.payload()).value_or(T {});
}

// A body that is the runner's text alone: its start, as a desktop notification shows a few lines of
// it (a megabyte's error went whole over the bus to the notification server).
QString shownBody(const Outside &text)
{
    return text.shown(Notifier::bodyLimit, Notifier::bodyLines);
}

struct RunEnding
{
    QString key;
    QString title;
    QString body;
    NotificationRoute route;
};

std::optional<RunEnding> appTestEnding(const RunnerEvent &event, const Outside &status, const Outside &run)
{
    const auto payload = payloadOf<AppTestEndedPayload>(event);
    const qint64 passed = payload.scenariosPassed;
    const qint64 failed = payload.scenariosFailed;
    const qint64 total = payload.scenariosTotal.value_or(passed + failed);
    const bool ok = status == u"completed" && failed == 0;
    QString title = ok
        ? QStringLiteral("App test passed")
        : (status == u"stopped" ? QStringLiteral("App test stopped") : QStringLiteral("App test failed"));
    const std::optional<Outside> &error = payload.error;
    QString body = error ? shownBody(*error)
                         : QString(decimal(passed) % u" of " % decimal(total) % u" scenarios passed, "
                             % decimal(failed) % u" failed.");
    return RunEnding { run.wire() % u'-' % status.wire(), std::move(title), std::move(body),
        NotificationRoute { NotificationRoute::Kind::AppTest, run.wire() } }; // not shown: a once-only key
}

std::optional<RunEnding> betaTestEnding(const RunnerEvent &event, const Outside &status, const Outside &run)
{
    const auto payload = payloadOf<BetaTestEndedPayload>(event);
    QString title;
    QString body;
    if (status == u"completed") {
        title = QStringLiteral("Beta test finished");
        const qint64 findings = payload.findingsCount;
        const qint64 pages = payload.pagesVisited;
        body = decimal(findings)
            % (findings == 1 ? QStringLiteral(" finding (") : QStringLiteral(" findings ("))
            % decimal(payload.criticalCount) % u" critical) across " % decimal(pages)
            % (pages == 1 ? QStringLiteral(" page.") : QStringLiteral(" pages."));
    } else {
        title
            = status == u"stopped" ? QStringLiteral("Beta test stopped") : QStringLiteral("Beta test failed");
        const std::optional<Outside> detail = payload.error ? payload.error : payload.phaseDetail;
        body = detail ? shownBody(*detail) : QStringLiteral("The run did not complete.");
    }
    return RunEnding { run.wire() % u'-' % status.wire(), std::move(title), std::move(body),
        NotificationRoute { NotificationRoute::Kind::BetaTest, run.wire() } }; // not shown: a once-only key
}

std::optional<RunEnding> workflowEnding(const RunnerEvent &event, const Outside &run)
{
    const Outside &type = event.type();
    const std::optional<Outside> status = type == u"run_complete" ? event.status() : std::nullopt;
    const bool ok
        = type == u"run_completed" || (type == u"run_complete" && (!status || *status == u"completed"));
    QString title = QStringLiteral("Workflow run completed");
    if (!ok && status) // the runner's own word for how it ended
        title = OutsideText::sentence(
            QStringLiteral("Workflow run %1"), Outside(QString(status->wire()).replace(u'_', u' ')));
    else if (type == u"run_failed") // our words for the types isWorkflowEnding() names
        title = QStringLiteral("Workflow run failed");
    else if (type == u"run_timed_out")
        title = QStringLiteral("Workflow run timed out");
    else if (type == u"run_stopped")
        title = QStringLiteral("Workflow run stopped");
    const auto payload = payloadOf<WorkflowEndedPayload>(event);
    const std::optional<Outside> error = payload.error ? payload.error : payload.innerError;
    QString body = error ? shownBody(*error)
        : ok             ? QStringLiteral("All steps completed.")
                         : QStringLiteral("The workflow did not finish.");
    return RunEnding { run.wire() % u"-wf", std::move(title), std::move(body),
        NotificationRoute { NotificationRoute::Kind::Workflow, run.wire() } }; // not shown: a once-only key
}

bool isWorkflowEnding(const Outside &type)
{
    return type == u"run_completed" || type == u"run_failed" || type == u"run_complete"
        || type == u"run_timed_out" || type == u"run_stopped";
}

} // namespace

void AppModel::handle(const RunnerEvent &event)
{
    const Outside &type = event.type();
    const bool appTest = type == u"app_test_progress";
    if (appTest || type == u"beta_test_progress") {
        const auto status = event.status();
        if (!status || !RunnerEvent::terminalStatuses.contains(*status) || !event.runId())
            return;
        const auto ending = appTest ? appTestEnding(event, *status, *event.runId())
                                    : betaTestEnding(event, *status, *event.runId());
        notifyOnce(ending->key, ending->title, ending->body, ending->route);
    } else if (isWorkflowEnding(type)) {
        if (!event.runId())
            return;
        const auto ending = workflowEnding(event, *event.runId());
        notifyOnce(ending->key, ending->title, ending->body, ending->route);
    } else if (type == u"notification") {
        refreshUnreadSoon();
        return;
    }
    if (type.wire().endsWith(u"_progress") || type.wire().startsWith(u"run_"))
        refreshActivitySoon();
}

void AppModel::notifyOnce(
    const QString &key, const QString &title, const QString &body, const NotificationRoute &route)
{
    if (m_notified.contains(key))
        return;
    m_notified.insert(key);
    Q_EMIT notifiedChanged();
    // A run that ended while notifications were off stays recorded: switching them on later does
    // not post it.
    if (!Notifier::enabled(*m_defaults))
        return;
    m_notifier->post(Notifier::Notification { title, body, route.encoded() });
}

void AppModel::confirmationArrived(
    const QString &title, const QString &body, std::optional<NotificationRoute> route)
{
    const auto window = m_windowHost ? m_windowHost->mainWindow() : WindowHost::MainWindow::None;
    const bool shown = window == WindowHost::MainWindow::Visible;
    if (!shown) {
        if (window != WindowHost::MainWindow::None)
            m_windowHost->showMainWindow(false);
        else if (openMainWindow)
            openMainWindow();
    }
    const bool broughtForward = !shown;
    const bool active = m_windowHost && m_windowHost->isApplicationActive();
    if (active && !broughtForward)
        return;
    // Approval alerts are posted whatever the notifications switch says.
    m_notifier->post(
        Notifier::Notification { title, body, route ? route->encoded() : QMap<QString, QString> {} });
    if (m_windowHost)
        m_windowHost->requestAttention();
}

// A burst of events mostly finds a pass running: marking it pending here spares a coroutine per event.
void AppModel::refreshActivitySoon()
{
    if (m_activity.running)
        m_activitySpacedPending = true;
    else
        detach(activityPasses(true));
}

void AppModel::refreshUnreadSoon()
{
    if (m_unread.running)
        m_unread.pending = true;
    else
        detach(refreshUnread());
}

} // namespace Pelorin
