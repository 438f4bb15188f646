/*
 * Starts runs and keeps the issue lists of the document up to date. Local checks go from
 * scheduleCheck() to a pool thread and back through landCheck() into m_local, which shown() merges
 * with the runner's issues from validateOnServer(). Results carry the serial of the document they
 * checked, and one that no longer matches m_docSerial is discarded. Views read the landed result
 * through shownIssues(), while issues() checks in place when it lags behind.
 */
#include "WorkflowEditorModel.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/OutsideText.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace Pelorin {

using namespace std::chrono_literals;

void WorkflowEditorModel::startRun()
{
    qsizetype errors = 0;
    // Validates the document directly, as the shown count may still belong to an earlier edit.
    // Warnings and runner issues do not block a run.
    for (const WFIssue &issue : WFValidator::validate(m_doc))
        errors += issue.severity == WFIssue::Severity::Error ? 1 : 0;
    if (errors > 0) {
        setShowIssues(true);
        setMessage(Message { ShownText::ours(QStringLiteral("Fix %1 problem%2 before running.")
                                                 .arg(errors)
                                                 .arg(errors == 1 ? QString() : QStringLiteral("s"))),
            true });
        return;
    }
    const JSONValue inputs = m_doc["inputs"];
    // Nothing to ask for, so the run starts at once with an empty object; otherwise it waits for
    // the inputs.
    if (!inputs.isArray() || inputs.count() == 0) {
        detach(run(JSONValue::emptyObject()));
        return;
    }
    Q_EMIT inputsRequested();
}

QList<WorkflowInput> WorkflowEditorModel::declaredInputs() const
{
    QList<WorkflowInput> inputs;
    const JSONValue array = m_doc["inputs"];
    if (!array.isArray())
        return inputs;
    for (const JSONValue &element : array.elements()) {
        // Entries that do not parse as an input are skipped, so the list can be shorter than the
        // array.
        if (auto input = WorkflowInput::fromJSON(element))
            inputs.append(*input);
    }
    return inputs;
}

// Sends the document as it stands in the editor, unsaved edits included. The body is built before
// the suspension, so later edits do not reach this run.
QCoro::Task<std::optional<ShownText>> WorkflowEditorModel::run(JSONValue inputs)
{
    QPointer self(this);
    QList<JSONValue::Member> body { { QStringLiteral("workflow"),
        WorkflowLibrary::runnerPayload(WorkflowLibrary::normalized(m_doc)) } };
    // An empty set of inputs is left out of the body altogether.
    if (inputs.isObject() && inputs.count() > 0)
        body.append({ QStringLiteral("inputs"), inputs });
    HttpRequest request {
        .method = "POST", .path = "/runs", .body = JSONValue::object(body), .timeout = 30s
    };
    const auto reply = co_await WFRunner::get<IfObject<WFStartedRun>>(m_runner, std::move(request));
    if (!reply) {
        const ShownText failed = OutsideText::sentence(
            QStringLiteral("Couldn't start the run: %1"), WFRunner::message(reply.error()));
        // The caller gets the failure text even when the model is gone; the message needs a living
        // model.
        if (self)
            setMessage(Message { failed, true });
        co_return failed;
    }
    if (!self)
        co_return std::nullopt;
    // A reply without a run id still counts as started; there is just no run to show.
    if (reply->record && reply->record->runId && m_callbacks.onRun)
        m_callbacks.onRun(*reply->record->runId);
    co_return std::nullopt;
}

// Static and fed by arguments alone, so it can run on the pool as well as in place. It leaves
// `keys` empty; the pool task fills them, and shown() makes them otherwise.
WorkflowEditorModel::LocalCheck WorkflowEditorModel::check(const JSONValue &document, quint64 serial)
{
    qsizetype steps = 0;
    WFTree::walk(document, [&steps](const WFStepPath &, const JSONValue &) { ++steps; });
    return { serial, WFValidator::validate(document), steps };
}

// One check at a time on the pool: a document edited while one runs is checked when it lands, so a
// burst of keystrokes costs two checks, not one per key, and only the newest document's is shown.
void WorkflowEditorModel::scheduleCheck()
{
    if (m_checkRunning || issuesCurrent())
        return;
    m_checkRunning = true;
    // If the model is deleted during a check, its child watcher and the connection go with it. The
    // task holds copies and no pointer to the model, so it can finish on its own.
    auto *watcher = new QFutureWatcher<LocalCheck>(this);
    connect(watcher, &QFutureWatcher<LocalCheck>::finished, this, [this, watcher] {
        watcher->deleteLater();
        // Cleared before the scheduleCheck() below, which would otherwise return at once. Example:
        // serial 5 lands while the document is at 9; it is dropped and 9 is checked next, with 6
        // to 8 skipped.
        m_checkRunning = false;
        landCheck(watcher->result());
        scheduleCheck();
    });
    watcher->setFuture(QtConcurrent::run([document = m_doc, serial = m_docSerial] {
        LocalCheck result = check(document, serial);
        result.keys = WFOutlineModel::keysOf(result.issues);
        return result;
    }));
}

// A check of a document edited since describes nothing on screen and is dropped.
void WorkflowEditorModel::landCheck(LocalCheck result)
{
    if (result.serial != m_docSerial)
        return;
    m_local = std::move(result);
    m_shown.reset();
    Q_EMIT issuesChanged();
}

QList<WFIssue> WorkflowEditorModel::merged(const QList<WFIssue> &local) const
{
    QList<WFIssue> all = local;
    for (const WFIssue &issue : m_serverIssues) {
        // Message and path decide, not severity: on a match the local issue stays. Local issues
        // keep their order at the front, which shown() relies on to pair issues with keys.
        const bool duplicate = std::any_of(local.cbegin(), local.cend(),
            [&](const WFIssue &mine) { return mine.message == issue.message && mine.path == issue.path; });
        if (!duplicate)
            all.append(issue);
    }
    return all;
}

// The reference points into a cache that the next change or landed check can replace, so callers
// must not hold it across one.
const QList<WFIssue> &WorkflowEditorModel::issues() const
{
    if (issuesCurrent())
        return shownIssues();
    if (!m_inPlace || m_inPlace->first != m_docSerial)
        m_inPlace = std::pair(m_docSerial, merged(check(m_doc, m_docSerial).issues));
    return m_inPlace->second;
}

namespace {

int editorErrors(const QList<WFIssue> &issues)
{
    return int(std::count_if(issues.cbegin(), issues.cend(),
        [](const WFIssue &issue) { return issue.severity == WFIssue::Severity::Error; }));
}

} // namespace

const WorkflowEditorModel::Shown &WorkflowEditorModel::shown() const
{
    if (!m_shown) {
        Shown shown { merged(m_local.issues), m_local.keys };
        shown.errors = editorErrors(shown.issues);
        // A check made in place has no keys yet. The runner's extras come after the local issues:
        // with 3 local and 4 merged, keys are made for the one from index 3 on.
        if (shown.keys.size() != m_local.issues.size())
            shown.keys = WFOutlineModel::keysOf(m_local.issues);
        if (shown.issues.size() > shown.keys.size())
            shown.keys += WFOutlineModel::keysOf(shown.issues.mid(shown.keys.size()));
        m_shown = std::move(shown);
    }
    return *m_shown;
}

const QList<WFIssue> &WorkflowEditorModel::shownIssues() const
{
    return shown().issues;
}

const QList<WFOutlineModel::IssueKey> &WorkflowEditorModel::shownIssueKeys() const
{
    return shown().keys;
}

int WorkflowEditorModel::errorCount() const
{
    return editorErrors(issues());
}

int WorkflowEditorModel::shownErrorCount() const
{
    return shown().errors;
}

QCoro::Task<> WorkflowEditorModel::validateOnServer()
{
    QPointer self(this);
    m_validating = true;
    Q_EMIT stateChanged();
    // Taken before the suspension, so an edit made during the runner's check shows up as a
    // different serial afterwards.
    const quint64 serial = m_docSerial;
    auto result = co_await WFValidator::server(m_doc, m_runner);
    if (!self)
        co_return;
    m_validating = false;
    if (!result) {
        setMessage(Message { OutsideText::sentence(QStringLiteral("Runner check failed: %1"),
                                 WFRunner::message(result.error())),
            true });
    } else if (serial == m_docSerial) {
        // A result for a document edited meanwhile describes nothing on screen and is dropped.
        setServerIssues(*result);
        if (result->isEmpty())
            setMessage(
                Message { ShownText::ours(QStringLiteral("The runner accepted this workflow.")), false });
    }
    Q_EMIT stateChanged();
}

void WorkflowEditorModel::openIssue(const WFIssue &issue)
{
    // The path wins when an issue has both. With neither, the issue list just closes.
    if (issue.path) {
        setTab(WFEditorTab::Steps);
        select({ issue.path->key() });
        setShowInspector(true);
    } else if (issue.field) {
        setTab(*issue.field == u"inputs" ? WFEditorTab::Inputs : WFEditorTab::Settings);
    }
    setShowIssues(false);
}

} // namespace Pelorin
