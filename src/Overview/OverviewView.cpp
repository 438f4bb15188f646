/*
 * Builds the dashboard page once, then redraws only the regions whose data changed. The
 * constructor creates the model, lays out tiles and cards, and connects the signals of the model
 * and the application to the sync methods, which read the current state afresh instead of taking
 * it from the signal. Clicks travel the other way, as calls on the model. Tiles and banner are
 * updated in place, while the contents of the changing cards are cleared and filled again. The
 * model's work starts when the page is shown, and a ticker advances the elapsed times each second
 * between redraws.
 */
#include "Overview/OverviewView.h"

#include "AppModel/AppModel.h"
#include "Overview/OverviewModel.h"
#include "Overview/OverviewText.h"
#include "Runner/RunnerAuth.h"
#include "Shared/ClockTicker.h"
#include "Shared/OutsideText.h"
#include "Widgets/Cards.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The main and side columns: side by side from 900 points of width, the side column below the main
// one under that.
class OverviewSplitRow : public QWidget
{
public:
    // The layout is installed on this widget, so adding the two columns makes them its children.
    // Only the main column has a stretch factor, so spare width goes to it before the side column.
    OverviewSplitRow(QWidget *main, QWidget *side)
        : m_box(new QBoxLayout(QBoxLayout::LeftToRight, this))
    {
        m_box->setContentsMargins(0, 0, 0, 0);
        m_box->setSpacing(18);
        m_box->addWidget(main, 1);
        m_box->addWidget(side, 0);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // A width of 900 puts the columns side by side, 899 stacks them. The direction is touched
        // only when a resize crosses that threshold.
        const auto direction = width() >= threshold ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_box->direction() != direction)
            m_box->setDirection(direction);
    }

private:
    static constexpr int threshold = 900;
    QBoxLayout *m_box;
};

// Gives back two things: the column widget as the result, and its layout through the reference,
// for cards to be added to. The widget has no parent yet, so the caller must place it in a layout
// that takes it over.
QWidget *overviewColumn(QVBoxLayout *&layout)
{
    auto *widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    return widget;
}

} // namespace

OverviewView::OverviewView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new OverviewModel(app, this))
{
    m_refresh = new RefreshButton;
    m_refresh->setLive(true);
    QHBoxLayout *bar = pageHeader(ShownText::ours(tr("Overview")), m_subtitle, { m_refresh });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);

    auto *tileBox = new QWidget;
    auto *grid = new TileGridLayout(170, 12, tileBox);
    // Six empty tiles, one for each entry of OverviewText::tiles(). syncTiles() fills them by
    // index, and an entry without a widget here would not be shown.
    for (int i = 0; i < 6; ++i) {
        auto *tile = new StatTile({});
        m_tiles.append(tile);
        grid->addWidget(tile);
    }
    column->addWidget(tileBox);

    m_banner = new ErrorBanner(QStringLiteral("Overview/OverviewView.cpp"));
    m_banner->setRetry([this] { m_model->refresh(); });
    column->addWidget(m_banner);

    QPushButton *allRuns = OverviewCards::linkButton(tr("All Runs"));
    connect(allRuns, &QPushButton::clicked, this, [this] { m_model->showAllRuns(); });
    m_active = addCard(column, QStringLiteral("activeJobs"), ShownText::ours(tr("Active jobs")), allRuns);

    QVBoxLayout *main = nullptr;
    QVBoxLayout *side = nullptr;
    QWidget *mainColumn = overviewColumn(main);
    QWidget *sideColumn = overviewColumn(side);
    // Side by side, the side column stays between 280 and 360 points wide and the main one takes
    // the rest.
    sideColumn->setMaximumWidth(360);
    sideColumn->setMinimumWidth(280);
    column->addWidget(new OverviewSplitRow(mainColumn, sideColumn));
    column->addStretch(1);

    QPushButton *showAll = OverviewCards::linkButton(tr("Show All"));
    showAll->setObjectName(QStringLiteral("recentShowAll"));
    connect(showAll, &QPushButton::clicked, this, [this] { m_model->showAllRuns(); });
    m_recent
        = addCard(main, QStringLiteral("recentRuns"), ShownText::ours(tr("Recent workflow runs")), showAll);
    QPushButton *showFailed = OverviewCards::linkButton(tr("Show All"));
    showFailed->setObjectName(QStringLiteral("failuresShowAll"));
    connect(showFailed, &QPushButton::clicked, this, [this] { m_model->showFailedRuns(); });
    m_failures
        = addCard(main, QStringLiteral("failures"), ShownText::ours(tr("Recent failures")), showFailed);
    // addCard() returns the inner box, but hiding must take the title along. The first step up is
    // the box's content widget, the second the card around it. This holds only while SectionCard
    // keeps its content as a direct child. The anomalies card is found in the same way.
    m_failuresCard = m_failures->parentWidget()->parentWidget();
    // Takes up the spare height when the other column is taller, so the cards keep to the top
    // instead of spreading out.
    main->addStretch(1);

    m_anomalies = addCard(side, QStringLiteral("anomalies"), ShownText::ours(tr("Anomalies")));
    m_anomaliesCard = m_anomalies->parentWidget()->parentWidget();
    QVBoxLayout *quick = addCard(side, QStringLiteral("quickActions"), ShownText::ours(tr("Quick actions")));
    OverviewCards::fillQuickActions(quick, *m_model);
    m_feed = addCard(side, QStringLiteral("liveFeed"), ShownText::ours(tr("Live activity")));
    side->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(scroll, 1);

    // The button and the banner's retry ask for the same full load.
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_model->refresh(); });
    connect(m_model, &OverviewModel::loadingChanged, this, [this] {
        m_refresh->setLoading(m_model->loading());
        syncTiles(); // "Loading…" or "Couldn't load" for what no load read
        // Listed runs stay as they are when a load starts or ends. Only an empty list is drawn
        // again here, as no change of runs may follow to do it.
        if (m_model->recentWorkflowRuns().isEmpty())
            syncRuns();
    });
    connect(m_model, &OverviewModel::errorChanged, this, &OverviewView::syncBanner);
    connect(m_model, &OverviewModel::activeRunsChanged, this, &OverviewView::syncActive);
    connect(m_model, &OverviewModel::stoppingChanged, this, &OverviewView::syncActive);
    connect(m_model, &OverviewModel::approvalsChanged, this, &OverviewView::syncActive);
    connect(m_model, &OverviewModel::runsChanged, this, &OverviewView::syncRuns);
    // A load changes both: the runs card, which lists the projects too, is rebuilt once.
    connect(m_model, &OverviewModel::statsChanged, this, [this] {
        syncTiles();
        syncSide();
    });
    // The running counts in the tiles come from the application model, not from the page's model,
    // so its signal has to redraw them too.
    connect(&m_app, &AppModel::activeRunsChanged, this, [this] {
        syncTiles();
        syncActive();
    });
    connect(&m_app.supervisor(), &RunnerSupervisor::phaseChanged, this, &OverviewView::syncTiles);
    connect(&m_app.supervisor(), &RunnerSupervisor::changed, this, &OverviewView::syncTiles);
    connect(&m_app.events(), &EventStream::stateChanged, this, &OverviewView::syncTiles);
    connect(&m_app.events(), &EventStream::eventCountChanged, this, &OverviewView::syncTiles);
    connect(&m_app.events(), &EventStream::recentChanged, this, &OverviewView::scheduleFeed);
    connect(&m_app.auth(), &RunnerAuth::stateChanged, this, &OverviewView::syncSubtitle);

    // Signals report changes only, so without this first pass the page would stay blank until
    // something happened. It comes after the whole layout is built, because the sync methods use
    // the boxes and cards created above.
    syncSubtitle();
    syncTiles();
    syncBanner();
    syncActive();
    syncRuns();
    syncSide();
    syncFeed();
    // Made last, when the labels that tick() goes through have been filled in by syncActive().
    m_timer = std::make_unique<ClockTicker>(m_app.clock(), std::chrono::seconds(1), [this] { tick(); });
}

// Defined here, where ClockTicker is a complete type, as the unique_ptr needs it to be when it
// deletes the ticker.
OverviewView::~OverviewView() = default;

void OverviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Waiting for the show event means that building the page does not yet start the first load or
    // the poll.
    m_model->start();
}

// Returns the box inside the card, not the card: callers keep it to clear and refill the rows
// while the title and the trailing button stay in place. The name becomes the card's object name,
// by which it can be looked up.
QVBoxLayout *OverviewView::addCard(
    QVBoxLayout *column, const QString &name, const ShownText &title, QWidget *trailing)
{
    auto *content = new QWidget;
    auto *box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    auto *card = new SectionCard(title, content, trailing);
    card->setObjectName(name);
    column->addWidget(card);
    return box;
}

void OverviewView::syncSubtitle()
{
    const RunnerAuth::State state = m_app.auth().state();
    // In every state but signed in the subtitle is set to an empty text, which also removes the
    // name left from an earlier sign-in.
    setHeaderText(m_subtitle,
        state.kind == RunnerAuth::State::Kind::SignedIn
            ? OutsideText::sentence(tr("Signed in as %1"), state.value)
            : ShownText());
}

void OverviewView::syncTiles()
{
    OverviewText::TileInputs in;
    in.phase = m_app.supervisor().phase();
    in.ownership = m_app.supervisor().ownership();
    in.port = m_app.supervisor().endpoint().port();
    in.activeWorkflows = m_app.activeWorkflowRuns().size();
    in.activeAppTests = m_app.activeAppTestRuns().size();
    in.activeBetaTests = m_app.activeBetaTestRuns().size();
    using Part = OverviewModel::Part;
    // Separates an empty part from one not read yet: no anomalies after a successful read gives 0,
    // while the same empty list before any read gives nothing, and the tile shows "—".
    const auto size
        = [this](Part part, qsizetype n) { return m_model->hasRead(part) ? std::optional(n) : std::nullopt; };
    if (m_model->hasRead(Part::LastHour))
        in.lastHour = m_model->lastHour();
    in.anomalies = size(Part::Anomalies, m_model->anomalies().size());
    in.appProjects = size(Part::AppProjects, m_model->appProjects().size());
    in.betaProjects = size(Part::Webapps, m_model->betaProjects().size());
    in.loading = m_model->loading();
    in.events = m_app.events().state();
    in.eventCount = m_app.events().eventCount();
    const QList<OverviewText::Tile> tiles = OverviewText::tiles(in);
    // Bounded by both lists, so a difference in length leaves tiles unfilled or entries unshown
    // but never reads past the end.
    for (qsizetype i = 0; i < tiles.size() && i < m_tiles.size(); ++i) {
        const OverviewText::Tile &tile = tiles[i];
        // Copied by value because the lambdas below are handed to the tile, while `tiles` is gone
        // when this method returns. They name a colour and look it up in the theme when called.
        const NamedColor detail = tile.detailColor;
        const NamedColor tint = tile.tint;
        // A tile holds our labels and our figures only.
        m_tiles[i]->setContent(
            { ShownText::ours(tile.title), ShownText::ours(tile.value), ShownText::ours(tile.detail),
                [detail] {
                    return detail == NamedColor::Secondary ? Theme::secondaryLabel() : Theme::color(detail);
                },
                tile.symbol, [tint] { return Theme::color(tint); } });
    }
}

void OverviewView::syncBanner()
{
    const std::optional<ShownText> &error = m_model->error();
    // The text is set before the banner appears, so an old message is not shown first. Without an
    // error the banner is only hidden.
    if (error)
        m_banner->setMessage(*error);
    m_banner->setVisible(error.has_value());
}

void OverviewView::syncActive()
{
    OverviewCards::clear(m_active);
    // The returned entries replace the old ones together with the rows, so tick() works on the
    // labels now in the card and not on those just cleared.
    m_elapsed = OverviewCards::fillActiveJobs(m_active, *m_model, m_app.clock().now());
}

void OverviewView::syncRuns()
{
    // One reading of the clock serves both cards, so a run listed in both is measured to the same
    // moment.
    const QDateTime now = m_app.clock().now();
    OverviewCards::clear(m_recent);
    OverviewCards::fillRecentRuns(m_recent, *m_model, now);
    OverviewCards::clear(m_failures);
    OverviewCards::fillFailures(m_failures, *m_model, now);
    // A card with no failures is hidden whole, title and link included. syncSide() treats the
    // anomalies card likewise.
    m_failuresCard->setVisible(!m_model->recentFailures().isEmpty());
}

void OverviewView::syncSide()
{
    OverviewCards::clear(m_anomalies);
    OverviewCards::fillAnomalies(m_anomalies, *m_model);
    m_anomaliesCard->setVisible(!m_model->anomalies().isEmpty());
}

void OverviewView::scheduleFeed()
{
    // A burst of events redraws the feed once per turn of the event loop.
    if (m_feedScheduled)
        return;
    m_feedScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before the redraw, so an event that arrives during it can schedule another. The
        // timer is tied to this view and does not fire once the view is destroyed.
        m_feedScheduled = false;
        syncFeed();
    });
}

void OverviewView::syncFeed()
{
    OverviewCards::clear(m_feed);
    OverviewCards::fillLiveFeed(m_feed, *m_model);
}

void OverviewView::tick()
{
    const QDateTime now = m_app.clock().now();
    for (const OverviewCards::ElapsedLabel &entry : std::as_const(m_elapsed)) {
        // isVisible() is also false while the page itself is hidden, so no text is laid out then.
        // After the page is shown again, the next tick brings the labels up to date.
        if (entry.label && entry.label->isVisible()) {
            // elapsed() reads nothing but the start, so a blank run carrying that date is enough,
            // and the text follows the same rule as everywhere else it is used.
            WorkflowRun run;
            run.startedAt = entry.startedAt;
            entry.label->setText(OverviewText::elapsed(run, now));
        }
    }
}

} // namespace Pelorin

#include "moc_OverviewView.cpp"
