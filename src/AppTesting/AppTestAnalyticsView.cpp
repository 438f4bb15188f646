/*
 * Builds the analytics page and redraws it from AppTestAnalyticsModel. make() creates the model
 * and the view and ties them together; the constructor lays out the banner, tiles and project
 * picker above a stack of two pages, a prompt and the sections made by buildSections(). Control
 * goes round one way: a click or a choice calls the model, the model signals, and the sync
 * functions read its state afresh and set the widgets from it. Nothing is requested until the page
 * is first shown.
 */
#include "AppTesting/AppTestAnalyticsView.h"

#include "AppModel/AppModel.h"
#include "AppTesting/AppTestCoverageView.h"
#include "AppTesting/AppTestRoute.h"
#include "AppTesting/ScenarioEditor.h"
#include "Charts/StatsCharts.h"
#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"
#include "Shared/NavPath.h"
#include "TestingKit/TestingDisplay.h"
#include "TestingKit/TestingFiles.h"
#include "TestingKit/TestingRules.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/NamePicker.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

using FlakyRows = AppTestFlakinessTableModel;

QLabel *secondaryText(const QString &text)
{
    auto *label = new QLabel(text);
    // Text is drawn as it stands, so a label such as "< 60%" is never taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A rounded square of one colour, the legend's swatch.
class Swatch : public QWidget
{
public:
    explicit Swatch(QColor color)
        : m_color(std::move(color))
    {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without an outline the brush alone makes the shape, so all of the small square is in the
        // one colour.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(rect(), 2, 2);
    }

private:
    QColor m_color;
};

// Gives a function, not a colour: the theme is asked at each call instead of once when the tile is
// set.
std::function<QColor()> tint(NamedColor color)
{
    return [color] { return Theme::color(color); };
}

} // namespace

AppTestAnalyticsView *AppTestAnalyticsView::make(
    AppModel &app, const std::optional<QString> &initialProjectId, NavPath &path)
{
    // Breaks a circle: the view needs the model, the model needs the save function, and that needs
    // the view as its host. The closure shares this still empty pointer, which is filled in once
    // the view exists. Being a QPointer, it turns null when the view is destroyed.
    auto host = std::make_shared<QPointer<QWidget>>();
    AppTestFiles files;
    files.save = [host](const QByteArray &data, const QString &name) {
        return TestingDownload::save(host->data(), data, name);
    };
    auto *model = new AppTestAnalyticsModel(
        { app.supervisor(), app.auth() }, app.clock(), initialProjectId, std::move(files));
    auto *view = new AppTestAnalyticsView(model, path);
    // From here the view owns the model and deletes it with its other children. The view itself is
    // returned without a parent, so its owner is the caller.
    model->setParent(view);
    *host = view;
    return view;
}

namespace {

// One wording for all three parts, shown where partUnread() holds.
QString couldNotLoad()
{
    return QObject::tr("Couldn't load.");
}

} // namespace

// `path` is kept by reference, here and in the back handler, so it has to outlive the view.
AppTestAnalyticsView::AppTestAnalyticsView(AppTestAnalyticsModel *model, NavPath &path, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_rows(new AppTestFlakinessTableModel(*model, this))
    , m_path(path)
    , m_refresh(new RefreshButton)
    , m_banner(new ErrorBanner(QStringLiteral("AppTesting/AppTestAnalyticsView.cpp")))
    , m_picker(new QComboBox)
    , m_openRuns(new QPushButton(tr("Open Runs")))
    , m_body(new QStackedWidget)
{
    m_refresh->setLive(false);
    connect(m_refresh, &RefreshButton::clicked, m_model, &AppTestAnalyticsModel::refresh);
    auto *exportButton = new QToolButton;
    exportButton->setText(tr("Export CSV"));
    exportButton->setIcon(Icons::get(QStringLiteral("square.and.arrow.up")));
    exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportButton->setAutoRaise(true);
    exportButton->setCursor(Qt::PointingHandCursor);
    exportButton->setToolTip(tr("Export the last 1,000 runs across all projects"));
    // No one awaits the export. It reports through the model's toast and, on failure, through
    // errorChanged().
    connect(exportButton, &QToolButton::clicked, this, [this] { detach(m_model->exportCSV()); });
    auto *frame = new PageFrame(ShownText::ours(tr("App Testing Analytics")), { m_refresh, exportButton });
    frame->setBackVisible(true);
    connect(frame, &PageFrame::backRequested, this, [&path] { path.pop(); });

    QVBoxLayout *column;
    // Sets `column`, the layout the rest of the page is added to; it has no value before this
    // call.
    QScrollArea *scroll = scrollingColumn(column, 16);
    // In a wide window the content stops growing at 1200 and sits in the middle, which the
    // alignment below sees to.
    scroll->widget()->setMaximumWidth(1200);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_banner->setRetry([this] { m_model->retry(); });
    // The constructor does not sync the banner as it does the rest, so it starts hidden and the
    // first errorChanged() brings it up.
    m_banner->hide();
    column->addWidget(m_banner);

    auto *tileBox = new QWidget;
    auto *grid = new TileGridLayout(170, 12, tileBox);
    // The order is fixed: syncTiles() reaches the tiles by position, 0 to 3, and sets the same
    // titles and symbols again.
    const std::pair<ShownText, QString> tiles[]
        = { { ShownText::ours(tr("Projects")), QStringLiteral("folder") },
              { ShownText::ours(tr("Pass rate (7 days)")), QStringLiteral("checkmark.seal") },
              { ShownText::ours(tr("Runs today")), QStringLiteral("calendar") },
              { ShownText::ours(tr("Most failing scenario")), QStringLiteral("exclamationmark.triangle") } };
    for (const auto &[title, symbol] : tiles) {
        auto *tile = new StatTile(
            { title, ShownText::ours(QStringLiteral("\u2014")), std::nullopt, {}, symbol, {} });
        m_tiles.append(tile);
        grid->addWidget(tile);
    }
    column->addWidget(tileBox);
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setForegroundRole(QPalette::Mid);
    column->addWidget(rule);

    auto *projectRow = new QHBoxLayout;
    auto *projectLabel = new QLabel(tr("Project"));
    projectRow->addWidget(projectLabel);
    fitNamePicker(m_picker, 32);
    m_picker->setMaximumWidth(360);
    m_picker->setMinimumWidth(200);
    m_picker->setAccessibleName(tr("Project"));
    projectRow->addWidget(m_picker, 1);
    projectRow->addStretch(1);
    projectRow->addWidget(m_openRuns);
    // `activated` comes only from the user's choice, not from setCurrentIndex(), so syncPicker()
    // can't set off a load by restoring the selection.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        // The first item, "Choose a project", carries no data, and its null value clears the
        // selection.
        const QVariant id = m_picker->itemData(index);
        m_model->setProjectId(id.isNull() ? std::nullopt : std::optional(id.toString()));
    });
    connect(m_openRuns, &QPushButton::clicked, this, [this] {
        // The project is looked up at the click, so the route is made from the list as it is now,
        // and nothing opens if the selection has gone.
        if (const auto project = m_model->selectedProject())
            m_path.push(AppTestRoute::projectRuns(*project).toVariant());
    });
    column->addLayout(projectRow);

    QWidget *empty
        = unavailableView(QStringLiteral("chart.xyaxis.line"), ShownText::ours(tr("Choose a project")),
            ShownText::ours(tr("Trends, flakiness and coverage are per project.")));
    empty->setMinimumHeight(240);
    // The order gives the page numbers that syncSections() and showsSections() use: 0 for the
    // prompt, 1 for the sections.
    m_body->addWidget(empty);
    m_body->addWidget(buildSections());
    column->addWidget(m_body);
    column->addStretch(1);

    frame->setBody(scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    new TestingToast(m_model->toast(), this);

    // m_rows connected itself to changed() in its own constructor, before this. Qt calls slots in
    // the order they were connected, so the table has its new rows by the time syncSections()
    // counts them. Creating m_rows later would size the table by the old count.
    connect(m_model, &AppTestAnalyticsModel::changed, this, [this] {
        syncTiles();
        syncPicker();
        syncSections();
    });
    // The sections are synced here too, because the trend's text depends on whether a load is
    // running.
    connect(m_model, &AppTestAnalyticsModel::loadStateChanged, this, [this] {
        m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
        syncSections();
    });
    connect(m_model, &AppTestAnalyticsModel::coverageChanged, this, &AppTestAnalyticsView::syncCoverage);
    connect(m_model, &AppTestAnalyticsModel::errorChanged, this, [this] {
        m_banner->setVisible(m_model->error().has_value());
        m_banner->setMessage(m_model->error().value_or(ShownText()));
    });
    // The model has signalled nothing yet, so the first state is drawn by hand. This has to come
    // after buildSections(), which creates the widgets the sync functions fill.
    syncTiles();
    syncPicker();
    syncSections();
    syncCoverage();
}

void AppTestAnalyticsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading hangs on the showing, so a page that is built but never shown asks nothing of the
    // runner.
    m_model->start();
}

QWidget *AppTestAnalyticsView::legend(const QColor &color, const QString &label)
{
    auto *entry = new QWidget;
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new Swatch(color), 0, Qt::AlignVCenter);
    QLabel *text = secondaryText(label);
    // secondaryText() turns wrapping on; a legend entry has to stay on one line beside its swatch.
    text->setWordWrap(false);
    QFont caption = text->font();
    // A 10 point font becomes 8.5.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    text->setFont(caption);
    row->addWidget(text);
    return entry;
}

QWidget *AppTestAnalyticsView::buildSections()
{
    auto *sections = new QWidget;
    auto *column = new QVBoxLayout(sections);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Each of the three stacks below has its text on page 0 and its content on page 1, and
    // syncSections() switches them by those numbers.
    m_trend = new QStackedWidget;
    m_trendText = secondaryText(QString());
    m_trendText->setFixedHeight(60);
    m_chart = new StatsChart;
    m_chart->setFixedHeight(200);
    m_trend->addWidget(m_trendText);
    m_trend->addWidget(m_chart);
    column->addWidget(new SectionCard(ShownText::ours(tr("Pass rate by run")), m_trend));

    m_activity = new QStackedWidget;
    m_activityNone = new EmptyLine(ShownText::ours(tr("No runs yet.")));
    m_activity->addWidget(m_activityNone);
    m_heatmapBox = new QWidget;
    auto *heatmapColumn = new QVBoxLayout(m_heatmapBox);
    heatmapColumn->setContentsMargins(0, 0, 0, 0);
    // With both scroll bars off, this area is there to let the grid keep its own width: in a
    // narrow window the grid is cut off instead of forcing the page wider. As the area does not
    // resize its widget, syncSections() has to call adjustSize() after new days.
    auto *heatmapScroll = new QScrollArea;
    heatmapScroll->setFrameShape(QFrame::NoFrame);
    heatmapScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    heatmapScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    heatmapScroll->setWidgetResizable(false);
    heatmapScroll->viewport()->setAutoFillBackground(false); // the card shows through
    auto *heatmap = new TestingHeatmap({}, 26, [](const TestingHeatmapDay &day) {
        return counted(day.count, u"run", u"runs") + u", " + Fmt::percent(day.value) + u" passed";
    });
    // syncSections() finds the grid by this name, so the two have to be changed together.
    heatmap->setObjectName(QStringLiteral("heatmap"));
    heatmapScroll->setWidget(heatmap);
    heatmapScroll->setFixedHeight(heatmap->sizeHint().height() + 2);
    heatmapColumn->addWidget(heatmapScroll);
    auto *legendRow = new QHBoxLayout;
    legendRow->setSpacing(12);
    // The bounds in these three texts agree with pointColor(), but are written out by hand. A
    // change there has to be repeated here.
    legendRow->addWidget(legend(Theme::color(NamedColor::Green), QStringLiteral("\u2265 90% passed")));
    legendRow->addWidget(legend(Theme::color(NamedColor::Orange), QStringLiteral("60\u201390%")));
    legendRow->addWidget(legend(Theme::color(NamedColor::Red), QStringLiteral("< 60%")));
    legendRow->addStretch(1);
    heatmapColumn->addLayout(legendRow);
    m_activity->addWidget(m_heatmapBox);
    column->addWidget(new SectionCard(ShownText::ours(tr("Activity (26 weeks)")), m_activity));

    m_flaky = new QStackedWidget;
    m_flakyNone = new EmptyLine(ShownText::ours(
        tr("No flaky scenarios detected. Scores appear after a few runs of the same scenario.")));
    m_flaky->addWidget(m_flakyNone);
    m_table = new QTableView;
    m_table->setModel(m_rows);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(26);
    // The table sorts at once by whatever the header's indicator shows. Setting the indicator to
    // Score descending afterwards brings the model to the order FlakySort starts with; the other
    // way round would rely on the header's state at this moment.
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSortIndicator(FlakyRows::ScoreColumn, Qt::DescendingOrder);
    // A table does not take ownership of a column's delegate, so m_table is made its parent.
    m_table->setItemDelegateForColumn(
        FlakyRows::ScoreColumn, new TestingGaugeDelegate(FlakyRows::GaugeRole, FlakyRows::TintRole, m_table));
    QHeaderView *header = m_table->horizontalHeader();
    // Scenario takes the width the four fixed columns leave.
    header->setSectionResizeMode(FlakyRows::ScenarioColumn, QHeaderView::Stretch);
    header->resizeSection(FlakyRows::ScoreColumn, 130);
    header->resizeSection(FlakyRows::RunsColumn, 50);
    header->resizeSection(FlakyRows::PassFailColumn, 80);
    header->resizeSection(FlakyRows::FlipsColumn, 50);
    // With sorting enabled the table passes the change on to m_rows as well. The second call does
    // no harm, because setFlakySort() ignores a sort already in effect. What this handler adds is
    // the case of a column without a key.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
        if (!FlakyRows::sortKey(section)) {
            // This column does not sort: back to the sort in effect.
            const auto sort = m_model->flakySort();
            // The reverse of sortKey(), so a new sortable column needs an entry in both.
            const int shown = sort.column == AppTestAnalyticsModel::FlakyColumn::Scenario
                ? FlakyRows::ScenarioColumn
                : sort.column == AppTestAnalyticsModel::FlakyColumn::Score ? FlakyRows::ScoreColumn
                : sort.column == AppTestAnalyticsModel::FlakyColumn::Runs  ? FlakyRows::RunsColumn
                                                                           : FlakyRows::FlipsColumn;
            // Without the block, moving the indicator would signal again and run this handler a
            // second time. Sorted by Runs, a click on Pass / Fail thus only puts the arrow back on
            // Runs, and no row moves.
            const QSignalBlocker block(m_table->horizontalHeader());
            m_table->horizontalHeader()->setSortIndicator(shown, sort.order);
            return;
        }
        m_rows->sort(section, order);
    });
    m_flaky->addWidget(m_table);
    column->addWidget(new SectionCard(ShownText::ours(tr("Flakiness")), m_flaky));

    m_coverage = new AppTestCoverageView;
    m_analyze = new QPushButton(tr("Analyze"));
    // The only place where coverage is asked for; choosing or refreshing a project just drops it.
    connect(m_analyze, &QPushButton::clicked, this, [this] { detach(m_model->loadCoverage()); });
    column->addWidget(new SectionCard(ShownText::ours(tr("Route coverage")), m_coverage, m_analyze));
    return sections;
}

bool AppTestAnalyticsView::showsSections() const
{
    return m_body->currentIndex() == 1;
}

QStringList AppTestAnalyticsView::tileTexts() const
{
    QStringList texts;
    for (StatTile *tile : m_tiles) {
        for (QLabel *label : tile->findChildren<QLabel *>()) {
            // isVisibleTo() asks whether the label would show if the tile did, so the texts can be
            // read while the page itself is not on screen.
            if (label->isVisibleTo(tile) && !label->text().isEmpty())
                texts.append(label->text());
        }
    }
    return texts;
}

void AppTestAnalyticsView::syncTiles()
{
    const AppTestSummary &summary = m_model->summary();
    // A number the summary lacks shows as a dash, so it can't be mistaken for a count of 0.
    const auto integer = [](const std::optional<qint64> &number) {
        return ShownText::ours(number ? QString::number(*number) : QStringLiteral("\u2014"));
    };
    // The summary sends a percentage, while the formatting and the grade are given fractions as
    // elsewhere on the page: 87.5 becomes 0.875. A missing rate stays missing.
    const std::optional<double> rate
        = summary.overallPassRate.transform([](double percent) { return percent / 100; });
    m_tiles[0]->setContent({ ShownText::ours(tr("Projects")), integer(summary.totalProjects), std::nullopt,
        {}, QStringLiteral("folder"), {} });
    m_tiles[1]->setContent({ ShownText::ours(tr("Pass rate (7 days)")), ShownText::ours(Fmt::percent(rate)),
        ShownText::ours(tr("Grade %1").arg(TestingGrade::letter(rate))), {}, QStringLiteral("checkmark.seal"),
        {} });
    m_tiles[2]->setContent({ ShownText::ours(tr("Runs today")), integer(summary.runsToday), std::nullopt, {},
        QStringLiteral("calendar"), {} });
    // "None" only of a summary that was read. The name is isolated: alone in its label, its direction
    // controls would still set the direction of what follows it.
    m_tiles[3]->setContent({ ShownText::ours(tr("Most failing scenario")),
        summary.topFailingScenario
            ? OutsideText::isolated(summary.topFailingScenario->shown())
            : ShownText::ours(m_model->summaryRead() ? tr("None") : QStringLiteral("\u2014")),
        std::nullopt, {}, QStringLiteral("exclamationmark.triangle"), tint(NamedColor::Orange) });
}

void AppTestAnalyticsView::syncPicker()
{
    // The list is built anew at each change. Clearing and filling it moves the current item about,
    // and those passing states should not be signalled.
    const QSignalBlocker block(m_picker);
    m_picker->clear();
    m_picker->addItem(tr("Choose a project"));
    for (const AppTestProject &project : m_model->projects()) {
        // The item carries the project's id as its data, which is what the `activated` handler and
        // findData() go by; names need not be unique.
        if (!project.archived)
            m_picker->addItem(project.name.shown(OutsideText::shownLimit, 1), project.id.wire());
    }
    // With no selection item 0, the prompt, is current. For an id without an item findData()
    // returns -1, which leaves the box blank.
    const std::optional<QString> &id = m_model->projectId();
    // An archived selection has no item: the picker shows no choice then.
    m_picker->setCurrentIndex(id ? m_picker->findData(*id) : 0);
    m_openRuns->setVisible(m_model->selectedProject().has_value());
}

void AppTestAnalyticsView::syncSections()
{
    m_body->setCurrentIndex(m_model->projectId() ? 1 : 0);
    const QList<TrendPoint> &trend = m_model->trend();
    // A line needs two points; with one or none the text page shows instead.
    if (trend.size() >= 2) {
        StatsChart::DaySeries series { tr("Pass rate"), Theme::accent(), {} };
        for (const TrendPoint &point : trend) {
            series.points.append({ point.date, point.rate });
            series.pointColors.append(Theme::color(AppTestAnalyticsModel::pointColor(point.rate)));
        }
        QList<StatsChart::Tick> ticks;
        // Uneven on purpose of the scale's meaning: 0.9 is the rate from which pointColor() gives
        // green.
        for (double mark : { 0.0, 0.5, 0.9, 1.0 })
            ticks.append({ mark, Fmt::percent(mark) });
        // The points are in the reply's order, which need not be by date, so the earliest and
        // latest are searched for instead of taking the ends of the list.
        QDateTime from = trend.first().date;
        QDateTime to = trend.first().date;
        for (const TrendPoint &point : trend) {
            from = std::min(from, point.date);
            to = std::max(to, point.date);
        }
        // A margin either side, so the first and last points are not cut by the plot's edge.
        const qint64 margin = std::max<qint64>(from.secsTo(to) / 25, 3600);
        // The margin is a 25th of the span but at least an hour. Runs spread over 50 hours get 2
        // hours on each side; below 25 hours the minimum applies, so two runs in the same second
        // still give a plot two hours wide and not one of no width.
        m_chart->setDayLine(
            series, { from.addSecs(-margin), to.addSecs(margin), false }, tr("Pass rate"), 1.0, ticks);
        m_trend->setCurrentIndex(1);
    } else {
        using Part = AppTestAnalyticsModel::Part;
        // The failed case is asked first, so during a refresh "Couldn't load." stays until the new
        // replies are in, rather than changing to the loading text.
        m_trendText->setText(m_model->partUnread(Part::Trend) ? couldNotLoad()
                : m_model->loadState().kind == LoadState::Kind::Loading
                ? tr("Loading\u2026")
                : tr("Needs at least two completed runs."));
        m_trend->setCurrentIndex(0);
    }
    auto *heatmap = m_heatmapBox->findChild<TestingHeatmap *>(QStringLiteral("heatmap"));
    heatmap->setDays(m_model->heatmap());
    heatmap->adjustSize();
    // A part that couldn't load says so where it would say there is none.
    m_activityNone->setText(
        m_model->partUnread(AppTestAnalyticsModel::Part::Activity) ? couldNotLoad() : tr("No runs yet."));
    m_activity->setCurrentIndex(m_model->heatmap().isEmpty() ? 0 : 1);
    const int rows = m_rows->rowCount();
    // Grows with the rows up to ten, then the table scrolls inside itself: 3 rows give 26 * 3 + 34
    // = 112, and 10 or more give 294. The 26 is the row height set in buildSections() and has to
    // stay equal to it.
    m_table->setFixedHeight(26 * std::min(rows, 10) + 34);
    m_flakyNone->setText(m_model->partUnread(AppTestAnalyticsModel::Part::Flakiness)
            ? couldNotLoad()
            : tr("No flaky scenarios detected. Scores appear after a few runs of the same scenario."));
    m_flaky->setCurrentIndex(rows == 0 ? 0 : 1);
}

void AppTestAnalyticsView::syncCoverage()
{
    m_coverage->setCoverage(m_model->coverage(), m_model->coverageState());
    // Goes back to "Analyze" when loadProject() drops the coverage. The button is off while a
    // fetch runs, so a second click can't start another.
    m_analyze->setText(m_model->coverage() ? tr("Re-analyze") : tr("Analyze"));
    m_analyze->setEnabled(m_model->coverageState().kind != LoadState::Kind::Loading);
}

} // namespace Pelorin
