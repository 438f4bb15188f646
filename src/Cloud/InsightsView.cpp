/*
 * Shows the insights held by the model's store and passes the user's actions back to the model.
 * Changes of range, error or loading state run the light sync, while new data runs rebuild, which
 * discards the cards and makes fresh ones. The card builders leave pointers to the widgets that
 * later updates need, and rebuild clears these before it calls the builders again. The users sheet
 * takes the same round trip: a click changes the model, and the model's signal opens, replaces or
 * closes the dialog.
 */
#include "Cloud/InsightsView.h"

#include "AppModel/AppModel.h"
#include "AppModel/ErrorRoute.h"
#include "Charts/AutoRefreshAdapter.h"
#include "Charts/DashboardComponents.h"
#include "Charts/OverviewSeries.h"
#include "Charts/TimeChart.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/ErrorDetailView.h"
#include "Cloud/UsersListView.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CloudSession.h"
#include "PelorinKit/PLFormat.h"
#include "PelorinKit/UnitEconomicsTiles.h"
#include "Shared/OutsideText.h"
#include "Widgets/Cards.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/TableHeight.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

constexpr std::chrono::seconds insightsAutoRefresh { 60 };

// Names from outside in a list of ours: each one's direction ends with it.
QString insightsNames(const QList<Outside> &names)
{
    // A single name needs no separator and goes straight to its row form. An empty list passes
    // through the loop untouched and joins to an empty text.
    if (names.size() == 1)
        return names.first().row();
    QStringList isolated;
    for (const Outside &name : names)
        isolated.append(OutsideText::sentence(QStringLiteral("%1"), name));
    return OutsideText::rowText(isolated.join(QStringLiteral(", ")));
}

// The first column gives two lines only when both name and email are present, otherwise the
// display name alone; spendersCard sets its row height with the two lines in mind. The apps column
// repeats its text as a tooltip, so that names cut by a narrow column can still be read.
QList<CloudColumn<TopSpender>> insightsSpenderColumns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        { .title = QStringLiteral("Person"),
            .text =
                [](const TopSpender &s) {
                    // A cell's lines are one paragraph to the layout: each line's direction ends with it.
                    return s.name && s.email
                        ? OutsideText::sentence(QStringLiteral("%1\n%2"), s.displayName(), *s.email)
                        : s.displayName().row();
                },
            .width = 0 },
        { .title = QStringLiteral("Apps"),
            .text = [](const TopSpender &s) { return insightsNames(s.apps); },
            .toolTip = [](const TopSpender &s) { return insightsNames(s.apps); },
            .color = [](const TopSpender &) { return std::optional(NamedColor::Secondary); },
            .width = 0 },
        { .title = QStringLiteral("Orders"),
            .text = [](const TopSpender &s) { return InsightsText::orders(s.orders); },
            .alignment = right,
            .monospacedDigits = true,
            .width = 60 },
        { .title = QStringLiteral("Spend"),
            .text = [](const TopSpender &s) { return InsightsText::usd(s.spend); },
            .alignment = right,
            .monospacedDigits = true,
            .width = 90 },
        { .title = QStringLiteral("Last seen"),
            .text = [](const TopSpender &s) { return PLFormat::relative(s.lastSeenAt); },
            .color = [](const TopSpender &) { return std::optional(NamedColor::Secondary); },
            .width = 110 },
    };
}

QUrl insightsWebUrl()
{
    QUrl url = CloudClient::productionBaseURL();
    QString path = url.path();
    // Without this a base path ending in a slash would give a double one: "/" becomes "/insights"
    // and "/a/" becomes "/a/insights".
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/insights"));
    return url;
}

// Hands back two things: the widget as the result and its layout through the reference, so callers
// pass in a null pointer and fill the layout afterwards. The widget has no parent yet and gets one
// when the caller adds it to a layout or card.
QWidget *insightsColumn(QVBoxLayout *&layout, int spacing = 16)
{
    auto *box = new QWidget;
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return box;
}

} // namespace

// The model is made first, as a child of the page, because the controls, the page stack and the
// refresh timer built below all take callbacks or references into it. The signal connections come
// near the end, when the widgets that sync touches exist.
InsightsView::InsightsView(AppModel &app, CloudPageFactories factories, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_factories(std::move(factories))
    , m_model(new InsightsModel(app, this))
{
    m_model->reload().follow(this);
    InsightsStore &store = m_model->store();
    // The picker knows only positions, which count through allCases just as rangeOptions does. A
    // position outside the list falls back to Month.
    m_range = cloudRangeControl(InsightsText::rangeOptions(), [model = m_model](int index) {
        model->store().setRange(allCases<InsightRange>().value(index, InsightRange::Month));
    });
    m_refresh = new RefreshButton;
    m_refresh->setLive(true);
    connect(m_refresh, &QToolButton::clicked, m_model, [this] { m_model->reload().refresh(); });
    QToolButton *browser = cloudToolButton(tr("Open in Browser"), QStringLiteral("safari"));
    connect(browser, &QToolButton::clicked, this, [this] { m_app.openInBrowser(insightsWebUrl()); });
    m_frame = new PageFrame(ShownText::ours(tr("Users & revenue")), { m_range, m_refresh, browser });

    m_body = cloudPageBody(ShownText::ours(tr("Couldn't load insights")),
        QStringLiteral("Cloud/InsightsView.cpp"), [model = m_model] { model->reload().refresh(); });
    m_frame->setBody(m_body.states);

    m_stack
        = new NavStack(m_model->path(), m_frame, [this](const QVariant &route) { return pageFor(route); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    // The first callback reports whether a load is under way and the second starts one. It is the
    // same refresh that the button and the body's retry action run.
    installAutoRefresh(
        m_frame, insightsAutoRefresh, [store = &store] { return store->isLoading(); },
        [model = m_model] { model->reload().refresh(); });

    // These three leave the cards alone, so starting a refresh or failing one does not cost the
    // user a table selection or the focus of the filter field.
    for (auto changed : std::initializer_list<void (InsightsStore::*)()> {
             &InsightsStore::rangeChanged, &InsightsStore::errorChanged, &InsightsStore::isLoadingChanged })
        connect(&store, changed, this, &InsightsView::sync);
    connect(&store, &InsightsStore::dataChanged, this, &InsightsView::rebuild);
    // When the shown rows change without new data, as when filtering, the height and the hint are
    // adjusted in place. Rebuilding here would destroy the field the user is typing in.
    connect(&m_model->apps(), &QAbstractItemModel::modelReset, this, &InsightsView::syncAppsTable);
    connect(m_model, &InsightsModel::usersSheetChanged, this, &InsightsView::syncUsersSheet);
    // Signals report changes alone, so the starting state has to be put on the controls once by
    // hand.
    sync();
}

QWidget *InsightsView::pageFor(const QVariant &route)
{
    return cloudAnalyticsPage(route, m_model->path(), m_app, m_factories);
}

// Copies the store's range, loading flag and error to the frame around the cards. It creates and
// deletes nothing, which makes it cheap to run on each of these signals and again at the end of
// rebuild.
void InsightsView::sync()
{
    const InsightsStore &store = m_model->store();
    m_frame->setSubtitle(InsightsText::subtitle(store.range()));
    // The reverse of the picker's callback: the range is looked up in allCases to find its
    // position, so the control also follows a range set elsewhere.
    m_range->setCurrentIndex(int(allCases<InsightRange>().indexOf(store.range())));
    m_refresh->setLoading(store.isLoading());
    // Whether there is data and whether there is an error are passed separately, since a failed
    // refresh over existing figures is a different case from a first load that failed.
    m_body.show(store.insights().has_value(), store.error());
}

// Replaces the whole set of cards with one made from the store's present insights. With no
// insights the old cards still go and the widget pointers stay null, which is why the other
// methods test them before use.
void InsightsView::rebuild()
{
    for (QWidget *row : std::as_const(m_rows)) {
        m_body.column->removeWidget(row);
        // Deletion waits for the event loop, so a rebuild set off from a handler inside one of
        // these cards does not destroy the widget under that handler.
        row->deleteLater();
    }
    m_rows.clear();
    // These are plain pointers into the cards just discarded and would dangle once those are
    // deleted. appsCard and spendersCard set them again only in the cases where they make the
    // widget.
    m_appsTable = m_spenders = nullptr;
    m_filter = nullptr;
    m_appsHint = nullptr;
    const auto &insights = m_model->store().insights();
    if (insights) {
        // The getting-started card is added on top of the usual cards and does not replace them.
        if (m_model->store().isEmpty())
            m_rows.append(
                new SectionCard(ShownText::ours(tr("Start tracking users and spend")), gettingStarted()));
        m_rows.append(cloudTiles(InsightsText::kpis(insights->totals)));
        m_rows.append(engagement(*insights));
        // economics dereferences this optional without a test of its own, so the check here is its
        // precondition.
        if (insights->economics)
            m_rows.append(economics(*insights));
        m_rows.append(charts(*insights));
        m_rows.append(appsCard(*insights));
        m_rows.append(spendersCard(*insights));
        // Positions start at 1, which leaves the item at place 0 of the body's column above the
        // cards: four cards take places 1 to 4.
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_body.column->insertWidget(int(i) + 1, m_rows.at(i));
        // The new table has no height and its hint no text yet. A model reset that came before the
        // table was made could not have reached it, so the call is needed here and not just on the
        // signal.
        syncAppsTable();
    }
    // Runs without insights too, so that the body can change to its state for having no data.
    sync();
}

// Lays out the pairs prepared by InsightsText::engagement, each as one widget, so that the flow
// breaks between figures and never between a label and its value.
QWidget *InsightsView::engagement(const Insights &insights)
{
    auto *panel = new CardFrame(14);
    panel->setObjectName(QStringLiteral("engagement"));
    // Short of room (beside the agent) the figures go on to another row instead of widening the page.
    auto *figures = new QWidget;
    auto *flow = new FlowLayout(figures, Flow::Style { .spacing = 12 });
    for (const InsightsText::Figure &figure : InsightsText::engagement(insights)) {
        auto *item = new QWidget;
        auto *pair = new QHBoxLayout(item);
        // The right margin adds to the flow's spacing of 12, putting 24 between one figure and the
        // next but 6 between a label and its value.
        pair->setContentsMargins(0, 0, 12, 0);
        pair->setSpacing(6);
        // A provider's or an app's long name is cut, whole in the tooltip, rather than widen the page.
        QLabel *label = cloudCaption(OutsideText::elided(figure.label, 48));
        label->setWordWrap(false);
        // The texts differ only when the label was shortened, so a label shown whole gets no
        // tooltip that merely repeats it.
        if (label->text() != figure.label)
            label->setToolTip(OutsideText::toolTip(figure.label));
        pair->addWidget(label, 0, Qt::AlignBaseline);
        QLabel *value = textLabel(figure.value, 12.0 / 13.0, QFont::DemiBold);
        // Named after the full label, not the shortened one, so a value can be found by its
        // figure, such as "DAU".
        value->setObjectName(figure.label.text());
        pair->addWidget(value, 0, Qt::AlignBaseline);
        flow->addWidget(item);
    }
    // The cast is unchecked: CardFrame has to keep a box layout for this to hold.
    static_cast<QBoxLayout *>(panel->layout())->addWidget(figures);
    return panel;
}

// Needs insights.economics to be set. The tiles are converted to the page's own Tile type so that
// cloudTiles draws them like the headline ones, with the hint in the neutral colour where a growth
// line would stand.
QWidget *InsightsView::economics(const Insights &insights)
{
    QVBoxLayout *layout = nullptr;
    QWidget *box = insightsColumn(layout, 8);
    QList<InsightsText::Tile> tiles;
    // The days come from the range of the loaded insights, not the picker's, so the hints still
    // fit the figures while another range is loading. Passing usd in gives the amounts the same
    // rule on cents as the other tiles.
    for (const UnitEconomicsTile &tile :
        Pelorin::tiles(*insights.economics, days(insights.range), InsightsText::usd))
        tiles.append({ tile.title, tile.value, { tile.hint, NamedColor::Secondary }, tile.systemImage });
    layout->addWidget(cloudTiles(tiles));
    // A line each: the reasons are the server's, each in its own sentence of ours.
    const QList<ShownText> notes = missingNotes(*insights.economics);
    // The heading and its lines appear together or not at all, so a complete set of figures leaves
    // no empty block.
    if (!notes.isEmpty()) {
        QVBoxLayout *lines = nullptr;
        QWidget *missing = insightsColumn(lines, 0);
        lines->addWidget(cloudCaption(ShownText::ours(tr("Not calculated yet"))));
        for (const ShownText &note : notes)
            lines->addWidget(cloudCaption(note));
        layout->addWidget(missing);
    }
    return box;
}

// Prepares the inputs of three charts over the same dates and bucket width, then places the two
// user charts in one row and revenue below. The inputs are complete before any card is made, as
// each is moved into its chart.
QWidget *InsightsView::charts(const Insights &insights)
{
    const QList<QDateTime> dates = insights.chartDates();
    const InsightSeries series = insights.chartSeries();
    // Seconds in a week or a day: 7 × 86400 = 604800.
    const qint64 bucket = insights.isWeekly() ? 604800 : 86400;
    const QString word = insights.bucketName();
    // The charts keep this callback, so it holds the model weakly and does nothing once the model
    // is gone. It is given to the two charts stacked by app; the active-users line covers all apps
    // together and has no single app to open.
    const auto open = [model = QPointer(m_model)](const QString &appId) {
        if (model)
            model->openApp(appId);
    };
    const auto usd = [](double value) { return InsightsText::usd(value); };

    TimeChartInputs newUsers { .buckets = dates,
        .bucketSeconds = bucket,
        .series = InsightChartSeries::stackByApp(series.newUsersByApp),
        .kind = ChartKind::StackedBar,
        .emptyLabel = tr("No new users in this range"),
        .height = 200,
        .onDrill = open };
    ChartSeriesData active { .key = QStringLiteral("active"),
        .label = ShownText::ours(insights.isWeekly()
                ? tr("Average daily active users per week (all apps, de-duplicated)")
                : tr("Active users (all apps, de-duplicated)")),
        .color = Theme::accent() };
    // Each value must stay at the place of its date. For 3, NaN, 5 the result is 3, nothing, 5;
    // leaving the NaN out would move the 5 one bucket to the left.
    for (double value : series.activeUsers)
        active.values.append(std::isfinite(value) ? std::optional(value) : std::nullopt);
    TimeChartInputs activeUsers { .buckets = dates,
        .bucketSeconds = bucket,
        .series = { active },
        .kind = ChartKind::Line,
        .emptyLabel = tr("No user activity in this range"),
        .height = 200 };
    TimeChartInputs revenue { .buckets = dates,
        .bucketSeconds = bucket,
        .series = InsightChartSeries::stackByApp(series.revenueByApp),
        .kind = ChartKind::StackedBar,
        .format = usd,
        .emptyLabel = tr("No revenue in this range"),
        .height = 220,
        .onDrill = open };

    QVBoxLayout *layout = nullptr;
    QWidget *box = insightsColumn(layout);
    auto *row = new QWidget;
    auto *adaptive = new AdaptiveRowLayout(760, 16, row);
    adaptive->setContentsMargins(0, 0, 0, 0);
    adaptive->addWidget(
        cloudChartCard(tr("New users by app"), tr("First seen per ") + word + insights.signInExclusionNote(),
            nullptr, cloudTimeChart(std::move(newUsers))));
    adaptive->addWidget(cloudChartCard(tr("Daily active users"), tr("Unique people across all apps"), nullptr,
        cloudTimeChart(std::move(activeUsers))));
    layout->addWidget(row);
    layout->addWidget(cloudChartCard(tr("Revenue by app"), tr("USD per ") + word + tr(", net of refunds"),
        nullptr, cloudTimeChart(std::move(revenue))));
    return box;
}

// Has two forms: a line with a create button when the account has no apps, or the table with its
// hint. A filter that matches nothing is not the first case: the table stays and syncAppsTable
// puts the message in the hint.
QWidget *InsightsView::appsCard(const Insights &insights)
{
    QVBoxLayout *layout = nullptr;
    QWidget *body = insightsColumn(layout, 6);
    QWidget *trailing = nullptr;
    if (insights.apps.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 16, 0, 16);
        row->setSpacing(4);
        row->addStretch(1);
        row->addWidget(new EmptyLine(ShownText::ours(tr("No apps yet.")), 12.0 / 13.0));
        auto *create = new QPushButton(tr("Create one"));
        create->setFlat(true);
        create->setObjectName(QStringLiteral("createApp"));
        setPointer(create);
        connect(create, &QPushButton::clicked, this, &InsightsView::showCreate);
        row->addWidget(create);
        row->addStretch(1);
        layout->addLayout(row);
    } else {
        // Counts the apps before filtering, so the field does not vanish when the typed text
        // narrows the table to fewer than six rows.
        if (InsightsText::showsFilter(insights.apps.size())) {
            // The text comes from the model because a rebuild destroys the old field. It is set
            // before the signal is connected, so filling the field does not count as typing.
            m_filter = new QLineEdit(m_model->filter());
            markNotAnEdit(m_filter); // what is shown, not what is saved
            m_filter->setPlaceholderText(tr("Filter apps…"));
            m_filter->setFixedWidth(180);
            connect(m_filter, &QLineEdit::textChanged, m_model, &InsightsModel::setFilter);
            trailing = m_filter;
        }
        // The table only looks at this item model, which belongs to the InsightsModel and outlives
        // the card.
        m_appsTable = cloudTable(&m_model->apps(), true);
        m_appsTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_appsTable->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_appsTable, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            QList<int> rows;
            const QModelIndex at = m_appsTable->indexAt(pos);
            if (at.isValid()) {
                // A click on a row outside the selection selects that row, while one inside keeps
                // the selection. With rows 2 and 4 selected, clicking 4 keeps both and clicking 6
                // leaves 6. A click below the rows gives an empty list, so the menu is empty and
                // is not shown.
                if (!m_appsTable->selectionModel()->isRowSelected(at.row()))
                    m_appsTable->selectRow(at.row());
                for (const QModelIndex &index : m_appsTable->selectionModel()->selectedRows())
                    rows.append(index.row());
            }
            QMenu *menu = appsMenu(rows, this);
            if (!menu->isEmpty())
                menu->exec(m_appsTable->viewport()->mapToGlobal(pos));
            menu->deleteLater();
        });
        connect(m_appsTable, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
            if (index.isValid())
                m_model->openApp(m_model->apps().shown().at(index.row()).id.wire());
        });
        layout->addWidget(m_appsTable);
        // Left empty here, since its text depends on the number of rows; syncAppsTable fills it
        // once rebuild has placed the card.
        m_appsHint = cloudCaption(ShownText());
        layout->addWidget(m_appsHint);
    }
    return cloudChartCard(tr("By app · growth"), InsightsText::usageNote(insights.range), trailing, body);
}

QMenu *InsightsView::appsMenu(const QList<int> &rows, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QList<InsightApp> &shown = m_model->apps().shown();
    // The list may be empty, or hold a row that no longer exists. Either gives an empty menu,
    // which the caller can recognise and still has to delete.
    if (rows.isEmpty() || rows.first() < 0 || rows.first() >= shown.size())
        return menu;
    // The id is copied into the actions instead of the row, because a refresh while the menu is
    // open can put another app in that row.
    const QString id = shown.at(rows.first()).id.wire();
    menu->addAction(tr("Open App"), m_model, [model = m_model, id] { model->openApp(id); });
    menu->addAction(tr("View Users"), m_model, [model = m_model, id] {
        // This just records the request; the model's signal then makes syncUsersSheet open the
        // dialog, here for one app with the most recent users first.
        model->setUsersSheet(InsightsModel::UsersSheet { id, EndUserSort::Recent });
    });
    return menu;
}

// Fits the table's height and the line under it to the rows now shown. It can be called at any
// time, as it does nothing while the page has no apps table.
void InsightsView::syncAppsTable()
{
    if (!m_appsTable || !m_appsHint)
        return;
    const qsizetype rows = m_model->apps().rowCount();
    setTableHeight(m_appsTable, InsightsText::appsTableHeight(rows), InsightsText::appsTableScrolls(rows));
    if (rows > 0) {
        m_appsHint->setText(tr("Double-click a row to open the app; right-click for its users."));
        m_appsHint->setPalette(QPalette());
        m_appsHint->setAlignment(Qt::AlignLeft);
        m_appsHint->setContentsMargins(0, 0, 0, 0);
    } else {
        // With no rows the hint serves as the empty message. The label is reused, so each branch
        // sets both alignment and margins to undo what the other one left.
        m_appsHint->setText(InsightsText::noMatchText(m_model->filter()));
        m_appsHint->setAlignment(Qt::AlignCenter);
        m_appsHint->setContentsMargins(0, 8, 0, 8);
    }
}

// Shows the store's list of top spenders, or a plain line when there is none. In that case
// m_spenders stays null, as rebuild left it.
QWidget *InsightsView::spendersCard(const Insights &insights)
{
    auto *all = new QPushButton(tr("All users →"));
    all->setFlat(true);
    all->setObjectName(QStringLiteral("allUsers"));
    setPointer(all);
    connect(all, &QPushButton::clicked, m_model, [model = m_model] {
        // No app id means the users of all apps, and they are sorted by spend to follow on from
        // this card.
        model->setUsersSheet(InsightsModel::UsersSheet { std::nullopt, EndUserSort::Spend });
    });
    QWidget *content = nullptr;
    if (insights.topSpenders.isEmpty()) {
        content = new EmptyLine(ShownText::ours(tr("No revenue recorded yet.")), 12.0 / 13.0);
    } else {
        auto *model = new CloudTableModel<TopSpender>(insightsSpenderColumns());
        model->setRows(insights.topSpenders);
        m_spenders = cloudTable(model, false);
        // The model has to exist before its table, so it gets its owner afterwards. As a child of
        // the table it goes when rebuild discards the card; without this each refresh would leak
        // one.
        model->setParent(m_spenders);
        m_spenders->setSelectionMode(QAbstractItemView::NoSelection);
        // Must match the 34 per entry in spendersTableHeight, or the last row would be cut or
        // followed by a gap.
        m_spenders->verticalHeader()->setDefaultSectionSize(34);
        const qsizetype n = insights.topSpenders.size();
        // The same 15 at which the height stops growing: with 16 entries the table stays at 542
        // and scrolls.
        setTableHeight(m_spenders, InsightsText::spendersTableHeight(n), n > 15);
        content = m_spenders;
    }
    return cloudChartCard(
        tr("Top spenders · lifetime"), tr("One row per person across all your apps"), all, content);
}

// Built when the store reports itself empty, and placed above the other cards. It needs nothing
// from the insights, so it takes no argument.
QWidget *InsightsView::gettingStarted()
{
    QVBoxLayout *layout = nullptr;
    QWidget *box = insightsColumn(layout, 12);
    layout->addWidget(cloudCallout(
        ShownText::ours(tr("Identify signed-in users and report purchases from any app. The same "
                           "email in different apps counts as one person, so totals stay "
                           "accurate across your portfolio."))));
    auto *codes = new QHBoxLayout;
    codes->setSpacing(16);
    // The equal stretch shares the width evenly, while the top alignment lets the shorter snippet
    // keep its own height instead of growing to that of its neighbour.
    codes->addWidget(new CodeBlock(InsightsText::browserSnippet(), tr("Browser (after the SDK script tag)")),
        1, Qt::AlignTop);
    codes->addWidget(
        new CodeBlock(InsightsText::serverSnippet(), tr("Server (POST /api/v1/ingest)")), 1, Qt::AlignTop);
    layout->addLayout(codes);
    auto *links = new QHBoxLayout;
    links->setSpacing(4);
    links->addWidget(cloudCaption(ShownText::ours(tr("Full reference:"))));
    auto *docs = new QPushButton(tr("API docs"));
    docs->setFlat(true);
    setPointer(docs);
    connect(docs, &QPushButton::clicked, this,
        [this] { m_app.openInBrowser(InsightsText::docsUrl(m_app.cloud().baseURL())); });
    links->addWidget(docs);
    links->addWidget(cloudCaption(ShownText::ours(tr("· or generate sample data from any app’s page."))));
    links->addStretch(1);
    layout->addLayout(links);
    return box;
}

// Does nothing when no factory was supplied or when the factory returns no dialog. The result goes
// to the model, with an empty optional as one of its possible values; the weak pointer covers a
// dialog that reports after the model is gone.
void InsightsView::showCreate()
{
    if (!m_factories.createApp)
        return;
    QDialog *sheet = m_factories.createApp(this, [model = QPointer(m_model)](std::optional<QString> created) {
        if (model)
            model->createClosed(created);
    });
    if (sheet)
        sheet->open();
}

// Brings the dialog into line with the sheet the model asks for: keeps it, replaces it, closes it
// or opens one. It may be entered again from its own dialog's finished signal, so the order of the
// steps below matters.
void InsightsView::syncUsersSheet()
{
    const auto &sheet = m_model->usersSheet();
    if (m_usersSheet) {
        // The dialog carries the sheet's id as its object name. Asking again for the same sheet
        // leaves it open, with its list and scroll position intact.
        if (sheet && m_usersSheet->objectName() == sheet->id())
            return;
        QDialog *old = m_usersSheet;
        // Cleared before close, because closing emits finished. If app B is requested while A's
        // dialog is open, that handler must not see A as the current dialog, or it would reset the
        // model and lose the request for B.
        m_usersSheet = nullptr;
        old->close();
        old->deleteLater();
    }
    if (!sheet)
        return;
    auto *dialog = new QDialog(this);
    dialog->setObjectName(sheet->id());
    dialog->setWindowTitle(tr("Users"));
    dialog->setMinimumSize(820, 540);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new UsersListView(m_app, sheet->sort, sheet->appId), 1);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // Handles closing by the user, through Done or Escape. Resetting the model leads back into
    // syncUsersSheet, which then finds no sheet wanted and deletes the dialog. A dialog that was
    // replaced no longer equals m_usersSheet and changes nothing.
    connect(dialog, &QDialog::finished, m_model, [this, dialog] {
        if (m_usersSheet == dialog)
            m_model->setUsersSheet(std::nullopt);
    });
    // Set before the dialog opens, so the handler above can recognise it from the first moment the
    // user is able to close it.
    m_usersSheet = dialog;
    dialog->open();
}

} // namespace Pelorin

#include "moc_InsightsView.cpp"
