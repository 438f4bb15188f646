/*
 * Gives the card plots their look and keeps tick labels from overlapping. Both tickers let the
 * library generate ticks and labels, then fit() blanks the labels that lack room and remembers the
 * axis length it used. After each layout CardPlot compares that length with the real one and
 * queues another replot if they differ. LegendRow moves the legend under the plot and must be told
 * through place() when its visibility changes.
 */
#include "CardPlotStyle.h"

#include "BucketLabel.h"

#include <QFontMetrics>

namespace Pelorin {

void FittingLabels::fit(const QVector<double> &ticks, QVector<QString> *tickLabels)
{
    // Labels are optional in generate(), and fitting needs exactly one for each tick.
    if (!tickLabels || !m_axis || tickLabels->size() != ticks.size())
        return;
    m_length = length();
    const QFontMetrics metrics(m_axis->tickLabelFont());
    const bool horizontal = m_axis->orientation() == Qt::Horizontal;
    QVector<double> positions;
    QVector<double> extents;
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        const double pixel = m_axis->coordToPixel(ticks.at(i));
        // Pixels grow downwards, while fittingStep() needs rising positions, hence the sign for a
        // vertical axis.
        positions.append(horizontal ? pixel : -pixel); // rising with the value: up the screen
        extents.append(horizontal ? metrics.horizontalAdvance(tickLabels->at(i)) : metrics.height());
    }
    // With labels 40 pixels wide, 30 apart and a gap of 12, centres must be 52 apart: step 1 gives
    // 30 and fails, step 2 gives 60, so labels 0, 2, 4 stay. The step is at least 1, so the modulo
    // below is defined.
    const int step = BucketLabel::fittingStep(positions, extents, horizontal ? 12 : 2);
    for (qsizetype i = 0; i < tickLabels->size(); ++i) {
        // Blanked rather than removed, so labels still match ticks by index.
        if (i % step != 0)
            (*tickLabels)[i].clear();
    }
}

int FittingLabels::length() const
{
    const QCPAxisRect *rect = m_axis->axisRect();
    return m_axis->orientation() == Qt::Horizontal ? rect->width() : rect->height();
}

bool FittingLabels::isStale() const
{
    // A length of -1 means no labels were fitted yet, so there is nothing to redo.
    return m_axis && m_length >= 0 && m_length != length();
}

void FittingTickerText::generate(const QCPRange &range, const QLocale &locale, QChar formatChar,
    int precision, QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels)
{
    QCPAxisTickerText::generate(range, locale, formatChar, precision, ticks, subTicks, tickLabels);
    fit(ticks, tickLabels);
}

void FittingTickerDateTime::generate(const QCPRange &range, const QLocale &locale, QChar formatChar,
    int precision, QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels)
{
    QCPAxisTickerDateTime::generate(range, locale, formatChar, precision, ticks, subTicks, tickLabels);
    fit(ticks, tickLabels);
}

double FittingTickerDateTime::getTickStep(const QCPRange &range)
{
    const double step = QCPAxisTickerDateTime::getTickStep(range);
    constexpr double day = 24 * 3600;
    // With whole days on, a library step of 43200 seconds becomes 86400, while 172800 passes
    // unchanged.
    if (!m_wholeDays || step >= day)
        return step;
    mDateStrategy = dsUniformTimeInDay; // as the library does for its own steps of a day or more
    return day;
}

CardPlot::CardPlot(QWidget *parent)
    : QCustomPlot(parent)
{
    // The library stops every mouse event at the plot, the wheel it leaves alone too; the plot
    // accepts the presses and moves it handles, so only the wheel goes on to the page.
    setAttribute(Qt::WA_NoMousePropagation, false);
    connect(this, &QCustomPlot::afterLayout, this, [this] {
        for (QCPAxis *axis : { xAxis, yAxis }) {
            // FittingLabels is no base of the library's ticker, so this is a cross-cast; it gives
            // null for a plain ticker.
            const auto *ticker = axis ? dynamic_cast<const FittingLabels *>(axis->ticker().data()) : nullptr;
            if (ticker && ticker->isStale()) {
                // Queued because this runs inside a replot. The next pass fits the labels to the
                // new length, so requests stop once the layout keeps it. One replot serves both
                // axes, hence the return.
                replot(rpQueuedReplot);
                return;
            }
        }
    });
}

void CardPlot::wheelEvent(QWheelEvent *event)
{
    if (interactions().testFlag(QCP::iRangeZoom)) {
        QCustomPlot::wheelEvent(event);
        return;
    }
    // Ignored, the event goes on to the scroll area around the card.
    event->ignore();
}

QColor styleCardPlot(QCustomPlot &plot, const QPalette &palette, const QColor &background)
{
    const QColor text = palette.color(QPalette::WindowText);
    QColor secondary = text;
    secondary.setAlphaF(0.6f);
    QColor grid = text;
    grid.setAlphaF(0.12f);
    plot.setBackground(background);
    // Lets the card background set above show through behind the data.
    plot.axisRect()->setBackground(Qt::NoBrush);
    for (QCPAxis *axis : { plot.xAxis, plot.yAxis }) {
        axis->setBasePen(QPen(grid));
        axis->setTickPen(Qt::NoPen);
        axis->setSubTickPen(Qt::NoPen);
        axis->setTickLabelColor(secondary);
        axis->setLabelColor(secondary);
        axis->grid()->setPen(QPen(grid, 1, Qt::DotLine));
        axis->grid()->setZeroLinePen(Qt::NoPen);
    }
    return secondary;
}

LegendRow::LegendRow(QCustomPlot &plot)
    : m_plot(plot)
    , m_row(new QCPLayoutGrid)
{
    plot.plotLayout()->addElement(1, 0, m_row);
    plot.plotLayout()->setRowSpacing(0);
    // Adding the legend here takes it out of the layout that held it, by default the inset of the
    // axis rect.
    m_row->addElement(0, 0, plot.legend);
    m_row->addElement(0, 1, new QCPLayoutElement(&plot)); // takes the width the legend leaves
    // A tiny stretch share keeps the legend's column near its minimum width.
    m_row->setColumnStretchFactor(0, 0.001);
    m_row->setMargins({});
    plot.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    // The row was added unconditionally above; this takes it out again if the legend is hidden.
    place();
}

void LegendRow::place()
{
    QCPLayoutGrid *layout = m_plot.plotLayout();
    // The row's own layout pointer is the record of whether it is in, so repeated calls change
    // nothing.
    const bool placed = m_row->layout() == layout;
    if (m_plot.legend->visible() && !placed) {
        layout->addElement(1, 0, m_row);
        layout->setRowStretchFactor(1, 0.001);
    } else if (!m_plot.legend->visible() && placed) {
        layout->take(m_row);
        // Taking the element leaves an empty row behind; simplify() removes it so that it claims
        // no height.
        layout->simplify();
    }
}

} // namespace Pelorin
