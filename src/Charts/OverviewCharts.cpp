#include "OverviewCharts.h"

#include "ChartCard.h"
#include "TimeChart.h"

#include "Widgets/TileGrid.h"

#include <QVBoxLayout>

namespace Pelorin {

namespace {

// A chart takes whatever width it is offered: side by side, the two cards share the row equally
// instead of each shrinking to its legend.
class FlexibleCard final : public ChartCard
{
public:
    FlexibleCard(const QString &title, const QString &subtitle, QWidget *content)
        : ChartCard(title, subtitle, nullptr, content)
    {
        // Next to a taller card, the spare height goes below the chart, not between the titles.
        static_cast<QBoxLayout *>(layout())->addStretch(1);
    }
    QSize sizeHint() const override
    {
        return { std::max(ChartCard::sizeHint().width(), 4096), ChartCard::sizeHint().height() };
    }
};

} // namespace

OverviewCharts::OverviewCharts(const MetricsOverview &overview, bool single,
    std::function<void(const QString &appId)> onDrill, QWidget *parent)
    : QWidget(parent)
{
    QList<ChartCard *> cards;
    for (auto &card : overviewCards(overview, single, onDrill)) {
        auto *chart = new TimeChart;
        chart->setInputs(std::move(card.chart));
        m_charts.append(chart);
        cards.append(new FlexibleCard(card.title, card.subtitle, chart));
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(cards.at(0));
    auto *row = new QWidget(this);
    auto *adaptive = new AdaptiveRowLayout(760, 16, row);
    adaptive->setContentsMargins(0, 0, 0, 0);
    adaptive->addWidget(cards.at(1));
    adaptive->addWidget(cards.at(2));
    column->addWidget(row);
    column->addStretch(1);
}

QSize OverviewCharts::sizeHint() const
{
    // The cards' wide hints only share out the row; the whole asks for an ordinary width.
    constexpr int width = 800;
    return { width, layout()->heightForWidth(width) };
}

} // namespace Pelorin

#include "moc_OverviewCharts.cpp"
