/*
 * Sends the user's prompt to the runner and keeps the workflow document it generates, for preview.
 * generate() marks the model busy and starts generateTask(), which stores a result or an error and
 * clears the mark; cancel() clears it itself. The result accessors read the last stored document
 * and have fallbacks for when there is none.
 */
#include "WorkflowGenerateModel.h"

#include "Shared/CountedWords.h"
#include "Shared/JSONRecord.h"
#include "Workflows/WFRunner.h"

#include "Shared/AssignIfChanged.h"
#include "Workflows/WFStepTree.h"
#include "Workflows/WorkflowJSON.h"

namespace Pelorin {

namespace {

// A generation's answer: the workflow document as it came (kept and shown as a document), and
// whether the runner flagged dangerous steps in it. Any other answer generated nothing readable.
struct GeneratedWorkflow
{
    // Optional, so an answer without a workflow can still be read; document() then supplies a
    // substitute.
    std::optional<JSONValue> workflow;
    bool hasDangerousSteps = false;

    static constexpr FieldTable fields {
        field("workflow", &GeneratedWorkflow::workflow),
        field("hasDangerousSteps", &GeneratedWorkflow::hasDangerousSteps),
    };
};

} // namespace

WorkflowGenerateModel::WorkflowGenerateModel(WorkflowsHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{ }

const QStringList &WorkflowGenerateModel::examples()
{
    static const QStringList list {
        QStringLiteral("Open the browser at news.ycombinator.com and take a screenshot of the front page"),
        QStringLiteral("Log in to my staging app with {{email}} and check the dashboard loads"),
        QStringLiteral("Every morning, run claude -p to summarize TODOs in ~/code/app"),
    };
    return list;
}

void WorkflowGenerateModel::setPrompt(const QString &prompt)
{
    if (assignIfChanged(m_prompt, prompt))
        Q_EMIT changed();
}

// generate() doesn't test this itself, so callers have to ask first. A prompt of nothing but
// spaces doesn't count.
bool WorkflowGenerateModel::canGenerate() const
{
    return !m_generating && !m_prompt.trimmed().isEmpty();
}

void WorkflowGenerateModel::generate()
{
    m_error.reset();
    m_generating = true;
    // The task gets its own copy, so typing on while it runs changes neither the request nor the
    // description filled in later.
    const QString prompt = m_prompt.trimmed();
    Q_EMIT changed();
    m_task.start([this, prompt](CancellationToken cancel) { return generateTask(prompt, cancel); });
}

void WorkflowGenerateModel::cancel()
{
    m_task.cancel();
    if (m_generating) {
        // The cancelled task returns without touching the model, so the busy mark must be cleared
        // here or it would stay set.
        m_generating = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> WorkflowGenerateModel::generateTask(QString prompt, CancellationToken cancel)
{
    QPointer self(this);
    HttpRequest request { "POST", "/workflows/generate", {},
        JSONValue::object({ { QStringLiteral("prompt"), JSONValue(prompt) } }) };
    request.timeout = timeout;
    request.cancel = cancel;
    auto reply = co_await WFRunner::get<IfObject<GeneratedWorkflow>>(m_host.runner(), std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (!reply) {
        // A request that ended by cancellation shows no error text, but the busy mark is still
        // cleared below.
        if (!isCancellation(reply.error()))
            m_error = WFRunner::message(reply.error());
    } else {
        const std::optional<GeneratedWorkflow> &generated = reply->record;
        m_result = document(generated ? generated->workflow : std::nullopt, prompt);
        m_dangerous = generated && generated->hasDangerousSteps;
    }
    m_generating = false;
    Q_EMIT changed();
}

// Makes sure the result is an object with a description. With the prompt "Check the site", an
// answer without a workflow becomes {"description": "Check the site"}, and a workflow lacking a
// description gets that text added. An existing description is kept, even an empty one.
JSONValue WorkflowGenerateModel::document(const std::optional<JSONValue> &generated, const QString &prompt)
{
    const JSONValue workflow = generated.value_or(JSONValue());
    if (!workflow.isObject())
        return JSONValue::object({ { QStringLiteral("description"), JSONValue(prompt) } });
    if (!workflow["description"].isNull())
        return workflow;
    return wfSetting(workflow, QStringLiteral("description"), JSONValue(prompt));
}

// A missing name, or one that isn't text, falls back to a general title; an empty name is returned
// as it is.
Outside WorkflowGenerateModel::resultName() const
{
    if (m_result) {
        if (auto name = (*m_result)["name"].string())
            return Outside(std::move(*name));
    }
    return Outside(tr("Generated workflow"));
}

QString WorkflowGenerateModel::resultStepCount() const
{
    return counted(m_result ? WFTree::allPaths(*m_result).size() : 0, u"step", u"steps");
}

QList<WFStepRow> WorkflowGenerateModel::steps() const
{
    return m_result ? wfStepRows(*m_result) : QList<WFStepRow>();
}

} // namespace Pelorin

#include "moc_WorkflowGenerateModel.cpp"
