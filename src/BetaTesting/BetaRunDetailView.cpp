/*
 * Shows one beta run as a page: a toolbar above a stack that holds a spinner, a failure message or
 * the run itself. The constructor builds the widgets once. After that, model signals lead to
 * sync(), which reads the state back from the model and sets texts and visibility, so user actions
 * go to the model or the navigation path and don't change the run's widgets directly. The selected
 * finding is an id kept by the model, and both the table and the inspector follow it. A ticker of
 * one second refreshes what depends on the clock. The model is started when the page is shown and
 * paused when it is hidden.
 */
#include "BetaTesting/BetaRunDetailView.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaFindingInspector.h"
#include "BetaTesting/BetaFindingPanels.h"
#include "BetaTesting/BetaFindingTitleDelegate.h"
#include "BetaTesting/BetaRunDetailModel.h"
#include "BetaTesting/BetaRunLiveView.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaTwoFAPanel.h"
#include "BetaTesting/BetaViewPieces.h"
#include "Charts/DashboardComponents.h"
#include "PelorinKit/Fmt.h"
#include "Shared/ClockTicker.h"
#include "Shared/NavPath.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"
#include "Shared/UserDefaults.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingFiles.h"
#include "TestingKit/TestingRoles.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Pelorin {

namespace {

// Outlasts the page: buildToolbar() reads it for the toggle's first state, and each toggle writes
// it back. Until then the live view counts as wanted.
inline const Setting<bool> showLiveViewSetting { "beta.showLiveView", true };

// The label is what the user reads, in their language; the value travels as item data and is what
// the model gets, so a translation can't change a filter. The fixed width keeps the toolbar still
// when a longer choice is picked.
QComboBox *filterPicker(const QString &name, std::initializer_list<std::pair<QString, QString>> choices)
{
    auto *picker = new QComboBox;
    picker->setObjectName(name);
    picker->setFixedWidth(130);
    for (const auto &[label, value] : choices)
        picker->addItem(label, value);
    return picker;
}

// The left pane's first width, which the findings table's columns fit.
constexpr int leftPaneWidth = 440;

// As wide as any time of day in this locale: morning and evening, each digit as the widest one.
int timeOfDayWidth(const QFontMetrics &metrics)
{
    // Digits may differ in width in a proportional font, so the widest is found by measuring. A
    // column sized with it doesn't become too narrow when the time changes from 11:11 to 20:08.
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    int width = 0;
    // Both hours have two digits on a 12-hour clock (11:00 AM, 11:00 PM) as well as on a 24-hour
    // one, and between them they bring in both day-half markers.
    for (const QTime time : { QTime(11, 0), QTime(23, 0) }) {
        QString text = QLocale().toString(time, QLocale::ShortFormat);
        for (QChar &c : text)
            if (c.isDigit())
                c = widest;
        width = std::max(width, metrics.horizontalAdvance(text));
    }
    return width;
}

} // namespace

// With a null path the report and compare actions do nothing, and without a title the project's
// name stands in. Members are initialised in the order the class declares them, and m_rows is
// taken from m_model, so m_model has to be declared first.
BetaRunDetailView::BetaRunDetailView(AppModel &app, QString runId, std::optional<Outside> title,
    std::optional<QString> selection, NavPath *path, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_title(std::move(title))
    , m_path(path)
    , m_model(new BetaRunDetailModel(app, std::move(runId), std::move(selection), this))
    , m_rows(&m_model->findingsModel())
{
    // The model gets its way of saving from the page, which passes itself along as the widget the
    // save belongs to.
    m_model->setSaveFile([this](const QByteArray &data, const QString &name) {
        return TestingDownload::save(this, data, name);
    });
    // This layout has no widget of its own until buildPage() puts it in a box.
    QHBoxLayout *toolbar = buildToolbar();
    m_runView = new QWidget;
    auto *runColumn = new QVBoxLayout(m_runView);
    runColumn->setContentsMargins(0, 0, 0, 0);
    runColumn->setSpacing(0);
    runColumn->addWidget(buildHeader());
    runColumn->addWidget(separatorLine());
    runColumn->addWidget(buildBody(), 1);
    buildPage(toolbar);

    // Five signals share one handler because sync() rereads everything and needn't know what
    // changed. The list compiles only while they all have the same signature.
    for (auto signal : { &BetaRunDetailModel::runChanged, &BetaRunDetailModel::loadStateChanged,
             &BetaRunDetailModel::twoFAChanged, &BetaRunDetailModel::actionErrorChanged,
             &BetaRunDetailModel::liveInfoChanged })
        connect(m_model, signal, this, &BetaRunDetailView::sync);
    // Frames have their own handler, so a new picture doesn't redo the whole page.
    connect(m_model, &BetaRunDetailModel::frameChanged, this, &BetaRunDetailView::syncFrame);
    m_ticker = new ClockTicker(app.clock(), std::chrono::seconds(1), [this] { tick(); });
    m_ticker->setParent(this);
    // What the model already held before the connections were made sends no signal, so the first
    // state is fetched by hand. Both calls touch widgets from all the build methods and must come
    // after them.
    sync();
    syncDetail();
}

// The search, the two filters, Live View, Stop, Report, Refresh and More, and their shortcuts.
QHBoxLayout *BetaRunDetailView::buildToolbar()
{
    auto *search = new QLineEdit;
    search->setObjectName(QStringLiteral("search"));
    search->setPlaceholderText(tr("Filter findings"));
    markNotAnEdit(search); // what is shown, not what is saved
    search->setClearButtonEnabled(true);
    search->setMaximumWidth(220);
    // Filters with each keystroke; there is no separate step to apply the text.
    connect(search, &QLineEdit::textChanged, m_model, &BetaRunDetailModel::setSearch);
    QComboBox *severity = filterPicker(QStringLiteral("severityFilter"),
        { { tr("All severities"), QStringLiteral("all") }, { tr("Critical"), QStringLiteral("critical") },
            { tr("High"), QStringLiteral("high") }, { tr("Medium"), QStringLiteral("medium") },
            { tr("Low"), QStringLiteral("low") }, { tr("Info"), QStringLiteral("info") } });
    // activated comes only from the user's choice, not from an index set in code. The model gets
    // the item's value, for example "high", not its position.
    connect(severity, &QComboBox::activated, m_model,
        [this, severity](int index) { m_model->setSeverityFilter(severity->itemData(index).toString()); });
    // The values are review numbers written as text, with "all" for no filter: picking "False
    // positive" sends "-1".
    QComboBox *review = filterPicker(QStringLiteral("reviewFilter"),
        { { tr("Any review"), QStringLiteral("all") }, { tr("Unreviewed"), QStringLiteral("0") },
            { tr("Confirmed"), QStringLiteral("1") }, { tr("False positive"), QStringLiteral("-1") } });
    connect(review, &QComboBox::activated, m_model,
        [this, review](int index) { m_model->setReviewFilter(review->itemData(index).toString()); });
    m_liveToggle
        = betaToolButton(tr("Live View"), QStringLiteral("play.display"), QStringLiteral("liveView"));
    m_liveToggle->setCheckable(true);
    m_liveToggle->setToolTip(tr("Show the live browser view"));
    // Restored before toggled is connected. Otherwise a stored true would call sync() here, while
    // the buttons and panels it sets don't exist yet.
    m_liveToggle->setChecked(m_app.defaults().get(showLiveViewSetting));
    connect(m_liveToggle, &QToolButton::toggled, this, [this](bool on) {
        m_app.defaults().set(showLiveViewSetting, on);
        sync();
    });
    m_stop = betaToolButton(tr("Stop"), QStringLiteral("stop.fill"), QStringLiteral("stop"));
    m_stop->setToolTip(tr("Stop the run (Ctrl+.)"));
    connect(m_stop, &QToolButton::clicked, m_model, [model = m_model] { detach(model->stop()); });
    m_report = betaToolButton(tr("Report"), QStringLiteral("doc.richtext"), QStringLiteral("report"));
    connect(m_report, &QToolButton::clicked, this, &BetaRunDetailView::openReport);
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, m_model, &BetaRunDetailModel::refresh);
    m_more = betaToolButton(tr("More"), QStringLiteral("ellipsis.circle"), QStringLiteral("more"));
    // The menu is made anew at each click, so its entries match the run at that moment. popup()
    // returns at once, so the menu has to delete itself when it closes.
    connect(m_more, &QToolButton::clicked, this, [this] {
        QMenu *menu = makeMoreMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height())));
    });
    // The keys work only while the focus is in this page or one of its children, so they don't act
    // on a run the user isn't working in.
    const auto shortcut = [this](QKeySequence keys, auto slot) {
        auto *key = new QShortcut(keys, this);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), [this] {
        // sync() hides the button when no run is active, and the shortcut then does nothing. Going
        // through click() keeps one path for key and mouse.
        if (!m_stop->isHidden())
            m_stop->click();
    });
    // The heading starts empty; the pointer handed back in the last argument lets sync() fill it
    // from title().
    return pageHeader(ShownText(), m_subtitle,
        { search, severity, review, m_liveToggle, m_stop, m_report, m_refresh, m_more }, &m_heading);
}

// The status row, the five count tiles, the two-factor panel and the banners.
QWidget *BetaRunDetailView::buildHeader()
{
    // Only a placeholder: the row stays hidden until a run is read, and sync() then swaps in a
    // badge for the real status.
    m_status = makeStatusBadge(Outside(QStringLiteral("pending")));
    // The runner's line about where the run is: an unbroken one ends in "…" within the row.
    m_phase = new ElidedLabel;
    m_phase->setForegroundRole(QPalette::PlaceholderText);
    m_phase->setObjectName(QStringLiteral("phase"));
    m_duration = textLabel(ShownText(), 1.0, QFont::Normal, Theme::secondaryLabel());
    m_duration->setObjectName(QStringLiteral("duration"));
    m_statusRow = new QWidget;
    auto *statusRow = new QHBoxLayout(m_statusRow);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(10);
    statusRow->addWidget(m_status);
    statusRow->addWidget(m_phase);
    statusRow->addStretch(1);
    statusRow->addWidget(m_duration);
    m_twoFA = new BetaTwoFAPanel(*m_model, m_app.clock(), m_app.supervisor());
    m_twoFA->hide(); // until the run waits for a code
    m_runError = new ErrorBanner(QStringLiteral("BetaTesting/BetaRunDetailView.cpp"));
    m_runError->setObjectName(QStringLiteral("runError"));
    m_loadError = new ErrorBanner(QStringLiteral("BetaTesting/BetaRunDetailView.cpp"));
    m_loadError->setObjectName(QStringLiteral("loadError"));
    m_loadError->setRetry([model = m_model] { model->refresh(); });
    m_banner = new ErrorBanner(QStringLiteral("BetaTesting/BetaRunDetailView.cpp"));
    m_banner->setObjectName(QStringLiteral("actionError"));
    // One banner serves several actions. A failed two-factor code has to go back through the
    // panel's submit(), while the model repeats any other failed action itself.
    m_banner->setRetry([this] {
        if (m_model->codeFailed())
            m_twoFA->submit();
        else
            m_model->retry();
    });
    auto *header = new QWidget;
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(14, 14, 14, 14);
    headerColumn->setSpacing(12);
    headerColumn->addWidget(m_statusRow);
    m_tilesRow = buildTiles();
    headerColumn->addWidget(m_tilesRow);
    headerColumn->addWidget(m_twoFA);
    headerColumn->addWidget(m_runError);
    headerColumn->addWidget(m_loadError);
    headerColumn->addWidget(m_banner);
    return header;
}

QWidget *BetaRunDetailView::buildTiles()
{
    auto *tiles = new QWidget;
    // The five on one row in the page of the smallest window, over the findings.
    auto *tileGrid = new TileGridLayout(110, 12, tiles);
    tileGrid->setContentsMargins(0, 0, 0, 0);
    // The order is a contract with sync(), which fills the tiles by index from critical, high,
    // medium, low and pages, and gives index 4 the line about interactions. Reorder both together.
    const std::initializer_list<std::tuple<QString, QString, NamedColor>> tileLooks {
        { tr("Critical"), QStringLiteral("exclamationmark.octagon.fill"), NamedColor::Red },
        { tr("High"), QStringLiteral("exclamationmark.triangle.fill"), NamedColor::Orange },
        { tr("Medium"), QStringLiteral("exclamationmark.circle"), NamedColor::Yellow },
        { tr("Low"), QStringLiteral("info.circle"), NamedColor::Blue },
        { tr("Pages"), QStringLiteral("doc.on.doc"), NamedColor::Accent }
    };
    for (const auto &[name, symbol, tint] : tileLooks) {
        // The look is kept beside the tile as a template: sync() copies it and replaces the value,
        // so name, symbol and tint are stated only here. The tint is a function, so the colour is
        // looked up when it is asked for rather than fixed now.
        m_tileLooks.append({ ShownText::ours(name), ShownText::ours(QStringLiteral("0")), std::nullopt, {},
            symbol, [tint] { return Theme::color(tint); } });
        auto *tile = new StatTile(m_tileLooks.last());
        m_tiles.append(tile);
        tileGrid->addWidget(tile);
    }
    return tiles;
}

// The live view and the findings table on the left, the selected finding's inspector on the right.
QWidget *BetaRunDetailView::buildBody()
{
    // Both panes fit side by side in the page beside the sidebar of the smallest window (645 px);
    // narrower, beside the agent, they stack.
    auto *left = new QWidget;
    // 300 here and 320 in buildDetail() make 620, which leaves 25 px of the 645 for the splitter's
    // handle.
    left->setMinimumWidth(300);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    m_live = new BetaRunLiveView(m_app, *m_model);
    leftColumn->addWidget(m_live);
    m_liveDivider = separatorLine();
    leftColumn->addWidget(m_liveDivider);
    m_cutNotice = textLabel(ShownText(), 0.85, QFont::Normal, Theme::secondaryLabel());
    m_cutNotice->setObjectName(QStringLiteral("cutNotice"));
    // Without this the label would guess the format and could read characters in the text as
    // markup.
    m_cutNotice->setTextFormat(Qt::PlainText);
    m_cutNotice->setWordWrap(true);
    m_cutNotice->setContentsMargins(10, 6, 10, 6);
    m_cutNotice->hide();
    leftColumn->addWidget(m_cutNotice);
    leftColumn->addWidget(buildFindings(), 1);
    auto *split = new FitSplitter;
    // Neither pane can be dragged down to nothing.
    split->setChildrenCollapsible(false);
    split->addWidget(left);
    split->addWidget(buildDetail());
    // Extra width goes to the inspector; the left pane keeps its width, because the columns are
    // fitted to leftPaneWidth.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({ leftPaneWidth, 600 });
    return split;
}

// The findings table, its row menu and selection, under the message of an empty table.
QWidget *BetaRunDetailView::buildFindings()
{
    m_table = testingTable();
    m_table->setObjectName(QStringLiteral("findings"));
    m_table->setModel(m_rows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // A view doesn't own its delegates, so the table is given as their parent to free them. The
    // delegate set for the title column wins over the general one.
    m_table->setItemDelegate(new TestingCellDelegate(m_table));
    m_table->setItemDelegateForColumn(BetaRunDetail::Title, new FindingTitleDelegate(m_table));
    QHeaderView *header = m_table->horizontalHeader();
    // Set before sortIndicatorChanged is connected to the rows below, so this draws the arrow
    // without sorting through that connection.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(BetaRunDetail::Severity, Qt::AscendingOrder);
    // "Found" holds any time of day and its title whole; "Finding" gives way, down to 120 px, so
    // the columns fit the pane's first width beside a vertical scroll bar.
    QList<std::pair<int, int>> widths;
    // The list is later indexed with the BetaRunDetail column numbers, so columns() must return
    // its entries in that order.
    for (const BetaFindingColumn &column : m_rows->columns())
        widths.append({ column.minWidth, column.idealWidth });
    // Takes the wider of the header's title and a padded time. With a title of 60 px and times of
    // 66 px, found is 66 + 12 = 78, and an ideal width of 70 is raised to 78 so that it isn't
    // below the minimum.
    const int found = std::max(header->sectionSizeHint(BetaRunDetail::Discovered),
        timeOfDayWidth(m_table->fontMetrics()) + 12); // the cell's padding
    widths[BetaRunDetail::Discovered] = { found, std::max(found, widths[BetaRunDetail::Discovered].second) };
    // What is left for the title once the scroll bar and the other columns' minimums are taken
    // off. With a bar of 14 px and others of 260 px in all, room is 440 - 14 - 260 = 166.
    int room = leftPaneWidth - m_table->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < widths.size(); ++column)
        if (column != BetaRunDetail::Title)
            room -= widths[column].first;
    // A room of 166 becomes the minimum if the column's own is 200, and a room of 90 is raised to
    // 120. std::clamp needs its lower bound not above the upper one, so the column's own minimum
    // must be at least 120.
    widths[BetaRunDetail::Title].first = std::clamp(room, 120, widths[BetaRunDetail::Title].first);
    testingColumns(m_table, widths, BetaRunDetail::Title);
    // All rows get one height, asked from a throwaway delegate with no row at hand, so that height
    // must not depend on a finding's content.
    m_table->verticalHeader()->setDefaultSectionSize(
        FindingTitleDelegate(nullptr).sizeHint(QStyleOptionViewItem(), QModelIndex()).height());
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position is in the viewport's coordinates, not the table's, hence the viewport in the
    // mapping below. A click beneath the last row gives no index, and so an empty id.
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_table->indexAt(at);
        QMenu *menu = makeRowMenu(index.isValid() ? index.data(TestingRoles::Id).toString() : QString());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_table->viewport()->mapToGlobal(at));
    });
    connect(header, &QHeaderView::sortIndicatorChanged, m_rows, &QAbstractItemModel::sort);
    // The selection is the finding's id: it survives reloads, live findings and re-sorting.
    const auto restoreSelection = [this] {
        // A finding at row 3 that a reload moves to row 5 is found again by its id. One that isn't
        // listed gives a negative row: the table's selection is cleared while the model's id is
        // left alone, so the row can be selected again when it returns.
        const int row = m_model->selection() ? m_rows->rowOf(*m_model->selection()) : -1;
        // Without the block, selecting a row here would run the handler below, which sets the
        // model's selection, which leads back to this function.
        const QSignalBlocker block(m_table->selectionModel());
        if (row < 0)
            m_table->clearSelection();
        else
            m_table->selectRow(row);
    };
    connect(m_rows, &QAbstractItemModel::modelReset, this, restoreSelection);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, restoreSelection);
    connect(m_model, &BetaRunDetailModel::selectionChanged, this, restoreSelection);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        // An empty selection isn't passed on. Rows that vanish from the table would otherwise
        // erase the id that restoreSelection needs.
        if (!rows.isEmpty())
            m_model->setSelection(rows.first().data(TestingRoles::Id).toString());
    });

    m_emptyTable = new EmptyState;
    m_emptyTable->setObjectName(QStringLiteral("emptyTable"));
    // The message depends on the row count, so it is checked again whenever rows come or go.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &BetaRunDetailView::syncEmpty);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &BetaRunDetailView::syncEmpty);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, &BetaRunDetailView::syncEmpty);

    return overlaid(m_table, m_emptyTable);
}

// The inspector side: the selected finding, looked up by id, or the empty view.
QWidget *BetaRunDetailView::buildDetail()
{
    m_detail = new QStackedWidget;
    m_detail->setMinimumWidth(320);
    m_noSelection = new EmptyState(QStringLiteral("sidebar.right"), ShownText::ours(tr("Select a finding")),
        ShownText::ours(tr("Reproduction steps, AI analysis, comments and triage controls appear here.")));
    m_detail->addWidget(m_noSelection);
    connect(m_model, &BetaRunDetailModel::selectionChanged, this, &BetaRunDetailView::syncDetail);
    // A reload can add or remove the selected finding while its id stays the same, so the
    // selection signal alone isn't enough.
    connect(m_model, &BetaRunDetailModel::findingsChanged, this, &BetaRunDetailView::syncDetail);
    return m_detail;
}

// The toolbar over the spinner, the failure view or the run, and the toast.
void BetaRunDetailView::buildPage(QHBoxLayout *toolbar)
{
    m_spinner = new QWidget;
    auto *spinnerBox = new QVBoxLayout(m_spinner);
    spinnerBox->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    m_failure = new EmptyState(
        QStringLiteral("exclamationmark.triangle"), ShownText::ours(tr("Couldn't load run")));
    m_failure->setAction(ShownText::ours(tr("Try Again")), [model = m_model] { model->refresh(); });
    m_failure->actionButton()->setObjectName(QStringLiteral("tryAgain"));
    m_content = new QStackedWidget;
    m_content->addWidget(m_spinner);
    m_content->addWidget(m_failure);
    m_content->addWidget(m_runView);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolbarBox = new QWidget;
    // Setting the layout also makes the box the parent of the toolbar's buttons and fields.
    toolbarBox->setLayout(toolbar);
    layout->addWidget(toolbarBox);
    layout->addWidget(m_content, 1);
    new TestingToast(m_model->toast(), this);
}

BetaRunDetailView::~BetaRunDetailView() = default;

// This and the next four methods hand out widgets of m_live. It is made during construction, so
// they can be called at any time after that, also while the live view is hidden.
QLabel *BetaRunDetailView::frameLabel() const
{
    return m_live->frameLabel();
}

QLabel *BetaRunDetailView::liveSentenceLabel() const
{
    return m_live->sentenceLabel();
}

QLabel *BetaRunDetailView::frameAgeLabel() const
{
    return m_live->frameAgeLabel();
}

QPushButton *BetaRunDetailView::devToolsButton() const
{
    return m_live->devToolsButton();
}

QPushButton *BetaRunDetailView::webappButton() const
{
    return m_live->webappButton();
}

QWidget *BetaRunDetailView::liveView() const
{
    return m_live;
}

// A minimised window that is restored sends this event too, so start() can be called again without
// a pause() in between.
void BetaRunDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start(); // again each time the page comes back
}

void BetaRunDetailView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimising the window also sends a hide event, but the widget still counts as visible then,
    // and the model keeps running. Only a page that is really hidden pauses it.
    if (!isVisible())
        m_model->pause();
}

// The title given by the opener wins, then the project's name once it is loaded, then a general
// wording, so the heading is filled before anything is read.
ShownText BetaRunDetailView::title() const
{
    if (m_title)
        return m_title->shown();
    if (m_model->project())
        return m_model->project()->name.shown();
    return ShownText::ours(tr("Beta Test Run"));
}

// Shows the run's id until the run is read, a dash while it has no start time, and then that time
// in the user's zone.
ShownText BetaRunDetailView::subtitle() const
{
    const std::optional<BetaRun> &run = m_model->run();
    // The run id is the runner's, as it came in the route.
    if (!run)
        return Outside(m_model->runId()).shown();
    if (!run->startedAt)
        return ShownText::ours(QStringLiteral("—"));
    return ShownText::ours(QLocale().toString(run->startedAt->toLocalTime(), QLocale::ShortFormat));
}

void BetaRunDetailView::openReport()
{
    const std::optional<BetaRun> &run = m_model->run();
    // The button's state is only as fresh as the last sync(), so the conditions are tested again
    // here: a report opens only for a run that was read and is no longer active.
    if (!m_path || !run || RunStatus::isActive(run->status.wire()))
        return;
    // Unlike title(), this passes no general wording on: without a given title or a project the
    // route carries none.
    const std::optional<Outside> title = m_title ? m_title
        : m_model->project()                     ? std::optional(m_model->project()->name)
                                                 : std::nullopt;
    m_path->push(BetaRoute::report(m_model->runId(), title).toVariant());
}

void BetaRunDetailView::compare()
{
    const std::optional<BetaRun> &run = m_model->run();
    // The run has to be read because the project's id comes from it, so the menu entry does
    // nothing before that. An active run may be compared, unlike in openReport().
    if (!m_path || !run)
        return;
    m_path->push(BetaRoute::compare(run->projectId.wire(), std::nullopt, m_model->runId()).toVariant());
}

// An empty or unknown id gives a menu without entries, never null. The caller pops it up and
// arranges for its deletion.
QMenu *BetaRunDetailView::makeRowMenu(const QString &findingId)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    const BetaFinding *f = findingId.isEmpty() ? nullptr : m_model->findingsModel().finding(findingId);
    if (!f)
        return menu;
    // Entries are told apart by their text, so a label changed in BetaRunDetail::rowMenu must
    // change here too. Any label not named here copies the reproduction script, so a new kind of
    // entry needs its own branch.
    for (const QString &item : BetaRunDetail::rowMenu(*f)) {
        // The actions hold copies of the text or address, not the finding's pointer, because the
        // findings may be reloaded while the menu is open.
        if (item == u"Copy Title")
            menu->addAction(item, this, [text = f->title] { copyText(text.wire()); });
        else if (item == u"Open Page in Browser")
            menu->addAction(item, this, [this, url = QUrl(f->url.wire())] { m_app.openInBrowser(url); });
        else
            menu->addAction(
                item, this, [text = f->reproductionScript.value_or(Outside())] { copyText(text.wire()); });
    }
    return menu;
}

void BetaRunDetailView::syncEmpty()
{
    // Findings never read are no empty run: the load's failure says so.
    const bool empty = m_rows->rowCount() == 0 && m_model->findingsRead();
    m_emptyTable->setVisible(empty);
    if (!empty)
        return;
    // Zero rows can mean two things. If the model does hold findings, the filters have hidden
    // them; if not, the run has none so far. The second argument tells the two apart.
    const BetaRunDetail::EmptyTable shown
        = BetaRunDetail::emptyTable(m_model->run(), !m_model->findings().isEmpty(), m_model->search());
    m_emptyTable->set(shown.symbol, shown.title, shown.text);
}

QMenu *BetaRunDetailView::makeMoreMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("moreMenu"));
    menu->addAction(
        tr("Export Markdown Report…"), m_model, [model = m_model] { detach(model->exportMarkdown()); });
    menu->addAction(tr("Compare with Another Run…"), this, &BetaRunDetailView::compare);
    const std::optional<QString> videoPath
        = m_model->liveInfo() ? m_model->liveInfo()->videoPath : std::nullopt;
    // The entry appears only if the run has a video path and the endpoint makes an address from
    // it; lacking either, it is left out rather than disabled.
    if (const std::optional<QUrl> recording
        = videoPath ? m_app.supervisor().endpoint().artifactURL(videoPath) : std::nullopt)
        menu->addAction(tr("Open Recording"), this, [this, url = *recording] { m_app.openInBrowser(url); });
    menu->addSeparator();
    menu->addAction(tr("Copy Run ID"), this, [id = m_model->runId()] { copyText(id); });
    return menu;
}

void BetaRunDetailView::tick()
{
    // One second tick for the running time, the frame's age and the two-factor countdown.
    if (m_twoFA->isVisible())
        m_twoFA->sync();
    // One reading of the clock serves both the frame's age and the running time, so they can't
    // disagree within a tick.
    const QDateTime now = m_app.clock().now();
    m_live->tick(now);
    if (const std::optional<BetaRun> &run = m_model->run()) {
        // Activity is tested before the start time: a run that is over takes its own duration even
        // without a start. An active one counts from its start, so 10:00:00 to 10:01:30 gives
        // 90000 ms.
        if (!RunStatus::isActive(run->status.wire()))
            m_duration->setText(Fmt::duration(run->effectiveDurationMs(now)));
        else if (!run->startedAt)
            m_duration->setText(QStringLiteral("—"));
        else
            m_duration->setText(Fmt::duration(double(run->startedAt->msecsTo(now))));
    }
}

// May run before anything was read and many times after, so it must tolerate a missing run and
// must not restart things that are already showing.
void BetaRunDetailView::sync()
{
    const std::optional<BetaRun> &run = m_model->run();
    setHeaderText(m_heading, title());
    setHeaderText(m_subtitle, subtitle());
    const bool active = run && RunStatus::isActive(run->status.wire());
    m_liveToggle->setVisible(active);
    m_stop->setVisible(active);
    m_report->setEnabled(run && !active);
    m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
    // Findings read without their run still list, under the failure that names the run.
    if (run || m_model->findingsRead())
        m_content->setCurrentWidget(m_runView);
    else if (m_model->loadState().isFailed()) {
        m_failure->setMessage(m_model->loadState().message);
        m_content->setCurrentWidget(m_failure);
    } else
        m_content->setCurrentWidget(m_spinner);
    if (run) {
        // The badge is rebuilt only when its text changes, since this method runs for many
        // unrelated signals.
        if (m_status->text() != statusBadgeText(run->status)) {
            Capsule *badge = makeStatusBadge(run->status);
            // replaceWidget() hands back the old layout item, which the caller must delete. The
            // old badge itself isn't freed by that, hence deleteLater().
            delete m_statusRow->layout()->replaceWidget(m_status, badge);
            m_status->deleteLater();
            m_status = badge;
        }
        m_phase->setText(run->phaseDetail ? run->phaseDetail->shown(OutsideText::shownLimit, 1) : QString());
        m_phase->setToolTip(run->phaseDetail ? run->phaseDetail->toolTip() : QString());
        // A run that is over may still carry its last phase line, which would read as if work went
        // on.
        m_phase->setVisible(run->phaseDetail && active);
        // Same order as the tiles in buildTiles(). With 12 pages and 40 interactions, the fifth
        // tile gets the value 12 and the detail "40 interactions".
        const std::optional<qint64> counts[]
            = { run->criticalCount, run->highCount, run->mediumCount, run->lowCount, run->pagesVisited };
        for (int i = 0; i < m_tiles.size(); ++i) {
            StatTile::Content content = m_tileLooks[i];
            content.value = ShownText::ours(BetaTesting::countText(counts[i]));
            if (i == 4)
                content.detail = ShownText::ours(tr("%1 interactions").arg(run->interactionsTested));
            m_tiles[i]->setContent(std::move(content));
        }
        const bool waits = run->status == u"twofa_pending";
        // Must be read before setVisible(), which changes the answer. begin() thus runs once when
        // the wait starts and not at each later sync. isHidden() is the panel's own flag, so
        // hiding the whole page doesn't count as a new start.
        const bool appears = waits && m_twoFA->isHidden();
        m_twoFA->setVisible(waits);
        if (appears)
            m_twoFA->begin();
        m_runError->setMessage(run->error ? run->error->shown() : ShownText());
        m_runError->setVisible(run->error && !run->error->isEmpty());
        m_cutNotice->setText(m_model->cutText());
        m_cutNotice->setVisible(!m_cutNotice->text().isEmpty());
    }
    // No status or counts of a run never read.
    m_statusRow->setVisible(run.has_value());
    m_tilesRow->setVisible(run.has_value());
    // The block above sets this banner only for a run, so without one it has to be hidden here.
    if (!run)
        m_runError->hide();
    // A failed reload keeps the run and its findings on screen, and says so.
    m_loadError->setMessage(m_model->loadState().message);
    m_loadError->setVisible(m_model->loadState().isFailed());
    m_banner->setMessage(m_model->actionError().value_or(ShownText()));
    m_banner->setVisible(m_model->actionError().has_value());
    m_twoFA->sync();
    m_live->setVisible(active && m_liveToggle->isChecked());
    // Asks whether the live view would show if the page did. isVisible() would be false on a page
    // not yet on screen, as in the constructor's call, and the divider would stay hidden.
    m_liveDivider->setVisible(m_live->isVisibleTo(this));
    m_live->sync();
    // The message also depends on the run and on whether findings were read, which can change
    // without any row changing.
    syncEmpty();
    m_detail->setVisible(m_model->findingsRead());
    // The inspector exists only after a first finding was selected. The project may load later
    // than that, so its repository is passed on again here.
    if (m_inspector)
        m_inspector->setProjectRepo(m_model->project() ? m_model->project()->githubRepo : std::nullopt);
    // Fills in the running time now instead of up to a second later.
    tick();
}

void BetaRunDetailView::syncDetail()
{
    // Nothing to inspect nor to select while the findings were never read.
    m_detail->setVisible(m_model->findingsRead());
    const std::optional<QString> &id = m_model->selection();
    // Looks the id up again each time, since a selected finding may not have been loaded yet or
    // may be gone. The empty view is shown then, and the id stays selected.
    const bool shown = id && m_model->findingsModel().contains(*id);
    if (!shown) {
        m_detail->setCurrentWidget(m_noSelection);
        return;
    }
    // Made at the first selection, then reused: later ones only change its finding. It stays in
    // the stack while the empty view is in front.
    if (!m_inspector) {
        m_inspector = new BetaFindingInspector(m_app, m_model->findingsModel(), *id,
            m_model->project() ? m_model->project()->githubRepo : std::nullopt);
        m_detail->addWidget(m_inspector);
    }
    m_inspector->setFinding(*id);
    m_detail->setCurrentWidget(m_inspector);
}

void BetaRunDetailView::syncFrame()
{
    m_live->syncFrame();
    // Brings the frame's age up to date together with the new picture.
    tick();
}

} // namespace Pelorin

#include "moc_BetaRunDetailView.cpp"
