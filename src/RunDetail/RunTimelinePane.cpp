/*
 * Shows a run as a bar chart above a list of steps that unfold in place, or a placeholder while
 * there are no steps. Page signals ask a pacer for a sync, which fills a spare list of bars, swaps
 * it with the chart's and repaints the rows whose duration still runs. A click on a row toggles it
 * in the step model, whose signal makes the pane attach or remove a detail widget. The delegate
 * paints the header and takes an expanded row's height from that widget, so the widget must be
 * attached before the list is laid out.
 */
#include "RunDetail/RunTimelinePane.h"
#include "Shared/Outside.h"

#include "PelorinKit/Fmt.h"
#include "RunDetail/RunDetailKit.h"
#include "RunDetail/RunDetailModel.h"
#include "Shared/RunStatus.h"
#include "Widgets/ArtifactImage.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"
#include "Workflows/WFJSONBlock.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QVarLengthArray>

namespace Pelorin {

namespace {

constexpr int timelineRowHeight = 46;
constexpr int timelineErrorHeight = 20;
// Equals the right edge of the step number in the header, 8 + 16 + 24 from the row's left, so
// error lines and details begin where the number ends.
constexpr int timelineIndent = 48;

// 46 without an error, 66 with one. The delegate's row height, the detail's top margin and its
// clickable band all rest on this value and have to change together.
int timelineHeaderHeight(const RunStepItem &step)
{
    return timelineRowHeight + (step.error ? timelineErrorHeight : 0);
}

// The row header: chevron, number, symbol, label and summary, screenshots, duration, status.
class TimelineRowDelegate : public QStyledItemDelegate
{
public:
    TimelineRowDelegate(RunStepsListModel &steps, std::function<QDateTime()> now, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_steps(steps)
        , m_now(std::move(now))
    { }

    // Gives the widget attached to a row, or null for a folded one. It may be left unset, in which
    // case each row is measured as folded.
    std::function<QWidget *(int row)> detailOf;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const RunStepItem *step = m_steps.step(index.row());
        if (!step)
            return { 0, 0 };
        int height = timelineHeaderHeight(*step);
        // The detail's height already includes the header through its top margin, so it replaces
        // the header height instead of adding to it.
        if (QWidget *detail = detailOf ? detailOf(index.row()) : nullptr)
            height = detail->sizeHint().height();
        // The extra pixel is for the separator at the row's bottom: 47 for a plain folded row, 67
        // with an error line.
        return { 200, height + 1 };
    }

    // Lays the header out from both ends: chevron, number and symbol from the left, then badge,
    // duration and screenshot count from the right. The label and summary are elided to whatever
    // is left between them, which is why they are drawn after the right side.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const RunStepItem *step = m_steps.step(index.row());
        if (!step)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        // Taken from the header's height and not the row's centre, because an expanded row is
        // taller and its header has to stay at the top.
        const int mid = row.top() + timelineRowHeight / 2;
        const QColor secondary = Theme::secondaryLabel();
        const QColor primary = option.palette.color(QPalette::Text);
        int x = row.left() + 8;
        const bool expanded = m_steps.isExpanded(step->stepIndex);
        painter->drawPixmap(x, mid - 5,
            Icons::pixmap(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 10,
                secondary, painter->device()->devicePixelRatioF()));
        x += 16;
        QFont font = option.font;
        painter->setFont(font);
        painter->setPen(secondary);
        painter->drawText(QRect(x, row.top(), 24, timelineRowHeight), Qt::AlignRight | Qt::AlignVCenter,
            QString::number(step->stepIndex + 1));
        x += 32;
        painter->drawPixmap(x, mid - 8,
            Icons::pixmap(RunTimeline::kindSymbol(step->stepType), 16, primary,
                painter->device()->devicePixelRatioF()));
        x += 26;

        // From the right: status badge, duration, screenshot count.
        int right = row.right() - 8;
        const QString status = statusTitle(step->status);
        QFont badgeFont = font;
        badgeFont.setPointSizeF(font.pointSizeF() * 0.85);
        badgeFont.setWeight(QFont::Medium);
        // The symbol takes 6 to 18 and the text starts at 22, which with the right margin makes 30
        // beside the text. A status 60 wide gets a badge of 90 and a text box of 62, two pixels to
        // spare.
        const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(status) + 14 + 16;
        const QRect badge(right - badgeWidth, mid - 10, badgeWidth, 20);
        const QColor tint = Theme::color(RunStatus::color(step->status.wire()));
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(badge), 10, 10);
        painter->fillPath(capsule, Theme::withAlpha(tint, 0.13));
        painter->drawPixmap(badge.left() + 6, mid - 6,
            Icons::pixmap(
                RunStatus::symbol(step->status.wire()), 12, tint, painter->device()->devicePixelRatioF()));
        painter->setFont(badgeFont);
        painter->setPen(tint);
        painter->drawText(badge.adjusted(22, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, status);
        right = badge.left() - 10;
        painter->setFont(font);
        painter->setPen(secondary);
        // Asks for the time at each paint, so repainting the row is enough to move the duration of
        // a running step on.
        const QString duration = Fmt::duration(RunTimeline::stepDuration(*step, m_now()));
        const int durationWidth = QFontMetrics(font).horizontalAdvance(duration);
        painter->drawText(QRect(right - durationWidth, row.top(), durationWidth, timelineRowHeight),
            Qt::AlignVCenter | Qt::AlignRight, duration);
        right -= durationWidth + 12;
        if (!step->screenshots.isEmpty()) {
            const QString count = QString::number(step->screenshots.size());
            painter->setFont(badgeFont);
            const int w = QFontMetrics(badgeFont).horizontalAdvance(count);
            painter->drawText(QRect(right - w, row.top(), w, timelineRowHeight), Qt::AlignVCenter, count);
            painter->drawPixmap(right - w - 16, mid - 6,
                Icons::pixmap(
                    QStringLiteral("photo"), 12, secondary, painter->device()->devicePixelRatioF()));
            // 16 for the symbol and its gap, and 12 before the label's end.
            right -= w + 28;
            painter->setFont(font);
        }

        const QString summary = index.data(RunStepsListModel::SummaryRole).toString();
        QFont labelFont = font;
        labelFont.setWeight(QFont::Medium);
        painter->setFont(labelFont);
        painter->setPen(primary);
        // On a very narrow row the right side can reach past x; zero keeps the width from going
        // negative.
        const int textWidth = std::max(0, right - x);
        const QFontMetrics labelMetrics(labelFont);
        const QString label
            = labelMetrics.elidedText(RunTimeline::kindLabel(step->stepType), Qt::ElideRight, textWidth);
        // Without a summary the label is centred over the whole header; with one it moves to the
        // upper half and the summary takes the lower.
        if (summary.isEmpty()) {
            painter->drawText(QRect(x, row.top(), textWidth, timelineRowHeight), Qt::AlignVCenter, label);
        } else {
            painter->drawText(
                QRect(x, row.top() + 5, textWidth, timelineRowHeight / 2), Qt::AlignBottom, label);
            painter->setFont(badgeFont);
            painter->setPen(secondary);
            painter->drawText(QRect(x, mid + 1, textWidth, timelineRowHeight / 2 - 5), Qt::AlignTop,
                QFontMetrics(badgeFont).elidedText(summary, Qt::ElideRight, textWidth));
        }
        // Whether there is a line depends on the step itself, as in timelineHeaderHeight, so the
        // drawing matches the reserved space; the words come from the model's prepared text.
        if (step->error) {
            const QString error = index.data(RunStepsListModel::ErrorRole).toString();
            QFont errorFont = font;
            painter->setFont(errorFont);
            painter->setPen(Theme::color(NamedColor::Red));
            const QRect errorRect(row.left() + timelineIndent, row.top() + timelineRowHeight - 4,
                row.width() - timelineIndent - 8, timelineErrorHeight);
            painter->drawText(errorRect, Qt::AlignTop | Qt::AlignLeft,
                QFontMetrics(errorFont).elidedText(error, Qt::ElideRight, errorRect.width()));
        }
        // A filled pixel row, not an antialiased line: the stroke costs more than the rest of the row.
        painter->fillRect(
            QRect(row.left(), row.bottom(), row.width(), 1), option.palette.color(QPalette::Mid));
        painter->restore();
    }

private:
    RunStepsListModel &m_steps;
    std::function<QDateTime()> m_now;
};

// An expanded row's details under a transparent band the size of the header, whose clicks fold it.
class TimelineDetail : public QWidget
{
public:
    TimelineDetail(int headerHeight, std::function<void()> fold)
        : m_headerHeight(headerHeight)
        , m_fold(std::move(fold))
    { }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The base class is not called, so the press stays accepted and does not travel on to the
        // list; a click among the details therefore does not fold the row. The fold comes last
        // because it makes the list give up this widget.
        if (event->position().y() < m_headerHeight && m_fold)
            m_fold();
    }

private:
    int m_headerHeight;
    std::function<void()> m_fold;
};

// The step list paints its own card-coloured background, so a repaint of its rows stops at the list.
class TimelineStepList : public QListView
{
public:
    // The attribute promises that each exposed pixel is painted here, which the fill in paintEvent
    // keeps. Without that fill, old content would remain between and below the rows.
    TimelineStepList() { viewport()->setAttribute(Qt::WA_OpaquePaintEvent); }

    // A reset's layout has yet to run (it repaints every row when it does).
    bool layoutPending() const { return m_layoutPending; }

    void reset() override
    {
        // Set before the base class runs, so that a layout it might start can clear the flag again
        // instead of leaving it stuck.
        m_layoutPending = true;
        QListView::reset();
    }

    void doItemsLayout() override
    {
        m_layoutPending = false;
        QListView::doItemsLayout();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The painter is a temporary that ends with this statement. It has to be gone before the
        // base class opens its own painter on the same viewport.
        QPainter(viewport()).fillRect(event->rect(), Theme::secondaryBackground());
        QListView::paintEvent(event);
    }

private:
    bool m_layoutPending = false;
};

QLabel *timelineHeading(const QString &text)
{
    return RunDetailKit::caption(text, true);
}

} // namespace

// --- chart ---------------------------------------------------------------------------------------

RunTimelineChart::RunTimelineChart(QWidget *parent)
    : QWidget(parent)
{
    // The chart repaints whole whenever its bars change; painting its own card-coloured background
    // spares the card and the page beneath it a repaint each time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(RunTimeline::chartHeight(0));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RunTimelineChart::setBars(QList<RunTimeline::Bar> bars)
{
    swapBars(bars);
}

// Takes over the new bars and hands the old list back through the same parameter, so the caller
// can fill its storage next time. When the bars are equal nothing is swapped or repainted, and the
// caller keeps the list it passed.
void RunTimelineChart::swapBars(QList<RunTimeline::Bar> &bars)
{
    if (bars == m_bars)
        return;
    m_bars.swap(bars);
    // Both bounds start at zero, so the axis includes the origin. A bar from -2 to 8 seconds gives
    // a span of 10 with the origin a fifth of the way in.
    m_maxEnd = 0;
    m_minStart = 0;
    for (const RunTimeline::Bar &bar : std::as_const(m_bars)) {
        m_maxEnd = std::max(m_maxEnd, bar.end);
        m_minStart = std::min(m_minStart, bar.start);
    }
    // The widest label, measured once per change of the bars rather than at every paint; past 500
    // bars one label of each length stands for the others.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    const QFontMetrics metrics(small);
    m_labelWidth = 0;
    QSet<int> lengths;
    for (const RunTimeline::Bar &bar : std::as_const(m_bars))
        if (!lengths.contains(int(bar.label.size())) || m_bars.size() <= 500) {
            lengths.insert(int(bar.label.size()));
            m_labelWidth = std::max(m_labelWidth, metrics.horizontalAdvance(bar.label));
        }
    // Fixes the height to the bar count, which is what makes the surrounding scroll area scroll
    // when it has less room.
    setFixedHeight(RunTimeline::chartHeight(m_bars.size()));
    update();
}

QSize RunTimelineChart::sizeHint() const
{
    return { 400, RunTimeline::chartHeight(m_bars.size()) };
}

// Paints in layers: background, axis, bars grouped by colour, then texts. The lists and laid-out
// texts it fills are members kept between paints, so their storage and layout work carry over.
void RunTimelineChart::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Theme::secondaryBackground());
    painter.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    painter.setFont(small);
    const QFontMetrics metrics(small);
    const QColor secondary = Theme::secondaryLabel();
    // The label column is as wide as the widest label plus a gap, but never more than a third of
    // the chart; longer labels are elided to fit.
    const int labelWidth = std::min(m_labelWidth + 8, width() / 3);
    // The 60 on the right leaves room for duration texts, the 40 in height for ticks and title.
    // With one bar the height is 66, which leaves a plot of 26, the same 26 per bar that
    // chartHeight counts.
    const QRectF plot(labelWidth, 4, std::max(1, width() - labelWidth - 60), std::max(1, height() - 40));
    // The lower bound keeps xOf from dividing by zero when there are no bars.
    const double span = std::max(m_maxEnd - m_minStart, 0.001);
    const auto xOf
        = [&](double seconds) { return plot.left() + (seconds - m_minStart) / span * plot.width(); };

    // The axis: a few ticks and its title.
    painter.setPen(Theme::separator());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.setPen(secondary);
    // Five ticks at quarters of the span: 0, 2.5, 5, 7.5 and 10 for a span of ten seconds.
    for (int i = 0; i <= 4; ++i) {
        const double seconds = m_minStart + span * i / 4;
        const double x = xOf(seconds);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
        const QString text = QLocale().toString(seconds, 'g', 3);
        painter.drawText(QRectF(x - 40, plot.bottom() + 4, 80, 14), Qt::AlignHCenter | Qt::AlignTop, text);
    }
    painter.drawText(QRectF(plot.left(), height() - 16, plot.width(), 14), Qt::AlignHCenter,
        QStringLiteral("Seconds from start"));
    // An empty chart still shows its axis; beyond this point the height is divided by the number
    // of bars.
    if (m_bars.isEmpty())
        return;

    const double rowHeight = plot.height() / double(m_bars.size());
    // At 26 per row the bar is 18 high. With 1000 bars in 420 pixels a row is 0.38, and the bar is
    // held at one pixel so that it still shows.
    const double barHeight = std::max(1.0, std::min(18.0, rowHeight * 0.7));
    // Every bar of one colour in one call; rounded corners only where bars are large enough to show them.
    const bool rounded = barHeight >= 6 && m_bars.size() <= 200;
    painter.setRenderHint(QPainter::Antialiasing, rounded);
    painter.setPen(Qt::NoPen);
    // A run has a handful of statuses and thousands of bars: each status is looked up once.
    // The rectangles go into lists kept from the paint before: thousands of bars, a few times a second.
    struct ChartColorRun
    {
        QString status;
        NamedColor color;
        qsizetype slot; // in m_rectsByColor, which may grow meanwhile
    };
    QVarLengthArray<ChartColorRun, 8> byStatus;
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        const RunTimeline::Bar &bar = m_bars.at(i);
        const double y = plot.top() + rowHeight * double(i) + (rowHeight - barHeight) / 2;
        auto run = std::find_if(byStatus.begin(), byStatus.end(),
            [&bar](const ChartColorRun &known) { return known.status == bar.status; });
        if (run == byStatus.end()) {
            // An index and not a pointer, since growing the outer list may move the inner ones.
            // Statuses take slots in order of first appearance.
            const qsizetype slot = byStatus.size();
            if (m_rectsByColor.size() <= slot)
                m_rectsByColor.resize(slot + 1);
            // Drops the rectangles of the previous paint. Slots beyond those claimed in this paint
            // may still hold old ones, but nothing reads them.
            m_rectsByColor[slot].clear();
            byStatus.append({ bar.status, RunStatus::color(bar.status), slot });
            // Appending may move the array's elements, so the iterator is taken afresh.
            run = byStatus.end() - 1;
        }
        m_rectsByColor[run->slot].append(
            QRectF(xOf(bar.start), y, std::max(1.0, xOf(bar.end) - xOf(bar.start)), barHeight));
    }
    // Several statuses can share a colour, and each colour is set as the brush once. Where rows
    // are thinner than a pixel, bars of a later colour cover those of an earlier one.
    QList<NamedColor> colors;
    for (const ChartColorRun &run : std::as_const(byStatus))
        if (!colors.contains(run.color))
            colors.append(run.color);
    for (NamedColor color : std::as_const(colors)) {
        painter.setBrush(Theme::color(color));
        for (const ChartColorRun &run : std::as_const(byStatus)) {
            if (run.color != color)
                continue;
            const QList<QRectF> &rects = m_rectsByColor.at(run.slot);
            if (!rounded) {
                // Whole pixels, as an aliased fill would cover them: the painter fills those without
                // building a path for each of thousands of bars.
                m_pixelRects.clear();
                for (const QRectF &rect : rects) {
                    const int left = qRound(rect.left());
                    const int top = qRound(rect.top());
                    // The edges are rounded and the width follows from them: 10.4 to 12.6 becomes
                    // 10 to 13, three pixels wide. At least one pixel remains, so a very short bar
                    // does not vanish.
                    m_pixelRects.append(QRect(left, top, std::max(1, qRound(rect.right()) - left),
                        std::max(1, qRound(rect.bottom()) - top)));
                }
                painter.drawRects(m_pixelRects.constData(), int(m_pixelRects.size()));
                continue;
            }
            for (const QRectF &rect : rects) {
                // At most half the shorter side, so a bar 2 wide gets a radius of 1.
                const double radius = std::min(3.0, std::min(rect.width(), rect.height()) / 2);
                painter.drawRoundedRect(rect, radius, radius);
            }
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Row labels where rows are tall enough to read, duration labels where they do not overlap.
    // Each text is laid out once and kept: the chart redraws a few times a second, mostly the same
    // labels at the same places.
    if (small != m_textFont || labelWidth != m_textLabelWidth
        || m_labelTexts.size() + m_durationTexts.size() > 4096) {
        // Kept texts are laid out for one font and elided to one column width, so a change of
        // either makes them unusable. The limit on their number is needed because the durations of
        // running steps keep adding new texts. Clearing happens here, before this paint takes any
        // reference into the hashes.
        m_labelTexts.clear();
        m_durationTexts.clear();
        m_textFont = small;
        m_textLabelWidth = labelWidth;
    }
    // Looks a text up by its full key and calls shown only on a miss, which spares the eliding
    // too. The reference leads into the hash and holds only until the next insertion there, so
    // each text is drawn before the next one is asked for.
    const auto laidOut = [&small, &metrics](QHash<QString, ChartText> &texts, const QString &key,
                             const auto &shown) -> const ChartText & {
        auto known = texts.constFind(key);
        if (known == texts.cend()) {
            const QString text = shown();
            ChartText laid { QStaticText(text), double(metrics.horizontalAdvance(text)) };
            // Keeps a label that happens to contain markup from being read as rich text.
            laid.text.setTextFormat(Qt::PlainText);
            laid.text.prepare(QTransform(), small);
            known = texts.insert(key, std::move(laid));
        }
        return *known;
    };
    const double textHeight = metrics.height();
    // With text 14 high and rows of 0.38 this is 37, so every 37th bar gets a label; with rows of
    // 26 it is 1 and each bar has its own.
    const int labelStep = std::max(1, int(std::ceil(textHeight / std::max(rowHeight, 0.001))));
    painter.setPen(secondary);
    // Far outside the chart, so the first bar's duration is not taken for an overlap.
    double lastLabelRight = -1e9;
    double lastLabelBottom = -1e9;
    m_labelsDrawn = 0;
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        const RunTimeline::Bar &bar = m_bars.at(i);
        const double top = plot.top() + rowHeight * double(i);
        const double textTop = top + (rowHeight - textHeight) / 2;
        if (i % labelStep == 0) {
            const ChartText &label = laidOut(m_labelTexts, bar.label,
                [&] { return metrics.elidedText(bar.label, Qt::ElideRight, labelWidth - 6); });
            // Right-aligned by the width of the elided text, ending 6 before the plot.
            painter.drawStaticText(QPointF(labelWidth - 6 - label.width, textTop), label.text);
        }
        // Overlap is known before the text: thousands of thin rows skip their labels unmeasured.
        const double textLeft = xOf(bar.end) + 4;
        // Compared with the last duration drawn, and skipped only when it overlaps both ways. If
        // that text ends at 300 across and 114 down, one starting at 310 and 101 is still drawn
        // beside it.
        if (textTop < lastLabelBottom && textLeft < lastLabelRight)
            continue;
        const QString duration = Fmt::duration(bar.ms);
        const ChartText &text = laidOut(m_durationTexts, duration, [&duration] { return duration; });
        painter.drawStaticText(QPointF(textLeft, textTop), text.text);
        // Only a drawn text moves these bounds, so a run of skipped rows is measured against the
        // same text until one clears it.
        lastLabelRight = textLeft + text.width;
        lastLabelBottom = textTop + textHeight;
        ++m_labelsDrawn;
    }
}

// --- pane ----------------------------------------------------------------------------------------

RunTimelinePane::RunTimelinePane(RunDetailModel &page, RunnerSupervisor &supervisor, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_supervisor(supervisor)
    , m_steps(page)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    // Created without texts; sync fills them in once there is a run to describe.
    m_empty = RunDetailKit::unavailable(
        QStringLiteral("chart.bar.doc.horizontal"), ShownText(), ShownText(), 200);
    column->addWidget(m_empty);

    m_content = new QWidget;
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);
    m_chart = new RunTimelineChart;
    // Short of height (the split view's pane) the chart scrolls inside its card, keeping a few
    // rows in sight, instead of being cut below the rows that fit.
    m_chartScroll = new QScrollArea;
    m_chartScroll->setWidget(m_chart);
    // The chart follows the width of the viewport while its own fixed height stands, so it scrolls
    // only vertically.
    m_chartScroll->setWidgetResizable(true);
    m_chartScroll->setFrameShape(QFrame::NoFrame);
    m_chartScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chartScroll->setMinimumHeight(RunTimeline::chartHeight(3));
    m_chartScroll->viewport()->setAutoFillBackground(false);
    content->addWidget(new SectionCard(ShownText::ours(tr("Timeline")), m_chartScroll));
    m_list = new TimelineStepList;
    m_list->setModel(&m_steps);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Rows differ in height with an error line or an open detail, so one row's size cannot stand
    // for the rest.
    m_list->setUniformItemSizes(false);
    m_list->setMinimumHeight(160);
    // The view does not take ownership of its delegate, so the list is made its parent.
    auto *delegate = new TimelineRowDelegate(
        m_steps, [this] { return m_page.now(); }, m_list);
    delegate->detailOf = [this](int row) { return detailOf(row); };
    m_list->setItemDelegate(delegate);
    // Opens a folded row; in an expanded one the detail widget lies on top and handles the press
    // itself.
    connect(m_list, &QListView::clicked, this, &RunTimelinePane::toggle);
    content->addWidget(new SectionCard(ShownText::ours(tr("Steps")), m_list), 1);
    column->addWidget(m_content, 1);

    connect(&m_steps, &RunStepsListModel::expansionChanged, this, [this](int row) {
        const QModelIndex index = m_steps.index(row);
        const RunStepItem *step = m_steps.step(row);
        if (step && m_steps.isExpanded(step->stepIndex))
            m_list->setIndexWidget(index, makeDetail(row));
        else
            m_list->setIndexWidget(index, nullptr);
        // The row's height has changed. This has to follow setIndexWidget, because the delegate
        // measures the row through the widget attached to it.
        m_list->doItemsLayout();
    });
    connect(&page, &RunDetailModel::stepsReset, this, [this] { m_syncPacer.requestSoon(); });
    connect(&page, &RunDetailModel::runChanged, this, &RunTimelinePane::scheduleSync);
    connect(&page, &RunDetailModel::stepChanged, this, &RunTimelinePane::scheduleSync);
    connect(&page, &RunDetailModel::stepInserted, this, &RunTimelinePane::scheduleSync);
    // Connected after setModel, so the list has handled the same reset first and dropped its old
    // row widgets before new ones are attached here.
    connect(&m_steps, &QAbstractItemModel::modelReset, this, [this] {
        // A reload makes the details anew for the rows still expanded.
        for (int row = 0; row < m_steps.rowCount(); ++row)
            if (const RunStepItem *step = m_steps.step(row); step && m_steps.isExpanded(step->stepIndex))
                m_list->setIndexWidget(m_steps.index(row), makeDetail(row));
    });
    sync();
}

QWidget *RunTimelinePane::detailOf(int row) const
{
    // Null for a folded row, which is how the delegate tells which height to use.
    return m_list->indexWidget(m_steps.index(row));
}

void RunTimelinePane::toggle(const QModelIndex &index)
{
    m_steps.toggle(index.row());
}

void RunTimelinePane::scheduleSync()
{
    m_syncPacer.request();
}

// Brings the whole pane in line with the page: which half is visible, the placeholder's texts, the
// bars and the running durations. It can be called at any time, also before there is a run, when
// the chart simply keeps what it has.
void RunTimelinePane::sync()
{
    const std::optional<WorkflowRun> &run = m_page.run();
    const bool empty = m_page.steps().isEmpty();
    m_empty->setVisible(empty);
    m_content->setVisible(!empty);
    if (empty && run) {
        // Relies on the placeholder having a label of this name; the result is used without a
        // check.
        m_empty->findChild<QLabel *>(QStringLiteral("unavailableTitle"))
            ->setText(RunTimeline::emptyTitle(*run));
        if (auto *description = m_empty->findChild<QLabel *>(QStringLiteral("unavailableDescription")))
            description->setText(RunTimeline::emptyDescription(*run));
        else {
            // Reached when the placeholder has no description label yet. The object name set here
            // lets the next sync find this one and change its text instead of adding another.
            QLabel *text = RunDetailKit::secondary(RunTimeline::emptyDescription(*run));
            text->setObjectName(QStringLiteral("unavailableDescription"));
            // The cast is unchecked and rests on the placeholder being laid out by a QVBoxLayout.
            auto *layout = static_cast<QVBoxLayout *>(m_empty->layout());
            layout->insertWidget(3, text, 0, Qt::AlignHCenter);
        }
    }
    if (run) {
        // The chart's present bars lend their labels while the spare list is filled, and then the
        // two change places. They are separate lists at each call, as fillBars requires.
        RunTimeline::fillBars(m_spareBars, *run, m_page.steps(), m_page.now(), m_chart->bars());
        m_chart->swapBars(m_spareBars);
    }
    updateLiveRows();
}

void RunTimelinePane::updateLiveRows()
{
    // Changed rows reach the list through its model; what changes with the clock alone is the
    // duration of a step still under way, repainted where it is on screen.
    if (static_cast<TimelineStepList *>(m_list)->layoutPending())
        return;
    const QRect shown = m_list->viewport()->rect();
    // Starting from the row at the top edge spares a walk over the rows scrolled out above. An
    // empty list has no such row.
    const QModelIndex top = m_list->indexAt(shown.topLeft());
    if (!top.isValid())
        return;
    for (int row = top.row(); row < m_steps.rowCount(); ++row) {
        const QModelIndex index = m_steps.index(row);
        const QRect rect = m_list->visualRect(index);
        // Rows run downwards, so the first one that starts below the viewport ends the search.
        if (rect.top() > shown.bottom())
            break;
        const RunStepItem *step = m_steps.step(row);
        // The same case in which stepDuration falls back to the current time; other rows would be
        // repainted with an unchanged duration.
        if (step && !step->durationMs && step->startedAt && !step->completedAt)
            m_list->viewport()->update(rect);
    }
}

// Builds the widget for an expanded row, with a section for each part the step has. It has no
// parent; the list takes ownership when it is set as the index widget. Contents are read from the
// step once, here, and the step pointer is not kept.
QWidget *RunTimelinePane::makeDetail(int row)
{
    const RunStepItem *step = m_steps.step(row);
    if (!step)
        return nullptr;
    const qint64 stepIndex = step->stepIndex;
    // Holds the step's index and not its row, because insertions can shift rows while the detail
    // is open. The row is looked up at the click, and if the step is gone nothing happens.
    auto *detail = new TimelineDetail(timelineHeaderHeight(*step), [this, stepIndex] {
        for (int r = 0; r < m_steps.rowCount(); ++r)
            if (const RunStepItem *s = m_steps.step(r); s && s->stepIndex == stepIndex)
                return m_steps.toggle(r);
    });
    auto *column = new QVBoxLayout(detail);
    // The top margin leaves the header area free, so that the header painted by the delegate shows
    // through.
    column->setContentsMargins(timelineIndent, timelineHeaderHeight(*step), 8, 8);
    column->setSpacing(8);
    if (!step->config.isNull()) {
        column->addWidget(timelineHeading(tr("Configuration")));
        column->addWidget(new WFJSONBlock(step->config, 180));
    }
    if (!step->result.isNull()) {
        column->addWidget(timelineHeading(tr("Result")));
        column->addWidget(new WFJSONBlock(step->result, 220));
    }
    if (!step->screenshots.isEmpty()) {
        auto *strip = new QWidget;
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        for (const QString &path : step->screenshots) {
            auto *image = new ArtifactImage(m_supervisor, path, 180);
            image->setFixedWidth(280);
            row->addWidget(image);
        }
        // Keeps a few images together at the left instead of spreading them over the width.
        row->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setWidget(strip);
        // Lets the strip fill the width when the images fit; when they need more, such as four at
        // 280 each in a narrower pane, it scrolls sideways.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedHeight(200);
        column->addWidget(scroll);
    }
    const QList<WorkflowEventRow> events = m_steps.eventsOf(stepIndex);
    if (!events.isEmpty()) {
        column->addWidget(timelineHeading(tr("Events")));
        for (const WorkflowEventRow &event : events) {
            auto *line = new QHBoxLayout;
            // A type such as "step_started" reads as "step started". The changed text is wrapped
            // as Outside again so that it still passes through row() before it is shown.
            QLabel *type
                = RunDetailKit::caption(Outside(QString(event.type.wire()).replace(u'_', u' ')).row());
            type->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            line->addWidget(type, 0, Qt::AlignTop);
            if (event.message) {
                QLabel *message = RunDetailKit::secondary(event.message->wrapped(), true);
                message->setWordWrap(true);
                line->addWidget(message, 1, Qt::AlignTop);
            } else {
                // Takes the place of the message, so the time stays at the right edge as in the
                // other lines.
                line->addStretch(1);
            }
            // Shown in local time and without the date; an event without a time gets an empty
            // label.
            line->addWidget(RunDetailKit::secondary(event.at
                                    ? QLocale().toString(event.at->toLocalTime().time(), QLocale::ShortFormat)
                                    : QString(),
                                true),
                0, Qt::AlignTop);
            column->addLayout(line);
        }
    }
    return detail;
}

} // namespace Pelorin

#include "moc_RunTimelinePane.cpp"
