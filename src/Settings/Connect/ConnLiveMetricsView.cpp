/*
 * Lays out the tiles, the chart card and a caption in a scroll area behind a RunnerPane, which is
 * given the model's load. The model's changed() signal drives refresh(), which rewrites the
 * existing tiles and gives the chart new inputs. While the widget is shown, a repeating task asks
 * the model to reload; hiding or destroying the widget cancels the token that task was given.
 */
#include "Settings/Connect/ConnLiveMetricsView.h"

#include "AppModel/AppModel.h"
#include "Charts/TimeChart.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/Connect/ConnLiveMetricsModel.h"
#include "Settings/System/SysRunner.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Cards.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QLabel>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace Layouting;

namespace {

struct ConnLiveTileLook
{
    const char *symbol;
    NamedColor tint;
};

// One entry for each tile, in the order of ConnLiveMetricsModel::tiles(). connLiveContent()
// indexes it without a bounds check, so a sixth tile needs a sixth entry.
const ConnLiveTileLook connLiveLooks[] = { { "play.circle", NamedColor::Accent },
    { "circle.dotted.circle", NamedColor::Blue }, { "xmark.octagon", NamedColor::Red },
    { "checkmark.seal", NamedColor::Green }, { "timer", NamedColor::Accent } };

StatTile::Content connLiveContent(const ConnLiveMetricsModel::Tile &tile, int index)
{
    const NamedColor tint = connLiveLooks[index].tint;
    // The tint goes over as a function, so the colour is looked up when it is asked for and not
    // fixed here.
    return { tile.title, tile.value, std::nullopt, {}, QString::fromLatin1(connLiveLooks[index].symbol),
        [tint] { return Theme::color(tint); } };
}

} // namespace

ConnLiveMetricsView::ConnLiveMetricsView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new ConnLiveMetricsModel(app, this))
    , m_chart(new TimeChart)
{
    auto *grid = new QWidget;
    auto *tiles = new TileGridLayout(130, 12, grid);
    const QList<ConnLiveMetricsModel::Tile> values = m_model->tiles();
    // The model gives its full row of tiles even before a load, so the widgets are made once here
    // and refresh() just replaces their content.
    for (int i = 0; i < values.size(); ++i) {
        auto *tile = new StatTile(connLiveContent(values.at(i), i));
        tiles->addWidget(tile);
        m_tiles.append(tile);
    }
    auto *inner = new QWidget;
    QWidget *card = new SectionCard(ShownText::ours(tr("Last 24 hours")), m_chart);
    QLabel *caption = PaneStyle::secondaryLabel(
        ShownText::ours(tr("Refreshes every 15 seconds. Covers workflow runs on this runner.")));
    caption->setWordWrap(true); // the pane beside the agent is narrower than the sentence
    Column { grid, card, caption, Stretch {}, spacing(16), margins(20) }.attachTo(inner);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);

    ConnLiveMetricsModel *model = m_model;
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, scroll);
    Column { m_gate, margins(0) }.attachTo(this);
    connect(model, &ConnLiveMetricsModel::changed, this, &ConnLiveMetricsView::refresh);
    refresh();
}

ConnLiveMetricsView::~ConnLiveMetricsView()
{
    // Cancelled in the destructor body, which runs before QObject deletes the child model that the
    // repeating task holds by bare pointer.
    m_refreshing.cancel();
}

void ConnLiveMetricsView::refresh()
{
    const QList<ConnLiveMetricsModel::Tile> values = m_model->tiles();
    for (int i = 0; i < values.size() && i < m_tiles.size(); ++i)
        m_tiles.at(i)->setContent(connLiveContent(values.at(i), i));
    const ConnLiveMetricsModel::Hours hours = m_model->hours();
    TimeChartInputs inputs;
    inputs.bucketSeconds = 3600;
    // A history never read says nothing here; the banner names it.
    inputs.emptyLabel = m_model->historyRead() ? tr("No runs in the last 24 hours") : QString();
    inputs.height = 200;
    // When no hour has runs, buckets and series stay unset and the label chosen above is what the
    // chart has to go on.
    if (!m_model->noRuns()) {
        inputs.buckets = hours.hours;
        inputs.series = { { u"runs"_s, ShownText::ours(tr("Runs")), Theme::color(NamedColor::Accent),
                              hours.runs, std::nullopt },
            { u"failures"_s, ShownText::ours(tr("Failures")), Theme::color(NamedColor::Red), hours.failures,
                std::nullopt } };
    }
    m_chart->setInputs(std::move(inputs));
}

void ConnLiveMetricsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Ends an earlier repeat first, so that two shows in a row don't leave two of them running.
    // The new source supplies a token that is not yet cancelled.
    m_refreshing.cancel();
    m_refreshing = CancellationSource();
    ConnLiveMetricsModel *model = m_model;
    detach(sysRepeat(m_app.clock(), ConnLiveMetricsModel::refreshInterval, m_refreshing.token(),
        [model] { return model->refresh(); }));
}

void ConnLiveMetricsView::hideEvent(QHideEvent *event)
{
    m_refreshing.cancel();
    QWidget::hideEvent(event);
}

} // namespace Pelorin

#include "moc_ConnLiveMetricsView.cpp"
