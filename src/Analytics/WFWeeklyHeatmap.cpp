/*
 * Draws the week's runs as a grid of tinted squares and answers hover requests over it. setCells()
 * turns the records into squares with their tint and hover text, and painting and tooltips only
 * read that list. squareRect() is the one source of geometry, shared by drawing and hit-testing,
 * so what is hovered is what was painted. The width follows the layout while the height is fixed
 * by the row constants and the font.
 */
#include "Analytics/WFWeeklyHeatmap.h"

#include "Widgets/Theme.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace Pelorin {

namespace {

constexpr int heatmapLabelWidth = 28;
constexpr int heatmapRowHeight = 14;
constexpr int heatmapGap = 2;

// Height of one line of the small caption font. The factor 0.75 must match the one in
// paintEvent(), or the captions drawn there won't fit the space sizeHint() reserves.
int heatmapCaptionHeight(const QFont &font)
{
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.75);
    return QFontMetrics(small).height();
}

} // namespace

WFWeeklyHeatmap::WFWeeklyHeatmap(const QList<AnalyticsHeatmapCell> &cells, QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCells(cells);
}

void WFWeeklyHeatmap::setCells(const QList<AnalyticsHeatmapCell> &cells)
{
    m_squares = WeeklyHeatmapGrid::squares(cells);
    update();
}

// Seven rows of 14 plus a gap of 2 make 112 pixels; below them come two caption lines, the hour
// axis and the UTC note, each with its own gap.
QSize WFWeeklyHeatmap::sizeHint() const
{
    const int caption = heatmapCaptionHeight(font());
    return { 420, 7 * (heatmapRowHeight + heatmapGap) + 2 * (caption + heatmapGap) };
}

// Allows 4 pixels per hour, gap included, so squares are still 2 pixels wide at the minimum width
// of 124.
QSize WFWeeklyHeatmap::minimumSizeHint() const
{
    return { heatmapLabelWidth + 24 * 4, sizeHint().height() };
}

// Splits what the label column and 24 gaps leave over among 24 columns: at width 420 that is (420
// - 28 - 48) / 24, about 14.3 pixels. Index 30 is day 1, hour 6. The width never drops below 1, so
// a very narrow widget still has squares to draw.
QRectF WFWeeklyHeatmap::squareRect(int index) const
{
    const double cellWidth = (width() - heatmapLabelWidth - 24.0 * heatmapGap) / 24.0;
    const int day = index / 24;
    const int hour = index % 24;
    return { heatmapLabelWidth + heatmapGap + hour * (cellWidth + heatmapGap),
        double(day * (heatmapRowHeight + heatmapGap)), std::max(cellWidth, 1.0), double(heatmapRowHeight) };
}

// Points in the gaps, the labels or the captions belong to no square and give -1.
int WFWeeklyHeatmap::squareAt(const QPoint &point) const
{
    for (int i = 0; i < m_squares.size(); ++i)
        if (squareRect(i).contains(point))
            return i;
    return -1;
}

bool WFWeeklyHeatmap::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = squareAt(help->pos());
        // Passing the square's rectangle lets Qt hide the text once the cursor leaves that square,
        // so a neighbour gets its own text.
        if (index >= 0)
            QToolTip::showText(
                help->globalPos(), m_squares.at(index).toolTip, this, squareRect(index).toRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void WFWeeklyHeatmap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.75);
    painter.setFont(small);
    const QColor secondary = Theme::secondaryLabel();
    const QColor accent = Theme::accent();
    for (int day = 0; day < 7; ++day) {
        painter.setPen(secondary);
        painter.drawText(
            QRectF(0, day * (heatmapRowHeight + heatmapGap), heatmapLabelWidth, heatmapRowHeight),
            Qt::AlignLeft | Qt::AlignVCenter, WeeklyHeatmapGrid::days().at(day));
    }
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_squares.size(); ++i) {
        const WeeklyHeatmapGrid::Square &square = m_squares.at(i);
        // An empty square gets a faint neutral tint rather than none, so the grid stays visible in
        // a week without runs.
        QColor fill = square.count == 0 ? Theme::withAlpha(secondary, 0.08)
                                        : Theme::withAlpha(accent, std::clamp(square.opacity, 0.0, 1.0));
        QPainterPath path;
        path.addRoundedRect(squareRect(i), 2, 2);
        painter.fillPath(path, fill);
    }
    const int caption = heatmapCaptionHeight(font());
    const double axisTop = 7 * (heatmapRowHeight + heatmapGap);
    // A quarter of this width is exactly six columns with their gaps, so the four captions 0:00,
    // 6:00, 12:00 and 18:00 line up with their hours.
    const double share = (width() - heatmapLabelWidth) / 4.0;
    painter.setPen(secondary);
    for (int i = 0; i < 4; ++i)
        painter.drawText(QRectF(heatmapLabelWidth + i * share, axisTop, share, caption),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1:00").arg(i * 6));
    painter.setPen(Theme::tertiaryLabel());
    painter.drawText(QRectF(0, axisTop + caption + heatmapGap, width(), caption),
        Qt::AlignLeft | Qt::AlignVCenter, tr("Times in UTC"));
}

} // namespace Pelorin

#include "moc_WFWeeklyHeatmap.cpp"
