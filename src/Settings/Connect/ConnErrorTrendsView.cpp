/*
 * Builds the tiles, the chart and the gate around them once, then only refills them. The gate gets
 * the model's state and its load function; when rows arrive, the model's changed signal leads to
 * refresh, which reads tiles and days anew. A palette change takes the same path, since colours
 * are passed along with the data.
 */
#include "Settings/Connect/ConnErrorTrendsView.h"

#include "Charts/TimeChart.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/Connect/ConnErrorTrendsModel.h"
#include "Widgets/Cards.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace Layouting;

namespace {

// One tint per tile, in the order the model's tiles() returns them. The index is not checked, so
// another tile needs another entry here.
const NamedColor connErrTints[] = { NamedColor::Accent, NamedColor::Red, NamedColor::Red };

StatTile::Content connErrContent(const ConnErrorTrendsModel::Tile &tile, int index)
{
    const NamedColor tint = connErrTints[index];
    // The lambda keeps the colour's name and looks the colour up at each call, so it is not tied
    // to the theme of the moment the tile was filled.
    return { tile.title, tile.value, std::nullopt, {}, {}, [tint] { return Theme::color(tint); } };
}

} // namespace

ConnErrorTrendsView::ConnErrorTrendsView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new ConnErrorTrendsModel(app, this))
    , m_chart(new TimeChart)
{
    auto *grid = new QWidget;
    auto *tiles = new TileGridLayout(150, 12, grid);
    // Even before the first load the model returns its full set of tiles ("0", "0" and a dash), so
    // this loop creates all the widgets and refresh never has to add one.
    const QList<ConnErrorTrendsModel::Tile> values = m_model->tiles();
    for (int i = 0; i < values.size(); ++i) {
        auto *tile = new StatTile(connErrContent(values.at(i), i));
        tiles->addWidget(tile);
        m_tiles.append(tile);
    }
    auto *chartBox = new QWidget;
    Column { m_chart,
        PaneStyle::captionLabel(ShownText::ours(tr("Bars: failed runs per day. Line: error rate (%)."))),
        spacing(8), margins(0) }
        .attachTo(chartBox);
    auto *inner = new QWidget;
    Column { grid, new SectionCard(ShownText::ours(tr("Daily error rate")), chartBox), Stretch {},
        spacing(16), margins(20) }
        .attachTo(inner);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);

    ConnErrorTrendsModel *model = m_model;
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, scroll);
    Column { m_gate, margins(0) }.attachTo(this);
    connect(model, &ConnErrorTrendsModel::changed, this, &ConnErrorTrendsView::refresh);
    // No signal has come yet, so this first call gives the chart its inputs for the empty state.
    refresh();
}

void ConnErrorTrendsView::refresh()
{
    const QList<ConnErrorTrendsModel::Tile> values = m_model->tiles();
    for (int i = 0; i < values.size() && i < m_tiles.size(); ++i)
        m_tiles.at(i)->setContent(connErrContent(values.at(i), i));
    const ConnErrorTrendsModel::Days days = m_model->days();
    QColor bars = Theme::color(NamedColor::Red);
    bars.setAlphaF(0.8f);
    TimeChartInputs inputs;
    // Starts and both series come from one days() call, which keeps them equally long and in step;
    // a bucket is 24 × 60 × 60 seconds.
    inputs.buckets = days.starts;
    inputs.bucketSeconds = 86400;
    inputs.series = { { u"failures"_s, ShownText::ours(tr("Failures")), bars, days.failures, std::nullopt,
                          ChartKind::StackedBar },
        { u"errorRate"_s, ShownText::ours(tr("Error rate %")), Theme::color(NamedColor::Orange), days.rates,
            std::nullopt, ChartKind::Line } };
    inputs.emptyLabel = tr("No runs in the last 30 days");
    // Days with no runs are still drawn: only an empty reply is "no runs".
    inputs.empty = m_model->rows().isEmpty();
    inputs.legend = false;
    inputs.height = 220;
    m_chart->setInputs(std::move(inputs));
}

void ConnErrorTrendsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh(); // the fixed series colours follow light and dark
}

} // namespace Pelorin

#include "moc_ConnErrorTrendsView.cpp"
