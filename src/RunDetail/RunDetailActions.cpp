// The run's actions: stop, resume from the failed step or the last checkpoint, run again; and the
// run they open.
#include "RunDetail/RunDetailModel.h"

#include "RunDetail/RunDetailRequests.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Workflows/WorkflowLibrary.h"

#include <QPointer>

namespace Pelorin {

namespace {

HttpRequest actionsPost(UrlPath path, JSONValue body, CancellationToken cancel)
{
    // The token travels with the request as well as being checked after the reply by the actions
    // below.
    return HttpRequest {
        .method = "POST", .path = std::move(path), .body = std::move(body), .cancel = std::move(cancel)
    };
}

// A library of its own, nothing loaded: only the stored definition is looked up.
QCoro::Task<std::expected<std::optional<JSONValue>, RunnerError>> actionsDefinition(
    QString workflowId, WFRunnerLink runner)
{
    // Kept in this coroutine's frame, so the library lives until its lookup has finished. That is
    // the reason for a coroutine around a single call.
    auto library = std::make_unique<WorkflowLibrary>();
    auto definition = co_await library->definition(std::move(workflowId), runner);
    co_return definition;
}

// A stop the runner answers with `success` false had nothing to stop; its message says why.
struct StopReply
{
    // Both fields may be missing. An answer without `success` counts as a stop that worked.
    std::optional<bool> success;
    std::optional<Outside> message;
    static constexpr FieldTable fields {
        field("success", &StopReply::success),
        field("message", &StopReply::message),
    };
};

// The run an action started, when its answer names one.
struct StartedRun
{
    std::optional<QString> runId;
    static constexpr FieldTable fields { field("runId", &StartedRun::runId) };
};

// An action's answer that is no object is the action done, naming nothing.
template<class Reply> bool actionFailed(const std::expected<Reply, RunnerError> &reply)
{
    // False therefore covers a read reply and an unreadable one, so callers still check that there
    // is a reply before looking into it.
    return !reply && reply.error() != RunnerError::unreadable();
}

std::optional<QString> actionsRunId(const std::expected<StartedRun, RunnerError> &reply)
{
    // An unreadable answer and one that names no run both give nothing, and the action then ends
    // without opening a run.
    return reply ? reply->runId : std::nullopt;
}

} // namespace

QString RunDetailModel::resumeFailedLabel() const
{
    // The index counts from 0 and the label from 1: index 2 reads "(3)". Without a run or an index
    // it reads "(1)".
    const qint64 step = m_run && m_run->currentStepIndex ? *m_run->currentStepIndex + 1 : 1;
    return u"Resume from Failed Step (" + QString::number(step) + u')';
}

QString RunDetailModel::resumeCheckpointLabel() const
{
    QString label = QStringLiteral("Resume from Last Checkpoint");
    // Also counted from 1: a checkpoint at index 4 reads "(after step 5)". One without an index
    // gets the bare label.
    if (m_checkpoint && m_checkpoint->stepIndex)
        label += u" (after step " + QString::number(*m_checkpoint->stepIndex + 1) + u')';
    return label;
}

QString RunDetailModel::resumeHelp() const
{
    return m_checkpoint ? QStringLiteral("Resume from the failed step, or from the last saved checkpoint")
                        : QStringLiteral("Start a new run from the step that failed");
}

void RunDetailModel::startStop()
{
    // A QCoro task runs at once up to its first wait, so stop() has set busy before detach()
    // returns, and a second click ends here. The actions don't check busy themselves; the start
    // functions do it for them.
    if (!m_busy)
        detach(stop());
}

void RunDetailModel::startResume()
{
    if (!m_busy)
        detach(resume());
}

void RunDetailModel::startResumeCheckpoint()
{
    // resumeCheckpoint() doesn't look for a checkpoint itself, so this is where one is required.
    if (!m_busy && m_checkpoint)
        detach(resumeCheckpoint());
}

void RunDetailModel::startRerun()
{
    if (!m_busy && m_run)
        detach(rerun());
}

QCoro::Task<> RunDetailModel::stop()
{
    // The model may be destroyed while the coroutine waits. After each wait `self` is asked before
    // any member is touched; the token is a local copy, so it can be read even then.
    QPointer self(this);
    const CancellationToken cancel = m_actions.token();
    setBusy(true);
    HttpRequest request
        = actionsPost(UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("stop") }),
            JSONValue::object({}), cancel);
    const auto reply = co_await RunDetailRequests::get<StopReply>(m_deps.runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    // Three outcomes: a real error shows as a failure; `success` false shows the runner's message,
    // or the stock sentence, as a plain notice; anything else shows no message.
    if (actionFailed(reply)) {
        setMessage(RunDetailMessage { RunDetailRequests::text(reply.error()), true });
    } else if (reply && reply->success && !*reply->success) {
        setMessage(RunDetailMessage { reply->message
                ? reply->message->shown()
                : ShownText::ours(QStringLiteral("The run had already finished.")),
            false });
    }
    // Done after a failure too, so the page shows the run as it now stands. Busy stays on until
    // the reload ends, which holds back further actions meanwhile.
    co_await reload();
    // The reload was another wait, so the model has to be checked again.
    if (!self)
        co_return;
    setBusy(false);
}

QCoro::Task<> RunDetailModel::resume()
{
    // Not a coroutine itself: it passes on the task of resumeAt(), and the "%1" is filled with the
    // error's text there.
    return resumeAt(UrlPath::segments({ QStringLiteral("runs"), m_runId, QStringLiteral("resume") }),
        QStringLiteral("Couldn't resume: %1"));
}

QCoro::Task<> RunDetailModel::resumeCheckpoint()
{
    return resumeAt(UrlPath::segments({ QStringLiteral("execution-engine"), QStringLiteral("checkpoints"),
                        m_runId, QStringLiteral("resume") }),
        QStringLiteral("Couldn't resume from the checkpoint: %1"));
}

// Path and text are taken by value because a coroutine outlives the call that made them;
// references to the callers' temporaries would dangle after the first wait.
QCoro::Task<> RunDetailModel::resumeAt(UrlPath path, QString failure)
{
    QPointer self(this);
    const CancellationToken cancel = m_actions.token();
    setBusy(true);
    HttpRequest request = actionsPost(std::move(path), JSONValue::object({}), cancel);
    const auto reply = co_await RunDetailRequests::get<StartedRun>(m_deps.runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (actionFailed(reply))
        setMessage(RunDetailMessage {
            OutsideText::sentence(failure, RunDetailRequests::text(reply.error())), true });
    else if (const std::optional<QString> id = actionsRunId(reply))
        openNewRun(*id);
    setBusy(false);
}

QCoro::Task<> RunDetailModel::rerun()
{
    QPointer self(this);
    if (!m_run)
        co_return;
    const CancellationToken cancel = m_actions.token();
    // A copy, since a reload may replace m_run during the waits below, and the workflow's name is
    // still needed after the first of them.
    const WorkflowRun run = *m_run;
    setBusy(true);
    std::expected<std::optional<JSONValue>, RunnerError> definition = std::nullopt;
    // A lookup supplied with the dependencies goes first; the library is asked only when there is
    // none.
    if (m_deps.definition)
        definition = co_await m_deps.definition(run.workflowId.wire());
    else
        definition = co_await actionsDefinition(run.workflowId.wire(), m_deps.runner);
    if (!self || cancel.isCancelled())
        co_return;
    // The lookup can end in three ways: an error, no definition stored, or a definition. The first
    // two show a message and must clear busy here, since they leave before the end.
    if (!definition) {
        setMessage(RunDetailMessage { OutsideText::sentence(QStringLiteral("Couldn't start: %1"),
                                          RunDetailRequests::text(definition.error())),
            true });
        setBusy(false);
        co_return;
    }
    if (!*definition) {
        setMessage(RunDetailMessage {
            OutsideText::sentence(
                QStringLiteral("No stored definition for “%1”. Import its JSON to run it again."),
                run.workflowName),
            true });
        setBusy(false);
        co_return;
    }
    // The stored definition is normalized first, then turned into the form sent to the runner,
    // which goes out under the key "workflow".
    const JSONValue document = WorkflowLibrary::runnerPayload(WorkflowLibrary::normalized(**definition));
    HttpRequest request
        = actionsPost("/runs", JSONValue::object({ { QStringLiteral("workflow"), document } }), cancel);
    const auto reply = co_await RunDetailRequests::get<StartedRun>(m_deps.runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (actionFailed(reply))
        setMessage(RunDetailMessage { OutsideText::sentence(QStringLiteral("Couldn't start: %1"),
                                          RunDetailRequests::text(reply.error())),
            true });
    else if (const std::optional<QString> id = actionsRunId(reply))
        openNewRun(*id);
    setBusy(false);
}

void RunDetailModel::openNewRun(const QString &id)
{
    // An embedded page doesn't announce the run itself: it leaves a request with the navigation
    // and keeps m_newRunId as it was.
    if (m_embedded) {
        RunsNavigation::Request request;
        request.runId = id;
        m_deps.navigation.setPending(std::move(request));
        return;
    }
    // The signal goes out only when the id differs from the last one, so naming the same run twice
    // announces it once.
    if (assignIfChanged(m_newRunId, std::optional<QString>(id)))
        Q_EMIT newRunIdChanged();
}

} // namespace Pelorin
