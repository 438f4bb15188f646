// The row menu of the runs table and the runner operations behind it: stop, resume, run again.
#include "Runs/RunsHistoryModel.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "Workflows/WorkflowLibrary.h"

namespace Pelorin {

namespace {

HttpRequest actionPost(UrlPath path, JSONValue body, CancellationToken cancel)
{
    return HttpRequest {
        .method = "POST", .path = std::move(path), .body = std::move(body), .cancel = std::move(cancel)
    };
}

// The reply's "runId" in text form, when the reply is an object holding one.
std::optional<QString> actionRunId(const IfObject<WFStartedRun> &reply)
{
    // Empty both when the reply was no object and when it had no run id; the callers then open no
    // page.
    return reply.record ? reply.record->runId : std::nullopt;
}

} // namespace

// Builds one menu for a single run and another for several. The actions run later, when the model
// may be gone or its list reloaded, so each holds a guarded pointer and its own copy of the runs
// or ids it needs. Which items appear therefore goes by the statuses at the time the menu was
// built.
QList<RunsMenuItem> RunsHistoryModel::rowMenu(const QSet<QString> &forIds)
{
    const QList<WorkflowRun> chosen = runsOf(forIds);
    // The number of runs found decides which menu is built, not the number of ids passed in.
    if (chosen.isEmpty())
        return {};
    QPointer self(this);
    if (chosen.size() == 1) {
        const WorkflowRun run = chosen.constFirst();
        const bool active = RunStatus::isActive(run.status.wire());
        QList<RunsMenuItem> items;
        items.append({ QStringLiteral("Runs.OpenRun"), tr("Open Run"), true, false, [self, run] {
                          if (self)
                              self->openRun(run.id.wire());
                      } });
        if (active)
            items.append({ QStringLiteral("Runs.StopRun"), tr("Stop Run"), true, false, [self, run] {
                              if (self)
                                  self->startStop({ run.id.wire() });
                          } });
        // Resuming is offered for these two statuses only; other runs can still be run again from
        // the start.
        if (run.status == u"failed" || run.status == u"stopped")
            items.append(
                { QStringLiteral("Runs.Resume"), tr("Resume from Failed Step"), true, false, [self, run] {
                     if (self)
                         self->startResume(run.id.wire());
                 } });
        items.append({ QStringLiteral("Runs.RunAgain"), tr("Run Again"), true, true, [self, run] {
                          if (self)
                              self->startRerun(run);
                      } });
        // A workflow name may hold line breaks, and a menu entry is one line, so "A", a break and
        // "B" become "A B".
        items.append({ QStringLiteral("Runs.ShowRuns"),
            OutsideText::sentence(
                tr("Show Runs of “%1”"), Outside(QString(run.workflowName.wire()).replace(u'\n', u' '))),
            true, false, [self, run] {
                if (!self)
                    return;
                // The query starts from its defaults with just the workflow set, so earlier
                // filters do not carry over. The search text is cleared as well, and its signal is
                // sent only if there was text to clear.
                RunsQuery query;
                query.workflowId = run.workflowId.wire();
                self->setQuery(std::move(query));
                if (!self->m_searchText.isEmpty()) {
                    self->m_searchText.clear();
                    Q_EMIT self->searchTextChanged();
                    self->m_searchPause.cancel();
                }
            } });
        items.append({ QStringLiteral("Runs.Analytics"), tr("Workflow Analytics"), true, false, [self, run] {
                          if (self)
                              self->m_path.push(
                                  RunsRoute::analytics(run.workflowId.wire(), run.workflowName).toVariant());
                      } });
        items.append({ QStringLiteral("Runs.AddTag"), tr("Add Tag…"), true, true, [self, run] {
                          if (!self)
                              return;
                          // setTagging() is given no ids, so the selection is first narrowed to
                          // the run the menu was opened for.
                          self->setSelection({ run.id.wire() });
                          self->setTagging(true);
                      } });
        items.append({ QStringLiteral("Runs.CopyRunID"), tr("Copy Run ID"), true, false, [self, run] {
                          if (self)
                              self->copy(run.id.wire());
                      } });
        return items;
    }
    const qsizetype n = chosen.size();
    QStringList ids;
    // Kept apart from ids, since a mixed selection can be stopped in part: with five runs chosen
    // and two of them active, the item reads "Stop 2 Running" and sends just those two.
    QStringList activeIds;
    for (const WorkflowRun &run : chosen) {
        ids.append(run.id.wire());
        if (RunStatus::isActive(run.status.wire()))
            activeIds.append(run.id.wire());
    }
    const QString count = QString::number(n);
    QList<RunsMenuItem> items;
    // The item is listed for larger selections too, but its flag is true only for two to four
    // runs, the range that RunCompareModel::load() accepts.
    items.append({ QStringLiteral("Runs.Compare"), tr("Compare ") + count + tr(" Runs"), n >= 2 && n <= 4,
        false, [self, ids] {
            if (self)
                self->m_path.push(RunsRoute::compare(ids).toVariant());
        } });
    if (!activeIds.isEmpty())
        items.append({ QStringLiteral("Runs.StopRuns"),
            tr("Stop ") + QString::number(activeIds.size()) + tr(" Running"), true, false, [self, activeIds] {
                if (self)
                    self->startStop(activeIds);
            } });
    // Unlike the item for a single run, this one leaves the selection as it is.
    items.append(
        { QStringLiteral("Runs.AddTags"), tr("Add Tag to ") + count + tr(" Runs…"), true, false, [self] {
             if (self)
                 self->setTagging(true);
         } });
    // The runs themselves are captured, not their ids, so the export works on the records the menu
    // was built from.
    items.append({ QStringLiteral("Runs.ExportRuns"), tr("Export ") + count + tr(" as CSV…"), true, false,
        [self, chosen] {
            if (self)
                self->exportSelected(chosen);
        } });
    items.append({ QStringLiteral("Runs.CopyRunIDs"), tr("Copy Run IDs"), true, false, [self, ids] {
                      if (self)
                          self->copy(ids.join(u'\n'));
                  } });
    return items;
}

void RunsHistoryModel::copy(const QString &text)
{
    // The copy function is supplied from outside and may be unset; copying then does nothing.
    if (m_deps.copyText)
        m_deps.copyText(text);
}

void RunsHistoryModel::copyRunId(const QString &id)
{
    copy(id);
}

// Starts the coroutine without waiting for it. The ids are handed over by value because the
// coroutine goes on after this call has returned, when a reference to the caller's list could be
// dangling; the two methods below do the same.
void RunsHistoryModel::startStop(QStringList ids)
{
    detach(stop(std::move(ids)));
}

void RunsHistoryModel::startResume(QString runId)
{
    detach(resume(std::move(runId)));
}

void RunsHistoryModel::startRerun(WorkflowRun run)
{
    detach(rerun(std::move(run)));
}

// Stops the runs one after another. A refusal is reported and the next run is still tried, so one
// failure does not keep the others running.
QCoro::Task<> RunsHistoryModel::stop(QStringList ids)
{
    QPointer self(this);
    const CancellationToken cancel = m_actions.token();
    const WFRunnerLink runner = m_deps.runner;
    for (const QString &id : std::as_const(ids)) {
        HttpRequest request
            = actionPost(UrlPath::segments({ "runs", id, "stop" }), JSONValue::object({}), cancel);
        const auto reply = co_await WFRunner::act(runner, std::move(request));
        // self is tested first, because the members used below are gone with the model. The token
        // is a local copy and can be asked either way.
        if (!self || cancel.isCancelled())
            co_return;
        if (!reply)
            setMessage(RunsMessage { WFRunner::message(reply.error()), true });
    }
    // One reload after the last request, also when some were refused, so that the list picks up
    // the new statuses.
    reload();
}

// Sends the request and opens the page of the run whose id the reply gives. That id is used rather
// than runId, so the page follows the runner's answer.
QCoro::Task<> RunsHistoryModel::resume(QString runId)
{
    QPointer self(this);
    const CancellationToken cancel = m_actions.token();
    HttpRequest request
        = actionPost(UrlPath::segments({ "runs", runId, "resume" }), JSONValue::object({}), cancel);
    const auto reply = co_await WFRunner::get<IfObject<WFStartedRun>>(m_deps.runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (!reply) {
        setMessage(RunsMessage {
            OutsideText::sentence(QStringLiteral("Couldn't resume: %1"), WFRunner::message(reply.error())),
            true });
        co_return;
    }
    if (const std::optional<QString> id = actionRunId(*reply))
        m_path.push(RunsRoute::run(*id).toVariant());
}

// Starts a new run from the workflow's stored definition, not from the old run's record. It waits
// twice, for the definition and for the start, and checks self and the token after each.
QCoro::Task<> RunsHistoryModel::rerun(WorkflowRun run)
{
    QPointer self(this);
    const CancellationToken cancel = m_actions.token();
    const WFRunnerLink runner = m_deps.runner;
    // A library of its own, nothing loaded: only the stored definition is looked up.
    auto library = std::make_unique<WorkflowLibrary>();
    const auto definition = co_await library->definition(run.workflowId.wire(), runner);
    if (!self || cancel.isCancelled())
        co_return;
    // The result has two layers: an error here means that the lookup failed, while an empty value
    // below means that it worked and found no definition. They get different messages, as the
    // second can be mended by importing the workflow.
    if (!definition) {
        setMessage(RunsMessage { OutsideText::sentence(QStringLiteral("Couldn't start: %1"),
                                     WFRunner::message(definition.error())),
            true });
        co_return;
    }
    if (!*definition) {
        setMessage(RunsMessage {
            OutsideText::sentence(
                QStringLiteral("No stored definition for “%1”. Import its JSON to run it again."),
                run.workflowName),
            true });
        co_return;
    }
    // Both layers have been checked by now, so the double dereference is valid. The definition is
    // normalized first and then turned into the form that is posted under "workflow".
    const JSONValue document = WorkflowLibrary::runnerPayload(WorkflowLibrary::normalized(**definition));
    HttpRequest request
        = actionPost("/runs", JSONValue::object({ { QStringLiteral("workflow"), document } }), cancel);
    const auto reply = co_await WFRunner::get<IfObject<WFStartedRun>>(runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (!reply) {
        setMessage(RunsMessage {
            OutsideText::sentence(QStringLiteral("Couldn't start: %1"), WFRunner::message(reply.error())),
            true });
        co_return;
    }
    // On success the new run's page opens; a reply without an id leaves the user on the present
    // page.
    if (const std::optional<QString> id = actionRunId(*reply))
        m_path.push(RunsRoute::run(*id).toVariant());
}

} // namespace Pelorin
