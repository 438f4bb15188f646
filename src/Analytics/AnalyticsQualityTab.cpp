/*
 * The page model owns the hourly rate, and the field and stepper here only mirror it. An edit in
 * either goes through rateChanged() to the model, whose hourlyRateChanged then brings the value
 * back through showRate() and rebuild(). New data and a change of colour scheme lead to rebuild()
 * alone. The column keeps a fixed order: tiles at index 0, the rate card in the middle, the trend
 * card last.
 */
#include "Analytics/AnalyticsQualityTab.h"

#include "Analytics/AnalyticsViewKit.h"
#include "Analytics/RunnerAnalyticsModel.h"
#include "Charts/ChartPalette.h"
#include "Charts/StatsCharts.h"
#include "Widgets/Cards.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace Pelorin {

AnalyticsQualityTab::AnalyticsQualityTab(RunnerAnalyticsModel &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_rate(new QLineEdit)
    , m_stepper(new QSpinBox)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(18);

    auto *rateRow = new QWidget;
    auto *row = new QHBoxLayout(rateRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(textLabel(ShownText::ours(tr("Hourly rate"))));
    m_rate->setFixedWidth(100);
    m_rate->setAccessibleName(tr("Rate"));
    markNotAnEdit(rateRow); // the rate applies as its field is left, the stepper's at once
    row->addWidget(m_rate);
    m_stepper->setRange(0, 1000);
    m_stepper->setSingleStep(10);
    m_stepper->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Only the arrows show: the field beside it holds the rate.
    m_stepper->setFrame(false);
    m_stepper->setFixedWidth(m_stepper->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    // QSpinBox keeps its editor as a child QLineEdit, so it is found by type.
    if (auto *text = m_stepper->findChild<QLineEdit *>())
        text->hide();
    m_stepper->setAccessibleName(tr("Rate"));
    row->addWidget(m_stepper);
    row->addStretch(1);
    m_column->addWidget(new SectionCard(ShownText::ours(tr("ROI assumptions")), rateRow));
    showRate();

    // Return asks for the ROI figures even when the rate is unchanged or unreadable. The field
    // still has focus here, so showRate() leaves the typed text alone and updates just the
    // stepper.
    connect(m_rate, &QLineEdit::returnPressed, this, [this] {
        if (const std::optional<double> rate = AnalyticsQualityText::parseRate(m_rate->text())) {
            if (*rate != m_page.hourlyRate())
                rateChanged(*rate);
        }
        m_page.refreshROI();
        showRate();
    });
    // Once focus has left, showRate() replaces the text with the model's rate, so unreadable input
    // such as "abc" reverts and a valid one is reformatted.
    connect(m_rate, &QLineEdit::editingFinished, this, [this] {
        const std::optional<double> rate = AnalyticsQualityText::parseRate(m_rate->text());
        if (rate && *rate != m_page.hourlyRate())
            rateChanged(*rate);
        showRate();
    });
    // The stepper holds whole numbers: at a rate of 62.5 it stands at 62, and one step up sends
    // 72.
    connect(m_stepper, &QSpinBox::valueChanged, this, [this](int value) {
        if (value != m_page.hourlyRate())
            rateChanged(value);
    });
    connect(&page, &RunnerAnalyticsModel::dataChanged, this, &AnalyticsQualityTab::rebuild);
    // The Value tile names the rate, so the tiles are rebuilt as well as the field.
    connect(&page, &RunnerAnalyticsModel::hourlyRateChanged, this, [this] {
        showRate();
        rebuild();
    });
    // Colours are resolved when the sections are built.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &AnalyticsQualityTab::rebuild);
    rebuild();
}

void AnalyticsQualityTab::rateChanged(double rate)
{
    m_page.setHourlyRate(rate); // the page asks for the ROI figures at the new rate
}

void AnalyticsQualityTab::showRate()
{
    const double rate = m_page.hourlyRate();
    // Text being typed must not be overwritten under the cursor.
    if (!m_rate->hasFocus())
        m_rate->setText(AnalyticsQualityText::usd(rate));
    // Without the block, setValue() would send the stepper's narrowed value back as an edit: 62.5
    // shows as 62 and 1500 as 1000, while the model keeps the exact rate.
    const QSignalBlocker block(m_stepper);
    m_stepper->setValue(int(std::clamp(rate, 0.0, 1000.0)));
}

// Replaces the tiles and the trend card but never the rate card, so a reply arriving while the
// user types costs neither focus nor text. The old widgets are hidden at once because
// deleteLater() leaves them alive until control returns to the event loop.
void AnalyticsQualityTab::rebuild()
{
    if (m_tiles) {
        m_column->removeWidget(m_tiles);
        m_tiles->hide();
        m_tiles->deleteLater();
    }
    auto *tiles = new QWidget;
    auto *grid = new TileGridLayout(180, 12, tiles);
    for (const auto &tile : AnalyticsQualityText::tiles(m_page.data(), m_page.hourlyRate()))
        grid->addWidget(new StatTile(AnalyticsViewKit::tile(tile)));
    m_tiles = tiles;
    m_column->insertWidget(0, m_tiles);

    if (m_trendCard) {
        m_column->removeWidget(m_trendCard);
        m_trendCard->hide();
        m_trendCard->deleteLater();
        // The chart dies with its card, so trendChart() must not return it; it stays null when
        // there are no points.
        m_trend = nullptr;
    }
    // QPoint is the class's alias for a dated score, not Qt's pixel point.
    const QList<QPoint> points = AnalyticsQualityText::points(m_page.data().quality);
    QWidget *content = nullptr;
    if (points.isEmpty()) {
        content = new EmptyLine(ShownText::ours(tr("No quality data yet.")));
    } else {
        QList<StatsChart::DaySeries> lines;
        QDateTime first = points.first().day;
        QDateTime last = first;
        // The colour follows the position in the table, and a series without points is still
        // added, so a missing score doesn't shift the others' colours.
        for (qsizetype i = 0; i < AnalyticsQualityText::series().size(); ++i) {
            const auto &row = AnalyticsQualityText::series().at(i);
            StatsChart::DaySeries line { row.label, ChartPalette::color(int(i)), {}, row.width };
            for (const QPoint &point : points)
                if (point.series == row.label)
                    line.points.append({ point.day, point.value });
            lines.append(line);
        }
        // The points keep the order of the reply, which need not be by date.
        for (const QPoint &point : points) {
            first = std::min(first, point.day);
            last = std::max(last, point.day);
        }
        m_trend = new StatsChart;
        m_trend->setFixedHeight(220);
        // The range ends a day after the last point, so a single day still spans one day instead
        // of none.
        m_trend->setDayLines(lines, { first, last.addDays(1), true }, tr("Score"), 100);
        content = m_trend;
    }
    m_trendCard = new SectionCard(ShownText::ours(tr("Quality trend")), content);
    m_column->addWidget(m_trendCard);
}

} // namespace Pelorin

#include "moc_AnalyticsQualityTab.cpp"
