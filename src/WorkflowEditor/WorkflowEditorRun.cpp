#include "WorkflowEditorModel.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"

namespace Pelorin {

using namespace std::chrono_literals;

void WorkflowEditorModel::startRun()
{
    qsizetype errors = 0;
    for (const WFIssue &issue : WFValidator::validate(m_doc))
        errors += issue.severity == WFIssue::Severity::Error ? 1 : 0;
    if (errors > 0) {
        setShowIssues(true);
        setMessage(Message { QStringLiteral("Fix %1 problem%2 before running.")
                                 .arg(errors)
                                 .arg(errors == 1 ? QString() : QStringLiteral("s")),
            true });
        return;
    }
    const JSONValue inputs = m_doc["inputs"];
    if (!inputs.isArray() || inputs.count() == 0) {
        detach(run(JSONValue::object(QList<JSONValue::Member>())));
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
        if (auto input = WorkflowInput::fromJSON(element))
            inputs.append(*input);
    }
    return inputs;
}

QCoro::Task<> WorkflowEditorModel::run(JSONValue inputs)
{
    QPointer self(this);
    QList<JSONValue::Member> body { { QStringLiteral("workflow"),
        WorkflowLibrary::runnerPayload(WorkflowLibrary::normalized(m_doc)) } };
    if (inputs.isObject() && inputs.count() > 0)
        body.append({ QStringLiteral("inputs"), inputs });
    HttpRequest request {
        .method = "POST", .path = "/runs", .body = JSONValue::object(body), .timeout = 30s
    };
    const auto reply = co_await WFRunner::send(m_runner, std::move(request));
    if (!reply) {
        if (self)
            setMessage(Message {
                QStringLiteral("Couldn't start the run: ") + WFRunner::message(reply.error()), true });
        co_return;
    }
    if (!self)
        co_return;
    if (const std::optional<QString> runId = (*reply)["runId"].string(); runId && m_callbacks.onRun)
        m_callbacks.onRun(*runId);
}

const QList<WFIssue> &WorkflowEditorModel::issues() const
{
    if (m_issues)
        return *m_issues;
    QList<WFIssue> merged = WFValidator::validate(m_doc);
    const qsizetype local = merged.size();
    for (const WFIssue &issue : m_serverIssues) {
        const bool duplicate = std::any_of(merged.cbegin(), merged.cbegin() + local,
            [&](const WFIssue &mine) { return mine.message == issue.message && mine.path == issue.path; });
        if (!duplicate)
            merged.append(issue);
    }
    m_issues = std::move(merged);
    return *m_issues;
}

int WorkflowEditorModel::errorCount() const
{
    const QList<WFIssue> &all = issues();
    return int(std::count_if(all.cbegin(), all.cend(),
        [](const WFIssue &issue) { return issue.severity == WFIssue::Severity::Error; }));
}

QCoro::Task<> WorkflowEditorModel::validateOnServer()
{
    QPointer self(this);
    m_validating = true;
    Q_EMIT stateChanged();
    const quint64 serial = m_docSerial;
    auto result = co_await WFValidator::server(m_doc, m_runner);
    if (!self)
        co_return;
    m_validating = false;
    if (!result) {
        setMessage(
            Message { QStringLiteral("Runner check failed: ") + WFRunner::message(result.error()), true });
    } else if (serial == m_docSerial) {
        // A result for a document edited meanwhile describes nothing on screen and is dropped.
        setServerIssues(*result);
        if (result->isEmpty())
            setMessage(Message { QStringLiteral("The runner accepted this workflow."), false });
    }
    Q_EMIT stateChanged();
}

void WorkflowEditorModel::openIssue(const WFIssue &issue)
{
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
