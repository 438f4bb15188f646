/*
 * Fetches one template from the runner and offers its workflow's inputs and steps as rows for
 * display. fetch() starts the request, fetchTask() stores either the workflow or an error text,
 * and changed() tells the view to read again. Until a workflow has come, the accessors give empty
 * lists.
 */
#include "WFTemplatePreviewModel.h"
#include "Shared/Outside.h"

#include "Runner/RunnerClient.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Workflows/WFRunner.h"

namespace Pelorin {

namespace {

using PreviewReply = RecordUnder<"template", PreviewTemplate>;

} // namespace

WFTemplatePreviewModel::WFTemplatePreviewModel(WorkflowsHost &host, WFTemplate templ, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_template(std::move(templ))
{ }

bool WFTemplatePreviewModel::hasInputs() const
{
    return m_workflow && m_workflow->isObject() && (*m_workflow)["inputs"].isArray()
        && (*m_workflow)["inputs"].count() > 0;
}

QList<WorkflowInput> WFTemplatePreviewModel::inputs() const
{
    QList<WorkflowInput> out;
    if (!hasInputs())
        return out;
    // Elements that can't be read as an input are skipped, so the list can be shorter than the
    // array, or even empty while hasInputs() is true.
    for (const JSONValue &element : (*m_workflow)["inputs"].elements()) {
        if (auto input = WorkflowInput::fromJSON(element))
            out.append(*input);
    }
    return out;
}

ShownText WFTemplatePreviewModel::inputLabel(const WorkflowInput &input)
{
    return input.required ? OutsideText::sentence(tr("%1 *"), input.name) : input.name.shown();
}

ShownText WFTemplatePreviewModel::inputValue(const WorkflowInput &input)
{
    return input.description ? input.description->shown() : Outside(input.type).shown();
}

QList<WFStepRow> WFTemplatePreviewModel::steps() const
{
    return m_workflow ? wfStepRows(*m_workflow) : QList<WFStepRow>();
}

void WFTemplatePreviewModel::fetch()
{
    m_fetch.start([this](CancellationToken cancel) { return fetchTask(cancel); });
}

QCoro::Task<> WFTemplatePreviewModel::fetchTask(CancellationToken cancel)
{
    // The model may be gone when the reply comes, so the pointer is tested before any member is
    // touched.
    QPointer self(this);
    HttpRequest request { "GET",
        UrlPath::segments({ QStringLiteral("workflow-templates"), m_template.id.wire() }) };
    request.cancel = cancel;
    // A template without its record, or without its workflow, shows no preview of no steps.
    const auto read
        = co_await WFRunner::get<PreviewReply>(m_host.runner(), std::move(request), m_template.id.wire());
    // A cancelled fetch changes nothing and emits nothing.
    if (!self || cancel.isCancelled())
        co_return;
    if (!read)
        m_error = WFRunner::message(read.error());
    else
        m_workflow = read->record.workflow;
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_WFTemplatePreviewModel.cpp"
