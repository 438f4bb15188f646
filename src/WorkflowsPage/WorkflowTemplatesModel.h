#pragma once
// The template gallery's state: the runner's catalogue (loaded each time the gallery shows), the
// category and search filters, and the template whose preview is open. One template summary is a
// WFTemplate, decoded strictly: it names its "id" and "name"; what the runner may leave out shows as
// absent. Main thread.
#include "WorkflowsHost.h"

#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/LoadState.h"
#include "Shared/Outside.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <QStringList>
#include <optional>

namespace Pelorin {

struct WFTemplate
{
    Outside id;
    Outside name;
    Outside description; // empty when the runner gave none
    Outside category = Outside(QStringLiteral("Other")); // the gallery's group of templates without one
    QList<Outside> tags;
    std::optional<qint64> stepCount;
    std::optional<qint64> inputCount;
    bool hasSchedule = false;

    static WFTemplate decode(JSONDecoder &decoder);
    QString identity() const { return id.wire(); }
    friend bool operator==(const WFTemplate &, const WFTemplate &) = default;
};

class WorkflowTemplatesModel : public QObject
{
    Q_OBJECT
public:
    explicit WorkflowTemplatesModel(WorkflowsHost &host, QObject *parent = nullptr);

    const QList<WFTemplate> &templates() const { return m_templates; }
    const LoadState &state() const { return m_state; }
    const Outside &category() const { return m_category; }
    void setCategory(const Outside &category); // empty: every category
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    const std::optional<WFTemplate> &preview() const { return m_preview; }
    void setPreview(const std::optional<WFTemplate> &preview);

    // The distinct categories of every template, by code point.
    QList<Outside> categories() const;
    // The templates in the category whose name, description or a tag holds the search text.
    QList<WFTemplate> visible() const;
    ShownText subtitle() const; // "<n> templates"

    // GET /workflow-templates; a new load cancels the one running. Cancelled: stays loading.
    void load();
    void cancel() { m_load.cancel(); }

Q_SIGNALS:
    void changed(); // templates, state or the filters
    void previewChanged();

private:
    QCoro::Task<> loadTask(CancellationToken cancel);
    void setState(LoadState state);

    WorkflowsHost &m_host;
    QList<WFTemplate> m_templates;
    LoadState m_state;
    Outside m_category;
    QString m_search;
    std::optional<WFTemplate> m_preview;
    TaskRunner m_load;
};

// One row of a workflow's step outline, as the template preview and the generation sheet show it.
struct WFStepRow
{
    ShownText location; // "1 › Then 2"
    QString symbol; // the kind's, "questionmark" for an unknown type
    ShownText title; // the kind's label, else the type's start, else "?"
    ShownText summary; // WFStepCatalog::describe's row form, bounded when the row is made
    bool dangerous = false; // the kind runs code or commands
    bool requiresReview = false; // the step's "requiresReview" reads true
    int depth = 0; // hops below the top
};
QList<WFStepRow> wfStepRows(const JSONValue &document);

} // namespace Pelorin
