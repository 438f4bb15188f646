/*
 * Turns a run and its steps into the numbers and texts of the timeline, and serves the step rows
 * to a list view. fillBars measures each started step from a common origin, widens very short bars
 * and borrows label strings from an earlier result. RunStepsListModel keeps its own row count and
 * prepared texts beside the page's live step list; page signals only note what changed, and flush
 * later brings count, texts and view into line. Expansion is kept by step index, not by row.
 */
#include "RunDetail/RunTimeline.h"

#include "RunDetail/RunDetailModel.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "Workflows/WFStepCatalog.h"

#include <QHash>
#include <algorithm>

namespace Pelorin {

namespace {

constexpr QStringView timelineSeparator = u" · ";

// Must agree exactly with the length timelineBarLabel produces, since fillBars uses it to decide
// whether an old label still fits. A negative number starts at 2 for its sign and first digit. For
// 12 and "Click" it gives 2 + 3 + 5 = 10.
qsizetype timelineBarLabelSize(qint64 number, const QString &kind)
{
    qsizetype digits = number < 0 ? 2 : 1;
    for (qint64 rest = number / 10; rest != 0; rest /= 10)
        ++digits;
    return digits + timelineSeparator.size() + kind.size();
}

// "12 · Click" in one allocation: the chart relabels thousands of bars a few times a second.
QString timelineBarLabel(qint64 number, const QString &kind)
{
    char16_t digits[24];
    int count = 0;
    const bool negative = number < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest qint64,
    // whose positive counterpart does not fit in a qint64.
    quint64 rest = negative ? quint64(0) - quint64(number) : quint64(number);
    // Digits come out last first, so 305 is stored as 5, 0, 3 and read backwards below. The do
    // loop runs once even for zero, which would otherwise have no digit.
    do {
        digits[count++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest);
    const QStringView separator = timelineSeparator;
    // The characters start uninitialized, so the size must match what is written below to the
    // character: sign, digits, separator, kind.
    QString out(qsizetype(count + (negative ? 1 : 0)) + separator.size() + kind.size(), Qt::Uninitialized);
    QChar *at = out.data();
    if (negative)
        *at++ = u'-';
    while (count)
        *at++ = digits[--count];
    at = std::copy(separator.cbegin(), separator.cend(), at);
    std::copy(kind.cbegin(), kind.cend(), at);
    return out;
}

} // namespace

namespace RunTimeline {

QList<Bar> bars(
    const WorkflowRun &run, const QList<RunStepItem> &steps, const QDateTime &now, const QList<Bar> &previous)
{
    QList<Bar> out;
    fillBars(out, run, steps, now, previous);
    return out;
}

void fillBars(QList<Bar> &out, const WorkflowRun &run, const QList<RunStepItem> &steps, const QDateTime &now,
    const QList<Bar> &previous)
{
    // Clearing comes before any label is borrowed, so passing the same list as out and previous
    // would leave nothing to borrow.
    out.clear();
    std::optional<QDateTime> origin = run.startedAt;
    if (!origin)
        for (const RunStepItem &step : steps)
            if (step.startedAt && (!origin || *step.startedAt < *origin))
                origin = step.startedAt;
    if (!origin)
        return;
    // Negative for a step that started before the run's recorded start; the chart allows for that.
    const auto seconds = [&origin](const QDateTime &t) { return double(origin->msecsTo(t)) / 1000.0; };
    // Room to spare: a live run adds steps between fills, and an exact fit would be a new list each time.
    if (out.capacity() < steps.size())
        out.reserve(steps.size() + steps.size() / 4);
    // A run has a few kinds of step and thousands of steps: each kind's label is looked up once,
    // and the step before is asked first.
    QHash<Outside, QString> kindLabels;
    const Outside *lastType = nullptr;
    const QString *lastKind = nullptr;
    qsizetype reuse = 0;
    double largest = 0;
    for (const RunStepItem &step : steps) {
        // A step that has not started gets no bar, so a bar's position in the list can differ from
        // its step's row; id is what ties them together.
        if (!step.startedAt)
            continue;
        Bar bar;
        bar.id = step.stepIndex;
        if (!lastType || *lastType != step.stepType) {
            auto kind = kindLabels.constFind(step.stepType);
            if (kind == kindLabels.cend())
                kind = kindLabels.insert(step.stepType, kindLabel(step.stepType));
            // lastKind points into the hash, where an insertion may move values. It stays usable
            // because each insertion happens in this branch, just before the pointer is set again.
            lastType = &step.stepType;
            lastKind = &*kind;
        }
        // The bars before are in step order too: their labels are shared where step and kind match.
        while (reuse < previous.size() && previous.at(reuse).id < step.stepIndex)
            ++reuse;
        // Equal ids mean equal numbers, so only the kind needs checking. The suffix alone would
        // let "3 · Double Click" pass for "Click"; the length, 16 against 9, tells them apart.
        if (reuse < previous.size() && previous.at(reuse).id == step.stepIndex
            && previous.at(reuse).label.endsWith(*lastKind)
            && previous.at(reuse).label.size() == timelineBarLabelSize(step.stepIndex + 1, *lastKind))
            bar.label = previous.at(reuse).label;
        else
            bar.label = timelineBarLabel(step.stepIndex + 1, *lastKind);
        bar.start = seconds(*step.startedAt);
        // The raw end for now; the minimum width needs the largest end of all.
        if (step.completedAt)
            bar.end = seconds(*step.completedAt);
        else if (step.durationMs)
            bar.end = bar.start + *step.durationMs / 1000.0;
        else
            bar.end = seconds(now);
        bar.status = step.status.wire();
        bar.ms = stepDuration(step, now);
        // The first bar sets the value outright, so that ends which are all negative are not
        // hidden by the initial zero.
        largest = out.isEmpty() ? bar.end : std::max(largest, bar.end);
        out.append(std::move(bar));
    }
    // Half a percent of the largest end, but at least a millisecond. With a largest end of 200 s
    // the minimum is 1 s, and a bar from 10.0 to 10.2 is drawn to 11.0. This also lifts an end
    // that lies before its start.
    const double minimum = out.isEmpty() ? 0.001 : std::max(0.005 * largest, 0.001);
    for (Bar &bar : out)
        if (bar.end <= bar.start + minimum)
            bar.end = bar.start + minimum;
}

int chartHeight(qsizetype bars)
{
    // One bar gives 66 and three give 118; from 15 bars on the cap of 420 holds. The cap is
    // applied before narrowing to int, so a huge count cannot overflow.
    return int(std::min<qsizetype>(std::max<qsizetype>(bars, 1) * 26 + 40, 420));
}

QString kindLabel(const Outside &stepType)
{
    const WFStepKind *kind = WFStepCatalog::kind(stepType.wire());
    // A kind of the runner's own is drawn at each paint: only its bounded start.
    return kind ? kind->label : stepType.row();
}

QString kindSymbol(const Outside &stepType)
{
    const WFStepKind *kind = WFStepCatalog::kind(stepType.wire());
    return kind ? kind->symbol : QStringLiteral("square");
}

std::optional<double> stepDuration(const RunStepItem &step, const QDateTime &now)
{
    // In milliseconds, unlike the bar's seconds. The recorded duration comes first here, while
    // fillBars prefers the completion time for the bar's end.
    if (step.durationMs)
        return step.durationMs;
    if (step.startedAt)
        return double(step.startedAt->msecsTo(step.completedAt.value_or(now)));
    return std::nullopt;
}

QString emptyTitle(const WorkflowRun &run)
{
    return RunStatus::isActive(run.status.wire()) ? QStringLiteral("Waiting for the First Step")
                                                  : QStringLiteral("No Step Data");
}

QString emptyDescription(const WorkflowRun &run)
{
    return RunStatus::isActive(run.status.wire()) ? QStringLiteral("Steps appear here as they start.")
                                                  : QStringLiteral("This run didn't record step timings.");
}

} // namespace RunTimeline

RunStepsListModel::RunStepsListModel(RunDetailModel &page, QObject *parent)
    : QAbstractListModel(parent)
    , m_page(page)
    , m_rows(page.steps().size())
{
    makeAllTexts();
    connect(&page, &RunDetailModel::stepsReset, this, [this] {
        // Rows noted earlier refer to the old list. The texts go as well, because makeTexts would
        // otherwise keep the old summary for a step index that occurs again.
        m_changed.clear();
        beginResetModel();
        m_rows = m_page.steps().size();
        m_texts.clear();
        makeAllTexts();
        endResetModel();
    });
    // A burst inserts and changes many steps; the view lays its rows out once for all of them.
    connect(&page, &RunDetailModel::stepInserted, this, [this] { m_flushPacer.request(); });
    connect(&page, &RunDetailModel::stepChanged, this, [this](int row) {
        m_changed.append(row);
        m_flushPacer.request();
    });
}

void RunStepsListModel::flush()
{
    // The list is emptied before anything is emitted, so a change reported while the view reacts
    // waits for the next flush.
    QList<int> changed = std::exchange(m_changed, {});
    // An insertion is noticed by the count alone. The reset covers the noted rows too, whose
    // numbers may have shifted.
    if (m_rows != m_page.steps().size()) {
        beginResetModel();
        m_rows = m_page.steps().size();
        makeAllTexts(); // the new steps' texts, and the errors changed since
        endResetModel();
        return;
    }
    // One range per run of adjacent rows: a view repaints what a range covers, and one range
    // from the first changed row to the last would repaint every row on screen.
    std::sort(changed.begin(), changed.end());
    // Unique drops only neighbouring duplicates and so needs the sort. Changes 7, 3, 4, 4 become
    // 3, 4, 7 and are reported as the ranges 3 to 4 and 7 to 7.
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (const int row : std::as_const(changed))
        if (const RunStepItem *item = step(row))
            makeTexts(*item);
    for (qsizetype i = 0; i < changed.size();) {
        qsizetype end = i + 1;
        while (end < changed.size() && changed.at(end) == changed.at(end - 1) + 1)
            ++end;
        if (changed.at(end - 1) < m_rows)
            Q_EMIT dataChanged(index(changed.at(i)), index(changed.at(end - 1)));
        i = end;
    }
}

void RunStepsListModel::makeTexts(const RunStepItem &step)
{
    auto made = m_texts.find(step.stepIndex);
    // The summary is made only when the entry is new; later calls for the same step index touch
    // the error alone.
    if (made == m_texts.end()) {
        made = m_texts.insert(step.stepIndex, {});
        if (!step.config.isNull())
            made->summary = OutsideText::rowText(WFStepCatalog::describe(step.config));
    }
    const Outside error = step.error.value_or(Outside());
    // Shared storage is tested first, sparing the character comparison for an error that has not
    // changed. A step without an error compares as an empty one, so an error that disappears is
    // replaced too.
    if (made->errorMadeFrom.wire().isSharedWith(error.wire()) || made->errorMadeFrom == error)
        return;
    made->errorMadeFrom = error;
    made->error = error.row();
}

void RunStepsListModel::makeAllTexts()
{
    for (const RunStepItem &item : m_page.steps())
        makeTexts(item);
}

int RunStepsListModel::rowCount(const QModelIndex &parent) const
{
    // The count last announced to the view, not the page's current one, which can already be
    // larger while a flush is due.
    return parent.isValid() ? 0 : int(m_rows);
}

const RunStepItem *RunStepsListModel::step(int row) const
{
    // The pointer leads into the page's own list, so use it at once and do not hold it across a
    // change of the steps.
    return row >= 0 && row < m_page.steps().size() ? &m_page.steps().at(row) : nullptr;
}

QVariant RunStepsListModel::data(const QModelIndex &index, int role) const
{
    const RunStepItem *item = step(index.row());
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return RunTimeline::kindLabel(item->stepType);
    case ExpandedRole:
        return m_expanded.contains(item->stepIndex);
    case SummaryRole:
    case ErrorRole: {
        const auto made = m_texts.constFind(item->stepIndex);
        if (made == m_texts.cend())
            return QString();
        return role == SummaryRole ? made->summary : made->error;
    }
    default:
        return {};
    }
}

void RunStepsListModel::toggle(int row)
{
    const RunStepItem *item = step(row);
    if (!item)
        return;
    // Remove reports whether the index was there, so one call both tests and folds.
    if (!m_expanded.remove(item->stepIndex))
        m_expanded.insert(item->stepIndex);
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
    Q_EMIT expansionChanged(row);
}

QList<WorkflowEventRow> RunStepsListModel::eventsOf(qint64 stepIndex) const
{
    QList<WorkflowEventRow> out;
    for (const WorkflowEventRow &event : m_page.events())
        if (event.stepIndex == stepIndex)
            out.append(event);
    return out;
}

} // namespace Pelorin

#include "moc_RunTimeline.cpp"
