#pragma once
// The generation sheet's state: the prompt, the request in flight (POST /workflows/generate, up to
// 180 s), the current document and whether the runner flagged dangerous steps, and the last error.
// A new generation cancels the one in flight; the previous document stays until a new one comes.
// Cancelling (Cancel, the sheet closing) shows no error. Main thread.
#include "Shared/ShownText.h"
#include "WorkflowTemplatesModel.h"

namespace Pelorin {

class WorkflowGenerateModel : public QObject
{
    Q_OBJECT
public:
    explicit WorkflowGenerateModel(WorkflowsHost &host, QObject *parent = nullptr);

    static const QStringList &examples();
    static constexpr std::chrono::seconds timeout { 180 };

    const QString &prompt() const { return m_prompt; }
    void setPrompt(const QString &prompt);
    bool generating() const { return m_generating; }
    const std::optional<JSONValue> &result() const { return m_result; }
    bool dangerous() const { return m_dangerous; }
    const std::optional<ShownText> &error() const { return m_error; }

    bool canGenerate() const; // not generating, and a prompt that is not blank
    void generate();
    void cancel();

    // The document's "name" as the reply has it, else "Generated workflow"; "<n> steps", nested
    // steps counted.
    Outside resultName() const;
    QString resultStepCount() const;
    QList<WFStepRow> steps() const;

    // The document kept from a reply's "workflow": that object with the prompt as description when
    // it has none (or null); {"description": prompt} when there is no such object.
    static JSONValue document(const std::optional<JSONValue> &workflow, const QString &prompt);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> generateTask(QString prompt, CancellationToken cancel);

    WorkflowsHost &m_host;
    QString m_prompt;
    bool m_generating = false;
    std::optional<JSONValue> m_result;
    bool m_dangerous = false;
    std::optional<ShownText> m_error;
    TaskRunner m_task;
};

} // namespace Pelorin
