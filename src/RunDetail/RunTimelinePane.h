#pragma once
// The Timeline tab: the chart of when each step ran and, under it, the step rows, each of which
// expands to its configuration, result, screenshots and events. A view over the page model: the
// chart's bars are worked out once per turn in which the run or its steps changed, and all bars of
// a colour are drawn in one pass; the rows are an item view whose detail widgets exist only while
// a row is expanded. Main thread.
#include "RunDetail/RunRefreshPacer.h"
#include "RunDetail/RunTimeline.h"

#include <QHash>
#include <QListView>
#include <QStaticText>
#include <QWidget>

class QScrollArea;

namespace Pelorin {

class RunDetailModel;
class RunnerSupervisor;

class RunTimelineChart : public QWidget
{
    Q_OBJECT
public:
    explicit RunTimelineChart(QWidget *parent = nullptr);
    void setBars(QList<RunTimeline::Bar> bars);
    // Takes `bars` when they differ and hands the bars it held back in their place, for reuse.
    void swapBars(QList<RunTimeline::Bar> &bars);
    const QList<RunTimeline::Bar> &bars() const { return m_bars; }
    // The duration labels drawn at the last paint (those that would overlap the previous are not).
    int labelsDrawn() const { return m_labelsDrawn; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<RunTimeline::Bar> m_bars;
    QList<QList<QRectF>> m_rectsByColor; // kept between paints, one list per status colour
    QList<QRect> m_pixelRects; // one colour's bars in whole pixels, kept between paints
    struct ChartText
    {
        QStaticText text;
        double width = 0;
    };
    // Texts laid out at earlier paints in m_textFont: row labels by label (elided to fit
    // m_textLabelWidth), durations by text.
    QHash<QString, ChartText> m_labelTexts;
    QHash<QString, ChartText> m_durationTexts;
    QFont m_textFont;
    int m_textLabelWidth = -1;
    double m_maxEnd = 0;
    double m_minStart = 0;
    int m_labelsDrawn = 0;
    int m_labelWidth = 0;
};

class RunTimelinePane : public QWidget
{
    Q_OBJECT
public:
    RunTimelinePane(RunDetailModel &page, RunnerSupervisor &supervisor, QWidget *parent = nullptr);

    RunTimelineChart *chart() const { return m_chart; }
    QScrollArea *chartScroll() const { return m_chartScroll; }
    QListView *stepList() const { return m_list; }
    RunStepsListModel &steps() { return m_steps; }
    QWidget *emptyView() const { return m_empty; }
    // The detail widget of an expanded row, or null.
    QWidget *detailOf(int row) const;

private:
    void scheduleSync();
    void sync();
    void updateLiveRows();
    void toggle(const QModelIndex &index);
    QWidget *makeDetail(int row);

    RunDetailModel &m_page;
    RunnerSupervisor &m_supervisor;
    RunStepsListModel m_steps;
    QList<RunTimeline::Bar> m_spareBars; // the chart's bars before the last change, refilled at the next
    QWidget *m_empty = nullptr;
    QWidget *m_content = nullptr;
    RunTimelineChart *m_chart = nullptr;
    QScrollArea *m_chartScroll = nullptr;
    QListView *m_list = nullptr;
    RunRefreshPacer m_syncPacer { this, [this] { sync(); } };
};

} // namespace Pelorin
