/*
 * Builds the page for one load run and redraws it from its model's signals. The constructor lays
 * out the widgets, connects the signals, draws once by hand and only then starts the model. Large
 * changes go through syncRun(), which sets every part except the chart data. A new sample goes
 * straight to the charts, and it and a tick of elapsed time ask for the header alone through
 * queueHeader(). The chart number 0, 1 or 2 is shared by buildCharts(), resetCharts() and
 * loadSampleValues(), so those three have to agree on order and series count.
 */
#include "LoadTesting/LoadRunDetailView.h"

#include "AppModel/AppModel.h"
#include "Charts/SampleChart.h"
#include "LoadTesting/LoadTestingViewKit.h"
#include "Shared/RunStatus.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/ConsoleTextView.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// Picks one sample's values for a chart, in the order buildCharts() declares that chart's series.
// The last chart turns the error rate into a percentage: an errorRate of 0.02 with 50 connections
// gives { 2, 50 }.
QList<double> loadSampleValues(const StressSample &s, int chart)
{
    switch (chart) {
    case 0:
        return { s.rps };
    case 1:
        return { s.p50, s.p95, s.p99 };
    default:
        break;
    }
    return { s.errorRate * 100, s.connections };
}

} // namespace

// The model is made first because the button and reload callbacks below use it. It is a child of
// the view, so Qt deletes it with the view.
LoadRunDetailView::LoadRunDetailView(AppModel &app, QString runId, QWidget *parent)
    : PageFrame(ShownText::ours(tr("Run")), {}, parent)
    , m_model(new LoadRunDetailModel(app, std::move(runId), this))
{
    m_stop = LoadTestingViews::toolButton(tr("Stop"), QStringLiteral("stop.fill"));
    m_stop->setObjectName(QStringLiteral("stop"));
    m_stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    // With the model as context object the connection ends when the model goes. The click doesn't
    // wait for the stop; its progress comes back through stoppingChanged.
    connect(m_stop, &QToolButton::clicked, m_model, [model = m_model] { detach(model->stop()); });
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, m_model, &LoadRunDetailModel::refresh);
    // Relies on the first item of the frame's layout being the header's box layout. The cast gives
    // null for anything else, and the buttons are then not placed.
    if (auto *header = qobject_cast<QBoxLayout *>(layout()->itemAt(0)->layout())) {
        header->addWidget(m_stop);
        header->addWidget(m_refresh);
    }

    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("LoadTesting/LoadRunDetailView.cpp"), [this] { m_model->refresh(); });
    column->addWidget(m_loadError);

    // Header: the status row, then the tiles.
    auto *header = new QWidget;
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(10);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(10);
    // An empty holder keeps the badge's place at the start of the row, because syncHeader()
    // deletes the badge and makes a new one when the status changes.
    m_badgeHolder = new QWidget;
    auto *badgeLayout = new QHBoxLayout(m_badgeHolder);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    statusRow->addWidget(m_badgeHolder);
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(220);
    m_caption = textLabel(ShownText(), 0.85, QFont::Normal, Theme::secondaryLabel());
    m_caption->setObjectName(QStringLiteral("progressCaption"));
    statusRow->addWidget(m_progress);
    statusRow->addWidget(m_caption);
    statusRow->addStretch(1);
    headerLayout->addLayout(statusRow);
    auto *tiles = new QWidget;
    m_grid = new TileGridLayout(130, 12, tiles);
    headerLayout->addWidget(tiles);
    column->addWidget(header);

    // Has to come before the next line, since it creates m_chartRow.
    buildCharts();
    column->addWidget(m_chartRow);

    auto *output = new QGroupBox;
    auto *outputLayout = new QVBoxLayout(output);
    auto *outputTitle = new QHBoxLayout;
    outputTitle->addWidget(textLabel(ShownText::ours(tr("Output")), 1.0, QFont::DemiBold));
    m_outputSpinner = new BusyIndicator(12);
    outputTitle->addWidget(m_outputSpinner);
    outputTitle->addStretch(1);
    outputLayout->addLayout(outputTitle);
    m_console = new ConsoleTextView;
    m_console->setLimit(int(LoadRunDetailModel::consoleLimit));
    outputLayout->addWidget(m_console);
    column->addWidget(output);

    m_error = new ErrorBanner(QStringLiteral("LoadTesting/LoadRunDetailView.cpp"));
    column->addWidget(m_error);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidget(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_placeholder = new LoadingOverlay(LoadingOverlay::Mode::Detail, [this] { m_model->refresh(); });
    // The order of the pages counts: syncRun() picks 0 for the placeholder and 1 for the run by
    // number. Adding the placeholder also makes the stack its parent, which is how syncRun() finds
    // the stack again.
    auto *body = new QStackedWidget;
    body->addWidget(m_placeholder);
    body->addWidget(scroll);
    setBody(body);
    new ActionErrorAlert(m_model->actionError(), this);

    // Connected before start(), so a signal raised while the model starts already finds its slot.
    connect(m_model, &LoadRunDetailModel::runChanged, this, &LoadRunDetailView::syncRun);
    connect(m_model, &LoadRunDetailModel::loadStateChanged, this, &LoadRunDetailView::syncRun);
    connect(m_model, &LoadRunDetailModel::stoppingChanged, this, &LoadRunDetailView::syncRun);
    connect(m_model, &LoadRunDetailModel::elapsedChanged, this, &LoadRunDetailView::queueHeader);
    connect(m_model, &LoadRunDetailModel::outputTailChanged, this, &LoadRunDetailView::syncConsole);
    // The charts get their new data first; syncRun() then settles whether the row shows and which
    // empty text it carries.
    connect(m_model, &LoadRunDetailModel::samplesReset, this, [this] {
        resetCharts();
        syncRun();
    });
    connect(m_model, &LoadRunDetailModel::sampleAppended, this, &LoadRunDetailView::appendSample);
    // No signal has come yet, so the first state is drawn by hand.
    syncRun();
    m_model->start();
}

// Makes the three chart cards. Their place in the list is the chart number that loadSampleValues()
// switches on, so moving or adding a card means changing that switch and the column counts in
// resetCharts() too.
void LoadRunDetailView::buildCharts()
{
    m_chartRow = new QWidget;
    auto *row = new AdaptiveRowLayout(820, 16, m_chartRow);
    struct Card
    {
        QString title;
        SampleChart::Kind kind;
        QList<SampleChart::Series> series;
        QString axis;
        QString caption;
    };
    const QList<Card> cards {
        { tr("Throughput"), SampleChart::Kind::Area, { { tr("Requests/s"), NamedColor::Accent } },
            tr("req/s"), {} },
        { tr("Latency"), SampleChart::Kind::Lines,
            { { QStringLiteral("p50"), NamedColor::Green }, { QStringLiteral("p95"), NamedColor::Orange },
                { QStringLiteral("p99"), NamedColor::Red } },
            tr("ms"), {} },
        { tr("Errors & Connections"), SampleChart::Kind::BarsAndLine,
            { { tr("Error rate"), NamedColor::Red }, { tr("Connections"), NamedColor::Blue } }, QString(),
            tr("Bars: error rate (%) · Line: active connections") },
    };
    for (const Card &card : cards) {
        auto *chart = new SampleChart(card.kind, card.series, card.axis);
        chart->setCapacity(LoadRunDetailModel::sampleLimit);
        m_charts.append(chart);
        // A card shows the chart itself, or a small column of chart and caption when there is a
        // caption, as for the last card.
        QWidget *content = chart;
        if (!card.caption.isEmpty()) {
            content = new QWidget;
            auto *stack = new QVBoxLayout(content);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(6);
            stack->addWidget(chart);
            QLabel *caption
                = textLabel(ShownText::ours(card.caption), 0.85, QFont::Normal, Theme::secondaryLabel());
            stack->addWidget(caption);
        }
        row->addWidget(new SectionCard(ShownText::ours(card.title), content));
    }
    // Gives the new charts their columns at once, empty ones while the model has no samples.
    resetCharts();
}

// Replaces all chart data by turning the model's samples into one column per series. Two samples
// with p50/p95/p99 of 10/20/30 and 12/25/40 give the latency chart the columns { 10, 12 }, { 20,
// 25 } and { 30, 40 }, beside the two keys.
void LoadRunDetailView::resetCharts()
{
    const QList<StressSample> &samples = m_model->samples();
    QList<double> keys;
    keys.reserve(samples.size());
    QList<QList<double>> columns[3];
    // One column for chart 0, three for chart 1, two for chart 2. These sizes must match what
    // loadSampleValues() returns, because the loop below indexes them unchecked. They are set up
    // front so that a series has its column even without samples.
    for (int chart = 0; chart < 3; ++chart)
        columns[chart] = QList<QList<double>>(chart == 1 ? 3 : chart == 0 ? 1 : 2);
    for (const StressSample &sample : samples) {
        keys.append(sample.key());
        for (int chart = 0; chart < 3; ++chart) {
            const QList<double> values = loadSampleValues(sample, chart);
            for (int i = 0; i < values.size(); ++i)
                columns[chart][i].append(values[i]);
        }
    }
    for (int chart = 0; chart < m_charts.size(); ++chart)
        m_charts[chart]->setSamples(keys, columns[chart]);
}

// Adds one point to each chart without rebuilding the columns. The queued header pass also
// rechecks the chart row, so a first sample can bring it into view.
void LoadRunDetailView::appendSample(const StressSample &sample)
{
    for (int chart = 0; chart < m_charts.size(); ++chart)
        m_charts[chart]->append(sample.key(), loadSampleValues(sample, chart));
    queueHeader();
}

// A burst of events read in one turn redraws the header once.
void LoadRunDetailView::queueHeader()
{
    // A redraw is already waiting and will read the model's latest state, so a second one would
    // add nothing.
    if (m_headerQueued)
        return;
    m_headerQueued = true;
    // The zero timer fires once control is back in the event loop, and not at all if the view is
    // destroyed before. The flag is cleared before the redraw, so a request made during it queues
    // a new pass.
    QTimer::singleShot(0, this, [this] {
        m_headerQueued = false;
        syncHeader();
        m_chartRow->setVisible(m_model->showsCharts());
    });
}

// Brings the page in line with the model and can be called at any time. Title, stack page,
// placeholder and buttons are set even without a run; the rest needs one.
void LoadRunDetailView::syncRun()
{
    setTitle(m_model->title());
    setSubtitle(m_model->subtitle());
    auto *body = qobject_cast<QStackedWidget *>(m_placeholder->parentWidget());
    if (body)
        body->setCurrentIndex(m_model->run() ? 1 : 0);
    m_placeholder->setState(m_model->loadState(), true);
    m_stop->setVisible(m_model->isActive());
    m_stop->setEnabled(!m_model->stopping());
    m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
    if (!m_model->run())
        return;
    // A failed reload keeps the run and says so above it.
    m_loadError->showReload(m_model->loadState(), true);
    m_chartRow->setVisible(m_model->showsCharts());
    for (SampleChart *chart : std::as_const(m_charts))
        chart->setEmptyText(
            m_model->samplesFailed() ? tr("The samples couldn't be loaded.") : tr("Waiting for samples…"));
    m_outputSpinner->setVisible(m_model->isActive());
    m_console->setFixedHeight(m_model->consoleHeight());
    const std::optional<Outside> &error = m_model->run()->error;
    // Without an error the banner is hidden and its text emptied, so no earlier message stays in
    // it.
    m_error->setVisible(error.has_value());
    m_error->setMessage(error ? error->shown() : ShownText());
    syncHeader();
    syncConsole();
}

// Has its own check for a run because the queued timer calls it too, not just syncRun(). The
// current time is passed in, so each redraw brings time-based tiles up to date.
void LoadRunDetailView::syncHeader()
{
    if (!m_model->run())
        return;
    const LoadRunHeader header = m_model->header(m_model->app().clock().now());
    // The badge remembers its status in a dynamic property and is rebuilt only when that differs,
    // so frequent redraws keep the same widget. On the first pass m_badge is null, and deleting
    // null does nothing.
    if (!m_badge || m_badge->property("status").toString() != header.status.wire()) {
        delete m_badge;
        m_badge = makeStatusBadge(header.status);
        m_badge->setProperty("status", header.status.wire());
        m_badgeHolder->layout()->addWidget(m_badge);
    }
    m_progress->setVisible(header.progress.has_value());
    m_caption->setVisible(header.progress.has_value());
    if (header.progress) {
        // QProgressBar takes int, so 64-bit counts are capped: a total of 3,000,000,000 becomes
        // 2,147,483,647. The range is set before the value, as Qt ignores a value outside the
        // current range. A total of 0 gives the range 0 to 0, which Qt shows as a busy bar.
        m_progress->setRange(
            0, int(std::min<qint64>(header.progress->total, std::numeric_limits<int>::max())));
        m_progress->setValue(int(std::min<qint64>(header.progress->value, std::numeric_limits<int>::max())));
        m_caption->setText(header.progress->caption);
    }
    // Tiles are reused by position. Going from six to four deletes the last two and refills four;
    // going from four to six refills four and appends two.
    while (m_tiles.size() > header.tiles.size())
        delete m_tiles.takeLast();
    for (qsizetype i = 0; i < header.tiles.size(); ++i) {
        const LoadRunHeader::Tile &tile = header.tiles[i];
        // Copied out because the lambda is kept in the tile's content and outlives the local
        // header. It asks the theme for the colour when called instead of fixing it here.
        const NamedColor detailColor = tile.detailColor;
        StatTile::Content content { tile.title, tile.value, tile.detail,
            [detailColor] { return Theme::color(detailColor); }, QString(), {} };
        if (i < m_tiles.size()) {
            m_tiles[i]->setContent(std::move(content));
        } else {
            auto *statTile = new StatTile(std::move(content));
            m_tiles.append(statTile);
            m_grid->addWidget(statTile);
        }
    }
}

void LoadRunDetailView::syncConsole()
{
    m_console->setEmptyText(m_model->consoleEmptyText());
    m_console->setText(m_model->consoleText());
}

} // namespace Pelorin

#include "moc_LoadRunDetailView.cpp"
