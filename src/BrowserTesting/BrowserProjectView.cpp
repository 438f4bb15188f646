/*
 * Builds the project page's widgets once, then repaints them from BrowserProjectModel: syncHeader,
 * syncTabs and syncSuites copy its state into them when its signals fire. Clicks go the other way,
 * to a model method or to a sheet whose callbacks lead back to the model. Suite cards are not
 * updated but thrown away and rebuilt, so which scenarios and steps are open is kept in two sets
 * of the view that the cards share by reference. Callbacks that can outlast the model hold it by
 * QPointer and do nothing once it is gone.
 */
#include "BrowserTesting/BrowserProjectView.h"

#include "AppModel/AppModel.h"
#include "BrowserTesting/BrowserSheets.h"
#include "BrowserTesting/BrowserTestingTables.h"
#include "PelorinKit/Fmt.h"
#include "Shared/OutsideText.h"
#include "Shared/TitleCase.h"
#include "TestingKit/TestingCells.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/RowTableView.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// A suite's or a scenario's name on one line: a long one ends in "…" where the card runs out of
// room, whole in its tooltip.
QLabel *nameLabel(const Outside &name, double scale, QFont::Weight weight)
{
    auto *label = new ElidedLabel(name.shown(OutsideText::shownLimit, 1));
    QFont font = label->font();
    // Scaled from the label's own size, so names follow the application's font.
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    label->setFont(font);
    label->setToolTip(name.toolTip());
    return label;
}

// Takes the pointer by value, so the check is made when the reload is asked for, and a model that
// has gone yields a task that ends at once.
QCoro::Task<> projectReload(QPointer<BrowserProjectModel> page)
{
    if (page)
        co_await page->reload();
}

// Hands out a function rather than a colour: Theme is asked at each call, so a widget that asks
// again gets the colour then in force.
std::function<QColor()> projectTint(NamedColor color)
{
    return [color] { return Theme::color(color); };
}

QLabel *projectCaption(const ShownText &text, const QColor &color, bool mono = false)
{
    auto *label = textLabel(text, 0.85, QFont::Normal, color);
    if (mono) {
        QFont font = label->font();
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        label->setFont(font);
    }
    return label;
}

// A caption that names something from outside (a route, a step, a selector, the suite's AI model):
// one line that ends in "…" when short of room instead of widening its card, whole in its tooltip.
QLabel *elidedCaption(
    const ShownText &shown, const ShownText &toolTip, const QColor &color, bool mono = false)
{
    auto *label = new ElidedLabel(shown);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    if (mono) {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
    }
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setToolTip(toolTip);
    return label;
}

// Text of type Outside ends up here, in a one-line elided label, while the overload taking
// ShownText makes a plain label that can be set to wrap. The argument's type alone decides between
// them.
QLabel *projectCaption(const Outside &text, const QColor &color, bool mono = false)
{
    return elidedCaption(text.shown(OutsideText::shownLimit, 1), text.toolTip(), color, mono);
}

// One scenario: priority, name, route, the steps toggle, the description and the numbered steps.
QWidget *projectScenarioRow(const BrowserTestScenario &scenario, QSet<QString> &shownSteps,
    std::function<void()> remove, QWidget *context)
{
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    // The priority comes from outside and may be long, so it is cut before it goes into the badge.
    line->addWidget(
        makeSeverityBadge(Outside(OutsideText::elided(scenario.priority.wire(), OutsideText::unbrokenRun))));
    line->addWidget(nameLabel(scenario.name, 1.0, QFont::Medium));
    line->addWidget(projectCaption(scenario.route, Theme::secondaryLabel(), true));
    line->addStretch(1);
    // Rows are rebuilt with their card, so the open state is read back from the shared set by the
    // scenario's id.
    const bool open = shownSteps.contains(scenario.id.key());
    auto *toggle = new QPushButton(
        open ? QObject::tr("Hide Steps") : QString::number(scenario.steps.size()) + QObject::tr(" Steps"));
    toggle->setFlat(true);
    toggle->setCursor(Qt::PointingHandCursor);
    line->addWidget(toggle);
    layout->addLayout(line);
    if (!scenario.description.isEmpty()) {
        auto *description = projectCaption(scenario.description.wrapped(), Theme::secondaryLabel());
        description->setWordWrap(true);
        layout->addWidget(description);
    }
    // The steps are built even while hidden, so the toggle only has to show or hide them.
    auto *steps = new QWidget;
    auto *stepsLayout = new QVBoxLayout(steps);
    stepsLayout->setContentsMargins(4, 0, 0, 0);
    stepsLayout->setSpacing(2);
    for (qsizetype i = 0; i < scenario.steps.size(); ++i) {
        const BrowserTestStep &step = scenario.steps[i];
        auto *stepLine = new QHBoxLayout;
        stepLine->setSpacing(6);
        // Steps are numbered from 1, while the loop counts from 0.
        stepLine->addWidget(textLabel(
            ShownText::ours(QStringLiteral("%1.").arg(i + 1)), 0.85, QFont::Normal, Theme::tertiaryLabel()));
        stepLine->addWidget(projectCaption(step.action, Theme::secondaryLabel(), true));
        stepLine->addWidget(projectCaption(step.description, Theme::primaryLabel()));
        if (step.selector)
            stepLine->addWidget(projectCaption(*step.selector, Theme::tertiaryLabel(), true));
        stepLine->addStretch(1);
        stepsLayout->addLayout(stepLine);
    }
    steps->setVisible(open);
    layout->addWidget(steps);
    // The set is captured by reference and must outlive the row; the view owns it. The id and the
    // step count are copied, as the scenario belongs to the caller. The card is the connection's
    // context, so the connection ends with it.
    QObject::connect(toggle, &QPushButton::clicked, context,
        [&shownSteps, id = scenario.id.key(), steps, toggle, count = scenario.steps.size()] {
            // Visibility serves as the current state. It would also be false under a hidden
            // parent, but a click can only come from a row on screen.
            const bool show = !steps->isVisible();
            if (show)
                shownSteps.insert(id);
            else
                shownSteps.remove(id);
            steps->setVisible(show);
            toggle->setText(
                show ? QObject::tr("Hide Steps") : QString::number(count) + QObject::tr(" Steps"));
        });
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu can live on the stack because exec returns only after it closes.
    QObject::connect(row, &QWidget::customContextMenuRequested, context, [row, remove](const QPoint &at) {
        QMenu menu;
        QObject::connect(menu.addAction(QObject::tr("Remove from Suite")), &QAction::triggered, row, remove);
        menu.exec(row->mapToGlobal(at));
    });
    return row;
}

} // namespace

// ---- suite card ----

ShownText BrowserSuiteCard::summary(const BrowserTestSuite &suite, const QDateTime &now)
{
    // The update part carries its own separator, so it can be appended directly or left empty.
    // Four scenarios without a model or a date read "4 scenarios"; a model goes between the count
    // and the update.
    const QString count = tr("%1 scenarios").arg(suite.scenarios.size());
    const QString updated
        = suite.updatedAt ? tr(" · updated %1").arg(Fmt::relative(suite.updatedAt, now)) : QString();
    // The model's name comes from outside, so it goes through OutsideText::sentence, with the
    // page's own words marked as Ours.
    if (suite.aiModelUsed)
        return OutsideText::sentence(QStringLiteral("%1 \u00B7 %2%3"), OutsideText::Ours { count },
            *suite.aiModelUsed, OutsideText::Ours { updated });
    return ShownText::ours(QStringLiteral("%1%2").arg(count, updated));
}

// A card is a snapshot of one suite: apart from its open and closed parts it doesn't change, and
// syncSuites makes a new one when the suites do. Both sets are kept by reference and must outlive
// the card.
BrowserSuiteCard::BrowserSuiteCard(const BrowserTestSuite &suite, bool regenerating, Actions actions,
    QSet<QString> &expanded, QSet<QString> &shownSteps, QWidget *parent)
    : QWidget(parent)
{
    auto *frame = new CardFrame(14);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    // Relies on CardFrame having a vertical box layout; another kind of layout there would break
    // this cast.
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *name = nameLabel(suite.name, 1.05, QFont::DemiBold);
    header->addWidget(name);
    // Regression suites are purple and all other types blue, so an unknown type still gets a tag.
    // The type is outside text and is cut to a bounded length.
    header->addWidget(makeTagCapsule(
        OutsideText::elided(Outside(titleCased(suite.suiteType)).row(), OutsideText::unbrokenRun),
        projectTint(suite.suiteType == u"regression" ? NamedColor::Purple : NamedColor::Blue)));
    header->addWidget(makeTagCapsule(
        ShownText::ours(QStringLiteral("v%1").arg(suite.version)), [] { return Theme::secondaryLabel(); }));
    if (!suite.isActive)
        header->addWidget(makeTagCapsule(ShownText::ours(tr("Inactive")), projectTint(NamedColor::Orange)));
    header->addStretch(1);
    if (regenerating)
        header->addWidget(new BusyIndicator(14));
    m_run = new QPushButton(tr("Run"));
    // An inactive suite, or one without scenarios, can't be started from its card.
    m_run->setEnabled(suite.isActive && !suite.scenarios.isEmpty());
    connect(m_run, &QPushButton::clicked, this, actions.run);
    header->addWidget(m_run);
    m_menu = new QPushButton(Icons::get(QStringLiteral("ellipsis.circle")), QString());
    m_menu->setFlat(true);
    m_menu->setCursor(Qt::PointingHandCursor);
    // While the suite is being regenerated, this card offers no second regeneration, activity
    // change or deletion. The Run button is not affected.
    m_menu->setEnabled(!regenerating);
    auto *menu = new QMenu(m_menu);
    connect(menu->addAction(tr("Regenerate with AI")), &QAction::triggered, this, actions.regenerate);
    // The label names the change, so it is the opposite of the present state, as is the value the
    // action sends.
    connect(menu->addAction(suite.isActive ? tr("Deactivate") : tr("Activate")), &QAction::triggered, this,
        actions.toggleActive);
    menu->addSeparator();
    connect(menu->addAction(tr("Delete Suite…")), &QAction::triggered, this, actions.remove);
    m_menu->setMenu(menu);
    header->addWidget(m_menu);
    layout->addLayout(header);

    if (suite.description && !suite.description->isEmpty()) {
        auto *description
            = textLabel(suite.description->wrapped(), 0.95, QFont::Normal, Theme::secondaryLabel());
        description->setWordWrap(true);
        layout->addWidget(description);
    }
    // The summary names the AI model: it ends in "…" when short of room.
    const ShownText summaryText = summary(suite, QDateTime::currentDateTimeUtc());
    // The tooltip is made from the same finished line, so it shows in full what the label may cut.
    layout->addWidget(elidedCaption(summaryText, OutsideText::toolTip(summaryText), Theme::secondaryLabel()));

    const bool open = expanded.contains(suite.id.key());
    auto *disclosure = new QToolButton;
    disclosure->setText(tr("Scenarios"));
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    disclosure->setAutoRaise(true);
    layout->addWidget(disclosure);
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 6, 0, 0);
    listLayout->setSpacing(8);
    for (const BrowserTestScenario &scenario : suite.scenarios) {
        // The scenario is copied into the callback, which runs long after this loop has ended.
        listLayout->addWidget(projectScenarioRow(
            scenario, shownSteps, [remove = actions.removeScenario, scenario] { remove(scenario); }, this));
        // Lines go between rows only: three scenarios get two.
        if (scenario.id != suite.scenarios.last().id)
            listLayout->addWidget(separatorLine());
    }
    list->setVisible(open);
    layout->addWidget(list);
    // Works like the steps toggle, with the suite's id in the other set, so a rebuilt card opens
    // again as it was left.
    connect(disclosure, &QToolButton::clicked, this, [&expanded, id = suite.id.key(), list, disclosure] {
        const bool show = !list->isVisible();
        if (show)
            expanded.insert(id);
        else
            expanded.remove(id);
        list->setVisible(show);
        disclosure->setArrowType(show ? Qt::DownArrow : Qt::RightArrow);
    });
}

// ---- page ----

BrowserProjectView::BrowserProjectView(AppModel &app, QString projectId, NavPath &path, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_path(path)
    , m_model(new BrowserProjectModel(app, std::move(projectId), path, this))
{
    // Must exist before buildRuns gives it to the table. The clock is passed as a function, so
    // running durations are counted from the time of each call.
    m_runRows = new BrowserRunsTable(
        *m_model, [app = &app] { return app->clock().now(); }, this);
    m_content = new QWidget;
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(buildHeader());
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("BrowserTesting/BrowserProjectView.cpp"), [this] { m_model->refresh(); });
    content->addWidget(m_loadError);
    m_tabs = new SegmentedControl;
    // The control doesn't switch the page itself: setTab changes the model, and tabChanged brings
    // syncTabs, which moves the control and the stack together.
    connect(m_tabs, &ChoiceButtons::activated, m_model, &BrowserProjectModel::setTab);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 8, 0, 8);
    tabRow->addStretch(1);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    content->addLayout(tabRow);
    content->addWidget(separatorLine());
    m_tabStack = new QStackedWidget;
    // The order of the pages is the model's tab number: 0 for runs, 1 for suites.
    m_tabStack->addWidget(buildRuns());
    m_tabStack->addWidget(buildSuites());
    content->addWidget(m_tabStack, 1);

    m_detailLoading = new LoadingOverlay(LoadingOverlay::Mode::Detail, [this] { m_model->refresh(); });
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Content and overlay share one grid cell, so they take the same area; syncHeader shows one or
    // the other, depending on whether there is a project.
    grid->addWidget(m_content, 0, 0);
    grid->addWidget(m_detailLoading, 0, 0);
    new ActionErrorAlert(m_model->actionError(), this);

    auto *run = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // The shortcut works only while the focus is in this page, so other pages can use the same
    // keys.
    run->setContext(Qt::WidgetWithChildrenShortcut);
    connect(run, &QShortcut::activated, this, [this] {
        // Goes through the button, so the keys obey the same conditions, such as no run in
        // progress, and do the same work.
        if (m_runButton->isEnabled())
            m_runButton->click();
    });

    for (auto signal : { &BrowserProjectModel::projectChanged, &BrowserProjectModel::runsChanged,
             &BrowserProjectModel::loadStateChanged })
        connect(m_model, signal, this, &BrowserProjectView::syncHeader);
    for (auto signal : { &BrowserProjectModel::runsChanged, &BrowserProjectModel::suitesChanged,
             &BrowserProjectModel::tabChanged, &BrowserProjectModel::loadStateChanged })
        connect(m_model, signal, this, &BrowserProjectView::syncTabs);
    for (auto signal : { &BrowserProjectModel::suitesChanged, &BrowserProjectModel::regeneratingChanged })
        connect(m_model, signal, this, &BrowserProjectView::syncSuites);
    // The model signals only changes, so its first state has to be painted by hand. This comes
    // last because the three methods write to widgets built above.
    syncHeader();
    syncTabs();
    syncSuites();
}

void BrowserProjectView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start();
}

QWidget *BrowserProjectView::buildHeader()
{
    auto *refresh = new RefreshButton;
    connect(refresh, &QToolButton::clicked, m_model, &BrowserProjectModel::refresh);
    m_generate = new QPushButton(Icons::get(QStringLiteral("sparkles")), tr("Generate with AI"));
    m_generate->setToolTip(tr("Write a test suite with AI"));
    connect(m_generate, &QPushButton::clicked, this, &BrowserProjectView::showGenerateSheet);
    m_runButton = new QPushButton(Icons::get(QStringLiteral("play.fill")), tr("Run"));
    connect(m_runButton, &QPushButton::clicked, this, [this] {
        // A run from the header starts with no suite chosen, and the suite remembered from a
        // card's Run button is forgotten.
        m_runSuite.reset();
        showRunSheet(std::nullopt);
    });
    QHBoxLayout *top = pageHeader(
        ShownText::ours(tr("Project")), m_subtitle, { refresh, m_generate, m_runButton }, &m_title);

    // An empty holder: syncHeader fills it with tags once the project is known.
    m_capsules = new QWidget;
    // The folder's path ends in "…" where the row is short of room, whole in its tooltip.
    m_folder = new NameButton;
    m_folder->setObjectName(QStringLiteral("folder"));
    m_folder->setFlat(true);
    m_folder->setCursor(Qt::PointingHandCursor);
    m_folder->setIcon(Icons::get(QStringLiteral("folder")));
    connect(m_folder, &QPushButton::clicked, m_model, &BrowserProjectModel::showFolder);
    auto *edit = new QPushButton(tr("Edit…"));
    connect(edit, &QPushButton::clicked, this, &BrowserProjectView::showEditSheet);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_capsules);
    row->addWidget(m_folder);
    row->addStretch(1);
    row->addWidget(edit);

    auto *tiles = new QWidget;
    auto *grid = new TileGridLayout(140, 12, tiles);
    // The tiles start empty and are filled by position in syncHeader: runs, pass rate, suites,
    // failed runs. Number and order must match there.
    for (int i = 0; i < 4; ++i) {
        auto *tile = new StatTile({});
        m_tiles.append(tile);
        grid->addWidget(tile);
    }
    auto *header = new QWidget;
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addLayout(row);
    layout->addWidget(tiles);
    return header;
}

QWidget *BrowserProjectView::buildRuns()
{
    m_runs = testingTable();
    m_runs->setModel(m_runRows);
    m_runs->setItemDelegate(new TestingCellDelegate(m_runs));
    testingColumns(m_runs, { { 120, 150 }, { 90, 100 }, { 90, 120 }, { 80, 100 }, { 60, 60 }, { 60, 80 } },
        BrowserRunsTable::Test);
    QHeaderView *header = m_runs->horizontalHeader();
    header->setSectionResizeMode(BrowserRunsTable::Passed, QHeaderView::Fixed);
    header->setSortIndicatorShown(true);
    // Set before the connection below, so it doesn't reach setSort; the order in which the rows
    // model starts has to agree with it.
    header->setSortIndicator(BrowserRunsTable::Started, Qt::DescendingOrder);
    connect(
        header, &QHeaderView::sortIndicatorChanged, this, [this, header](int column, Qt::SortOrder order) {
            // A column that can't be sorted by yields no value, and the indicator is put back to
            // Started, descending. That change emits the signal again, and the second pass calls
            // setSort with it, so arrow and rows agree. This ends only because Started itself can
            // be sorted by.
            const auto sort = BrowserRunsTable::sortColumn(column);
            if (sort)
                m_runRows->setSort(*sort, order);
            else
                header->setSortIndicator(BrowserRunsTable::Started, Qt::DescendingOrder);
        });
    RowTables::onRowOpened(m_runs, this, [this](const QModelIndex &index) {
        // There may be no run for the row, so the pointer is tested first. The key is passed on,
        // and openRun turns it into the runner's id.
        if (const BrowserTestRun *run = m_runRows->row(index.row()))
            m_model->openRun(run->id.key());
    });
    connect(m_runs, &QTableView::customContextMenuRequested, this, &BrowserProjectView::runMenu);
    auto *noRuns = new EmptyState(QStringLiteral("play.circle"), ShownText::ours(tr("No Runs Yet")),
        ShownText::ours(tr("Start a smoke test, a visual check or a full regression.")));
    // Opens with the suite last run from a card, if there is one, unlike the header's button.
    noRuns->setAction(ShownText::ours(tr("Run…")), [this] { showRunSheet(m_runSuite); });
    m_noRuns = noRuns;
    return overlaid(m_runs, m_noRuns);
}

QWidget *BrowserProjectView::buildSuites()
{
    auto *list = new QWidget;
    m_cards = new QVBoxLayout(list);
    m_cards->setContentsMargins(16, 16, 16, 16);
    m_cards->setSpacing(12);
    // The stretch keeps the cards at the top. It must stay the last item: syncSuites inserts
    // before it and clears the layout down to this one item.
    m_cards->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    auto *noSuites = new EmptyState(QStringLiteral("sparkles"), ShownText::ours(tr("No AI Suites")),
        ShownText::ours(tr(
            "Let AI scan the app, read the repository or a diff, and write smoke or regression scenarios.")));
    noSuites->setAction(ShownText::ours(tr("Generate with AI…")), [this] { showGenerateSheet(); });
    m_noSuites = noSuites;
    return overlaid(scroll, m_noSuites);
}

void BrowserProjectView::syncHeader()
{
    const std::optional<BrowserTestProject> &project = m_model->project();
    // Without a project the overlay fills the page with the load's progress or failure; with one,
    // the content stays up through later loads.
    m_detailLoading->setState(m_model->loadState(), true);
    m_detailLoading->setVisible(!project);
    m_content->setVisible(project.has_value());
    // Once the project shows, a failed reload keeps it and says so under its header.
    m_loadError->showReload(m_model->loadState(), project.has_value());
    setHeaderText(m_title, m_model->title());
    setHeaderText(m_subtitle, m_model->subtitle());
    const BrowserProjectModel::Figures figures = m_model->figures();
    m_generate->setEnabled(project.has_value());
    // Off during a run, and the tooltip below says why.
    m_runButton->setEnabled(project && !figures.activeRun);
    m_runButton->setToolTip(
        figures.activeRun ? tr("A run is already in progress") : tr("Start a run (Ctrl+Return)"));
    // The rest reads the project's fields, so it can't run without one.
    if (!project)
        return;
    // The old layout has to go first, as Qt doesn't accept a second one on the same widget.
    // Deleting it leaves the tags alive, since they are children of the widget, so they are
    // deleted separately.
    delete m_capsules->layout();
    qDeleteAll(m_capsules->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    auto *capsules = new QHBoxLayout(m_capsules);
    capsules->setContentsMargins(0, 0, 0, 0);
    capsules->setSpacing(8);
    capsules->addWidget(makeTagCapsule(BrowserLabels::mode(project->mode), projectTint(NamedColor::Blue)));
    for (BrowserRunnerKind kind : project->runners())
        capsules->addWidget(
            makeTagCapsule(ShownText::ours(BrowserLabels::of(kind)), [] { return Theme::secondaryLabel(); }));
    m_folder->setVisible(m_model->showsFolder());
    m_folder->setName(project->projectDir.value_or(Outside()).row());

    const QList<BrowserTestRun> &runs = m_model->runs();
    const auto secondary = [] { return Theme::secondaryLabel(); };
    // Our counts, dates and labels. Counts of a list never read are "—", not 0.
    const auto count = [](bool read, qsizetype n) {
        return ShownText::ours(read ? QString::number(n) : QStringLiteral("—"));
    };
    StatTile::Content runsTile { ShownText::ours(tr("Runs")), count(m_model->runsRead(), figures.runs),
        std::nullopt, secondary, {}, {} };
    // Takes the first run as the latest, so it depends on the list having the newest in front,
    // where fetchRun also puts a new run.
    if (!runs.isEmpty())
        runsTile.detail = ShownText::ours(tr("Last ")
            + Fmt::relative(runs.first().startedAt, m_app.clock().now(), PLFormat::RelativeWords::Counted));
    StatTile::Content rate { ShownText::ours(tr("Pass rate")), ShownText::ours(QStringLiteral("—")),
        std::nullopt, secondary, {}, {} };
    // Without finished tests the tile keeps its dash, which also avoids a division by zero. For 47
    // of 50 tests the value is the percentage of 0.94, and the detail turns orange because some
    // didn't pass.
    if (figures.totalTests >= 1) {
        rate.value = ShownText::ours(Fmt::percent(double(figures.passedTests) / double(figures.totalTests)));
        rate.detail = ShownText::ours(tr("%1 of %2 tests").arg(figures.passedTests).arg(figures.totalTests));
        if (figures.passedTests < figures.totalTests)
            rate.detailColor = projectTint(NamedColor::Orange);
    }
    StatTile::Content suites { ShownText::ours(tr("Suites")),
        count(m_model->suitesRead(), m_model->suites().size()), std::nullopt, secondary, {}, {} };
    if (project->lastAiGenerationAt)
        suites.detail = ShownText::ours(
            tr("Generated ") + Fmt::relative(project->lastAiGenerationAt, m_app.clock().now()));
    StatTile::Content failed { ShownText::ours(tr("Failed runs")),
        count(m_model->runsRead(), figures.failedRuns), std::nullopt, projectTint(NamedColor::Red), {}, {} };
    m_tiles[0]->setContent(runsTile);
    m_tiles[1]->setContent(rate);
    m_tiles[2]->setContent(suites);
    m_tiles[3]->setContent(failed);
}

void BrowserProjectView::syncTabs()
{
    // A list never read has no count to show, so its tab shows none.
    const auto tab = [](const QString &title, bool read, qsizetype n) {
        // A read list of 12 runs gives "Runs (12)", an empty one "Runs (0)".
        return read ? title + u" (" + QString::number(n) + u')' : title;
    };
    m_tabs->setOptions({ tab(tr("Runs"), m_model->runsRead(), m_model->runs().size()),
        tab(tr("AI Suites"), m_model->suitesRead(), m_model->suites().size()) });
    m_tabs->setCurrentIndex(m_model->tab() == 0 ? 0 : 1);
    m_tabStack->setCurrentIndex(m_model->tab() == 0 ? 0 : 1);
    // "None" only of a list the newest load read.
    const bool loading = m_model->loadState().kind == LoadState::Kind::Loading;
    // Needs a successful read: an empty list after a failure may only mean that nothing could be
    // fetched, and the banner tells of that.
    m_noRuns->setVisible(
        !loading && m_model->runsRead() && !m_model->runsFailed() && m_model->runs().isEmpty());
    m_runs->setAlternatingRowColors(!m_model->runs().isEmpty());
    m_noSuites->setVisible(
        !loading && m_model->suitesRead() && !m_model->suitesFailed() && m_model->suites().isEmpty());
}

void BrowserProjectView::syncSuites()
{
    // Takes cards from the front until only the stretch is left.
    while (m_cards->count() > 1) {
        QLayoutItem *item = m_cards->takeAt(0);
        // Deleted later, not at once, because a card's own menu can lead here: Regenerate calls
        // the model, which sets its regenerating id before it waits, and that signal rebuilds the
        // cards while the click is still being handled. The layout item belongs to this loop after
        // takeAt, so it can go now.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    QPointer<BrowserProjectModel> page(m_model);
    int at = 0;
    for (const BrowserTestSuite &suite : m_model->suites()) {
        // The fields are filled by position: run, regenerate, change activity, remove, remove a
        // scenario. Each callback has its own copy of the suite or its id, as the model may
        // replace its list while a card is still shown.
        BrowserSuiteCard::Actions actions {
            [this, id = suite.id.key()] {
                // Remembered for the empty state's Run button, which opens the sheet with the same
                // suite.
                m_runSuite = id;
                showRunSheet(id);
            },
            [page, suite] {
                if (page)
                    detach(page->regenerate(suite));
            },
            [page, suite] {
                // Asks for the opposite of what this card shows. The model's list may have changed
                // since, but the click keeps the meaning it had on screen.
                if (page)
                    detach(page->setActive(suite, !suite.isActive));
            },
            [this, suite] { confirmDeleteSuite(suite); },
            [page, suite](const BrowserTestScenario &scenario) {
                if (page)
                    detach(page->removeScenario(scenario, suite));
            },
        };
        // Each card goes in after the one before it and ahead of the stretch, so the cards follow
        // the model's order.
        m_cards->insertWidget(at++,
            new BrowserSuiteCard(
                suite, m_model->regenerating() == suite.id.key(), actions, m_expanded, m_shownSteps));
    }
    syncTabs();
}

QList<BrowserSuiteCard *> BrowserProjectView::cards() const
{
    QList<BrowserSuiteCard *> found;
    // The stretch has no widget, so its cast gives null and it is skipped.
    for (int i = 0; i < m_cards->count(); ++i)
        if (auto *card = qobject_cast<BrowserSuiteCard *>(m_cards->itemAt(i)->widget()))
            found.append(card);
    return found;
}

void BrowserProjectView::runMenu(const QPoint &position)
{
    const QModelIndex index = m_runs->indexAt(position);
    if (!index.isValid())
        return;
    QSet<QString> ids;
    // A right click inside the selection keeps the selected ids; one outside it uses the clicked
    // row alone.
    for (const QModelIndex &row : m_runs->selectionModel()->selectedRows())
        ids.insert(row.data(TestingRoles::Id).toString());
    const QString clicked = index.data(TestingRoles::Id).toString();
    if (!ids.contains(clicked))
        ids = { clicked };
    // Of several ids, runTarget takes the run that comes first in the model's list, whatever the
    // table's sort order. No run is found when the row's run has left the list.
    const BrowserTestRun *found = m_model->runTarget(ids);
    if (!found)
        return;
    // The menu stays open after this method returns, and the pointer leads into a list that an
    // event may replace meanwhile, so the run is copied.
    const BrowserTestRun run = *found;
    QPointer<BrowserProjectModel> page(m_model);
    auto *menu = new QMenu(this);
    // popup returns at once, so the menu can't be a local variable and deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    using Kind = BrowserProjectModel::RunMenuItem::Kind;
    for (const auto &item : BrowserProjectModel::runMenu(run)) {
        connect(menu->addAction(item.label), &QAction::triggered, this, [page, run, kind = item.kind] {
            if (!page)
                return;
            // The last branch takes whatever isn't named above, now only CopyId; a new kind needs
            // a branch of its own or it would copy the id.
            if (kind == Kind::Open)
                page->openRun(run.id.key());
            else if (kind == Kind::Stop)
                detach(page->stop(run));
            else if (kind == Kind::CopyCommand)
                BrowserProjectModel::copy(run.cliCommand.value_or(Outside()).wire());
            else
                BrowserProjectModel::copy(run.id.wire());
        });
    }
    // The position is in the viewport's coordinates, as indexAt above also expects, so it is
    // mapped from the viewport and not from the table, whose header would shift it.
    menu->popup(m_runs->viewport()->mapToGlobal(position));
}

void BrowserProjectView::showRunSheet(std::optional<QString> suiteId)
{
    // The sheet's model is given the project itself, so there must be one.
    if (!m_model->project())
        return;
    QPointer<BrowserProjectModel> page(m_model);
    // The first callback opens the run whose id the sheet reports, the second reads the page
    // again. The model is checked in both, since they are called later.
    BrowserRunSheetModel::Callbacks callbacks {
        [page](const QString &runId) {
            if (page)
                page->openRun(runId);
        },
        [page] {
            if (page)
                page->refresh();
        },
    };
    auto *sheet
        = new BrowserRunSheet(new BrowserRunSheetModel(m_app, *m_model->project(), suiteId, callbacks), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open returns without waiting for the sheet, hence the deletion on close set above.
    sheet->open();
}

void BrowserProjectView::showGenerateSheet()
{
    if (!m_model->project())
        return;
    QPointer<BrowserProjectModel> page(m_model);
    // The result goes to generated, which shows the suites tab and lists the new suite, or reads
    // the list again when none is given.
    auto *form = new BrowserGenerateSheetModel(m_app, *m_model->project(), [page](const auto &suite) {
        if (page)
            page->generated(suite);
    });
    auto *sheet = new BrowserGenerateSheet(form, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void BrowserProjectView::showEditSheet()
{
    if (!m_model->project())
        return;
    QPointer<BrowserProjectModel> page(m_model);
    // The reload is returned as a task, so the sheet can wait for it. The captured pointer is
    // tested inside projectReload, not here.
    auto *form
        = new BrowserProjectSheetModel(m_app, m_model->project(), [page] { return projectReload(page); });
    auto *sheet = new BrowserProjectSheet(form, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void BrowserProjectView::confirmDeleteSuite(const BrowserTestSuite &suite)
{
    // The suite is copied into the answer's callback, because the card that asked may be rebuilt
    // while the question is open. Nothing is sent unless the answer is yes and the model still
    // exists.
    QPointer<BrowserProjectModel> page(m_model);
    askDestructive(this, OutsideText::sentence(tr("Delete suite “%1”?"), suite.name), ShownText(),
        ShownText::ours(tr("Delete")), [page, suite](bool confirmed) {
            if (confirmed && page)
                detach(page->deleteSuite(suite));
        });
}

} // namespace Pelorin
