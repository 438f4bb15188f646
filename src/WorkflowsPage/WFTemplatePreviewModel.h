#pragma once
// The template preview's state: the template's workflow document, fetched when the sheet shows
// (GET /workflow-templates/<id>), or the fetch's error text. The fetch ends with the model.
// Main thread.
#include "Shared/JSONDecoder.h"
#include "Shared/Outside.h"
#include "Shared/ShownText.h"
#include "WorkflowTemplatesModel.h"

#include "Workflows/LibraryRecords.h"

namespace Pelorin {

// The template asked for, with its workflow document (an object; read as a document, as a
// library file is).
struct PreviewTemplate
{
    Outside id;
    JSONValue workflow;

    static PreviewTemplate decode(JSONDecoder &decoder)
    {
        PreviewTemplate out;
        decoder.readMember("id", out.id, Wire::Id {});
        out.workflow = decoder.required<JSONValue>("workflow");
        if (!decoder.failed() && !out.workflow.isObject())
            decoder.fail(
                DecodingError::Kind::TypeMismatch, QStringLiteral("A workflow that isn't an object"));
        return out;
    }
    friend bool operator==(const PreviewTemplate &, const PreviewTemplate &) = default;
};

class WFTemplatePreviewModel : public QObject
{
    Q_OBJECT
public:
    WFTemplatePreviewModel(WorkflowsHost &host, WFTemplate templ, QObject *parent = nullptr);

    const WFTemplate &templ() const { return m_template; }
    // The reply's "template" → "workflow" (JSON null when either is missing); none until it came.
    const std::optional<JSONValue> &workflow() const { return m_workflow; }
    const std::optional<ShownText> &error() const { return m_error; }

    // The inputs section: present only for an object whose "inputs" is a non-empty array.
    bool hasInputs() const;
    QList<WorkflowInput> inputs() const;
    // "name *" for a required input; the value: its description, else its type.
    static ShownText inputLabel(const WorkflowInput &input);
    static ShownText inputValue(const WorkflowInput &input);
    QList<WFStepRow> steps() const;

    void fetch();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetchTask(CancellationToken cancel);

    WorkflowsHost &m_host;
    WFTemplate m_template;
    std::optional<JSONValue> m_workflow;
    std::optional<ShownText> m_error;
    TaskRunner m_fetch;
};

} // namespace Pelorin
