#pragma once
// The Timeline tab's data: the bars of the step chart and the texts of a step's row, pure
// functions of the run, its steps and the time they are drawn at; and the item model of the step
// rows, which follows the page model's step list and remembers which rows are expanded.
// Main thread for the model; the functions are pure.
#include "RunDetail/RunRefreshPacer.h"
#include "Shared/ShownText.h"
#include "Workflows/RunRecords.h"
#include "Workflows/RunsModels.h"

#include <QAbstractListModel>
#include <QSet>

namespace Pelorin {

class RunDetailModel;

namespace RunTimeline {

struct Bar
{
    qint64 id = 0; // the step's index
    QString label; // "3 · Click"
    double start = 0; // seconds from the origin
    double end = 0; // never less than start plus the minimum width
    QString status;
    std::optional<double> ms;
    friend bool operator==(const Bar &, const Bar &) = default;
};

// One bar per step with a start, in step order, measured from the run's start (else the earliest
// step start). Empty when neither exists. `previous`, the bars of an earlier call, only lends its
// label texts.
QList<Bar> bars(const WorkflowRun &run, const QList<RunStepItem> &steps, const QDateTime &now,
    const QList<Bar> &previous = {});
// The same into `out`, whose storage is kept: a chart redrawn a few times a second fills the list
// it let go of last time instead of a new one. `out` and `previous` are two lists.
void fillBars(QList<Bar> &out, const WorkflowRun &run, const QList<RunStepItem> &steps, const QDateTime &now,
    const QList<Bar> &previous = {});
// 26 per bar (at least one) plus 40, at most 420.
int chartHeight(qsizetype bars);
// The kind's label, else the raw type; the kind's symbol, else "square".
QString kindLabel(const Outside &stepType);
QString kindSymbol(const Outside &stepType);
// The recorded duration, else start to end (or to now), else nothing.
std::optional<double> stepDuration(const RunStepItem &step, const QDateTime &now);
// "chart.bar.doc.horizontal" placeholder texts for a run without steps.
QString emptyTitle(const WorkflowRun &run);
QString emptyDescription(const WorkflowRun &run);

} // namespace RunTimeline

// The step rows: one per step of the page model, in its order. Rows change as the page model
// reports; insertions and changes reach the view at the pacer's rate, as one reset or one range per
// run of adjacent changed rows; `expanded` holds step indexes and outlives the steps. A row's
// summary and error line are made when its step is set and held, bounded, for the delegate to
// elide at each paint.
class RunStepsListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        StepRole = Qt::UserRole + 1,
        ExpandedRole,
        SummaryRole, // the step's configuration described (WFStepCatalog::describe), bounded
        ErrorRole, // the step's error as a row shows it; empty without one
    };

    explicit RunStepsListModel(RunDetailModel &page, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const RunStepItem *step(int row) const;
    bool isExpanded(qint64 stepIndex) const { return m_expanded.contains(stepIndex); }
    void toggle(int row);
    // Events of one step, in the page's order.
    QList<WorkflowEventRow> eventsOf(qint64 stepIndex) const;

Q_SIGNALS:
    void expansionChanged(int row);

private:
    struct RowTexts
    {
        ShownText summary;
        Outside errorMadeFrom;
        ShownText error;
    };
    RunDetailModel &m_page;
    void flush();
    void makeTexts(const RunStepItem &step);
    void makeAllTexts();

    qsizetype m_rows = 0;
    QList<int> m_changed; // rows changed since the last flush, when none was inserted
    RunRefreshPacer m_flushPacer { this, [this] { flush(); } };
    QSet<qint64> m_expanded;
    // By step index: a step's configuration changes only when the steps are read again, its error
    // with a live change.
    QHash<qint64, RowTexts> m_texts;
};

} // namespace Pelorin
