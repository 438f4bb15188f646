/*
 * Builds the widgets of the Runs page and keeps them in step with a RunsHistoryModel. Input goes
 * one way: a click, a keystroke or a shortcut calls the model, and the widgets follow when the
 * model's signals reach the sync methods, which read the model again instead of carrying values.
 * Loading starts with the first show. Opened runs, comparisons and analytics are routes on the
 * model's path, which the stack turns into widgets through pageFor. The build methods have to run
 * before the first sync call, because the sync methods use the widgets those create.
 */
#include "Runs/RunsHistoryView.h"

#include "Runs/RunCompareModel.h"
#include "Runs/RunCompareView.h"
#include "Runs/RunsKanbanBoard.h"
#include "Runs/RunsPanels.h"
#include "Runs/RunsTableView.h"
#include "Shared/NavPath.h"
#include "Widgets/Cards.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NamePicker.h"
#include "Widgets/NavStack.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"
#include "Workflows/RunsSheetModels.h"
#include "Workflows/RunsSheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

namespace {

// `elided`: one line that ends in "…" where the row is short of room, for a name from outside.
QLabel *historySecondary(const ShownText &text = {}, bool elided = false)
{
    QLabel *label = elided ? new ElidedLabel(text) : new QLabel(text);
    // A QLabel guesses the format of its text by default, so a name from outside that holds tags
    // would be drawn as rich text; plain text shows it as it is.
    label->setTextFormat(Qt::PlainText);
    // A palette holds a copy of the colour, not a link to the theme. The same lambda therefore
    // runs once now and again at each scheme change; with the label as the connection's context,
    // it ends with the label.
    const auto tint = [label] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::secondaryLabel());
        label->setPalette(palette);
    };
    tint();
    QObject::connect(&Theme::instance(), &Theme::schemeChanged, label, tint);
    return label;
}

QWidget *historyDivider()
{
    return new RunsHairline;
}

} // namespace

// A content-unavailable view: a large symbol, a title and a description, centred.
QWidget *runsUnavailableView(const ShownText &title, const QString &symbol, const ShownText &description)
{
    return new EmptyState(symbol, title, description);
}

RunsHistoryView::RunsHistoryView(RunsHistoryModel &model, RunsPageFactories factories, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_factories(std::move(factories))
{
    // buildContent() runs here, while the stack is being made, and creates the widgets that the
    // connections and the sync calls below dereference. Nothing that touches m_search, m_table or
    // the others can move above this line. The lambda is called later, for routes on the model's
    // path.
    m_stack = new NavStack(
        model.path(), buildContent(), [this](const QVariant &route) { return pageFor(route); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    connect(&model, &RunsHistoryModel::queryChanged, this, &RunsHistoryView::syncQuery);
    // The text is written only where it differs. While the user types, the field already holds
    // what the model was just given, and setText() would throw the cursor to the end and drop the
    // undo history.
    connect(&model, &RunsHistoryModel::searchTextChanged, this, [this] {
        if (m_search->text() != m_model.searchText())
            m_search->setText(m_model.searchText());
    });
    // The signal stands for the list of workflows and for the error of listing them, so it updates
    // both the filter's choices and the banner.
    connect(&model, &RunsHistoryModel::workflowsChanged, this, &RunsHistoryView::syncWorkflows);
    connect(&model, &RunsHistoryModel::workflowsChanged, this, &RunsHistoryView::syncMessage);
    connect(&model, &RunsHistoryModel::datesChanged, this, &RunsHistoryView::syncDates);
    connect(&model, &RunsHistoryModel::messageChanged, this, &RunsHistoryView::syncMessage);
    connect(&model, &RunsHistoryModel::modeChanged, this, &RunsHistoryView::syncMode);
    connect(&model, &RunsHistoryModel::stateChanged, this, [this] {
        m_refresh->setLoading(m_model.state().kind == LoadState::Kind::Loading);
        syncOverlay();
    });
    // The rows are new while the selection is kept as ids in the model, so the table is told again
    // which rows to select. The range and the count depend on the rows too.
    connect(&model, &RunsHistoryModel::runsChanged, this, [this] {
        m_table->selectIds(m_model.selection());
        syncBoard();
        syncOverlay();
        syncPager();
    });
    connect(&model, &RunsHistoryModel::totalsChanged, this, &RunsHistoryView::syncPager);
    connect(&model, &RunsHistoryModel::selectionChanged, this, [this] {
        m_table->selectIds(m_model.selection());
        syncPager();
        syncDetail();
    });
    connect(&model, &RunsHistoryModel::sheetsChanged, this, &RunsHistoryView::syncSheets);
    connect(&model.table(), &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &from, const QModelIndex &to) {
            // Cards are measured when drawn, not by the table's duration ticks; a burst of step
            // events is one update.
            if (from.column() == RunsTableModel::Duration && to.column() == RunsTableModel::Duration)
                return;
            // The first change sets the flag and queues one update; later changes find it set and
            // add nothing. Five step events handled before control is back in the event loop thus
            // redraw the board once, with the rows as they are by then.
            if (!std::exchange(m_boardPending, true))
                QTimer::singleShot(0, this, [this] {
                    // Cleared before the board is filled, so that a change arriving from here on
                    // queues an update of its own.
                    m_boardPending = false;
                    syncBoard();
                });
        });
    // The model reports changes only, so the values it already has are read once here.
    // syncWorkflows() fills the filter's choices and then selects the current one through
    // syncQuery().
    syncQuery();
    syncWorkflows();
    syncDates();
    syncMessage();
    syncMode();
    syncPager();
    syncDetail();
    syncOverlay();
}

// Makes the page together with its model. The view needs the model in its constructor, so the
// model is first parented to a plain holder, and the holder is given to the view once that exists:
// the model then lives until the view's children are deleted, after the view's destructor body has
// run. Clock and navigation are not named in the initializer and take their defaults, the system
// clock and the navigation of the runner's auth.
RunsHistoryView *RunsHistoryView::make(WFRunnerLink runner, EventStream &events, UserDefaults &defaults,
    RunsPageFactories factories, QWidget *parent)
{
    auto *holder = new QObject;
    auto *model = new RunsHistoryModel(
        {
            .runner = runner,
            .events = events,
            .defaults = defaults,
            .chooseSaveLocation = [](const QString &proposed) -> std::optional<QString> {
                QFileDialog dialog(QApplication::activeWindow(), QObject::tr("Export CSV"));
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.setNameFilter(QObject::tr("CSV (*.csv)"));
                // Added by the dialog when the name is typed without a suffix: "may" is returned
                // as "may.csv".
                dialog.setDefaultSuffix(QStringLiteral("csv"));
                dialog.selectFile(proposed);
                if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                    return std::nullopt;
                return dialog.selectedFiles().constFirst();
            },
            .copyText =
                [](const QString &text) {
                    QClipboard *clipboard = QGuiApplication::clipboard();
                    clipboard->clear();
                    clipboard->setText(text);
                },
        },
        holder);
    auto *view = new RunsHistoryView(*model, std::move(factories), parent);
    holder->setParent(view);
    return view;
}

void RunsHistoryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget is shown again whenever the user comes back to it, and each start() loads the list
    // anew; the flag keeps it to the first show.
    if (!m_started) {
        m_started = true;
        m_model.start();
    }
}

QWidget *RunsHistoryView::buildContent()
{
    auto *content = new QWidget;
    // A failed refresh over the runs kept from before: logged as it shows, as every page's.
    m_reloadError
        = ErrorBanner::forReload(QStringLiteral("Runs/RunsHistoryView.cpp"), [this] { m_model.reload(); });
    Column {
        buildHeader(),
        buildFilterBar(),
        historyDivider(),
        buildMessageLine(),
        m_reloadError,
        buildBody(),
        historyDivider(),
        buildPager(),
    }
        .attachTo(content);
    static_cast<QBoxLayout *>(content->layout())->setStretch(5, 1);
    const auto pageKey = [this, content](QKeySequence keys, auto action) {
        // The context limits the keys to the time when the focus is in the list page or a widget
        // inside it, so they don't turn pages of the list from a run opened over it.
        auto *shortcut = new QShortcut(keys, content, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    pageKey(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), [this] { m_model.previousPage(); });
    pageKey(QKeySequence(Qt::CTRL | Qt::Key_BracketRight), [this] { m_model.nextPage(); });
    return content;
}

QWidget *RunsHistoryView::buildHeader()
{
    m_search = new QLineEdit;
    m_search->setPlaceholderText(tr("Search workflow names"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::get(QStringLiteral("magnifyingglass")), QLineEdit::LeadingPosition);
    // Wide enough for the whole prompt beside the search symbol and the clear button, which a
    // crowded header would otherwise cut to "Search workflow …".
    m_search->setMinimumWidth(
        std::min(240, m_search->fontMetrics().horizontalAdvance(m_search->placeholderText()) + 64));
    // The same 240 caps the minimum above, so the minimum can't exceed the maximum: a prompt 150
    // wide gives a minimum of 214, one of 200 would give 264 and is held at 240.
    m_search->setMaximumWidth(240);
    // textEdited fires for the user's typing and not for setText(), so text written by the model
    // doesn't come back to it as input.
    connect(
        m_search, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setSearchText(text); });
    // textChanged fires for changes made in code as well, so only the empty text is passed on.
    // Deleting the last character by hand reaches the model through both connections, with the
    // same empty text.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty()) // the clear button
            m_model.setSearchText(text);
    });

    m_mode = new SegmentedControl;
    QStringList labels;
    for (const RunsViewMode mode : RunsViewModes::all())
        labels.append(RunsViewModes::rawValue(mode));
    m_mode->setOptions(labels);
    m_mode->setToolTip(tr("Table, list with detail, or a board by status"));
    m_mode->setAccessibleName(tr("View"));
    // The segments are added in the order of RunsViewModes::all(), so the index is looked up in
    // that list, as syncMode() does the other way round. An index outside the list gives Table.
    connect(m_mode, &ChoiceButtons::activated, this,
        [this](int index) { m_model.setMode(RunsViewModes::all().value(index, RunsViewMode::Table)); });

    m_actions = new QToolButton;
    m_actions->setText(tr("Actions"));
    m_actions->setIcon(Icons::get(QStringLiteral("ellipsis.circle")));
    m_actions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_actions->setToolTip(tr("Export and clean up runs"));
    m_actions->setPopupMode(QToolButton::InstantPopup);
    m_actions->setAutoRaise(true);
    auto *menu = new QMenu(m_actions);
    menu->addAction(tr("Export Matching Runs as CSV…"), this, [this] { m_model.startExportCSV(); });
    QAction *selected = menu->addAction(
        tr("Export Selected Runs as CSV…"), this, [this] { m_model.exportSelected(m_model.selectedRuns()); });
    menu->addSeparator();
    menu->addAction(tr("Delete Runs Older Than…"), this, [this] { m_model.setShowBulkDelete(true); });
    // Whether runs are selected is asked each time the menu opens, so the item needs no update
    // while the menu is closed.
    connect(menu, &QMenu::aboutToShow, this,
        [this, selected] { selected->setEnabled(!m_model.selection().isEmpty()); });
    m_actions->setMenu(menu);

    m_refresh = new RefreshButton;
    m_refresh->setLive(true);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_model.reload(); });

    // The page's title over the count, as every page shows; short of room the controls go under
    // them instead of squeezing the count, the search prompt and the view segments.
    auto *header = new QWidget;
    header->setLayout(
        pageHeader(ShownText::ours(tr("Runs")), m_subtitle, { m_search, m_mode, m_actions, m_refresh }));
    return header;
}

QWidget *RunsHistoryView::buildFilterBar()
{
    m_status = new QComboBox;
    m_status->setAccessibleName(tr("Status"));
    m_status->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const WFRunStatusFilter status : WFRunStatusFilters::all())
        m_status->addItem(WFRunStatusFilters::label(status), int(status));
    // The filter is read from the item's data, not from its position, so the order of the items is
    // free. activated comes from the user's choice alone: syncQuery() can set the index without
    // setting the filter again.
    connect(m_status, &QComboBox::activated, this,
        [this](int index) { m_model.setStatusFilter(WFRunStatusFilter(m_status->itemData(index).toInt())); });

    m_workflow = new QComboBox;
    m_workflow->setAccessibleName(tr("Workflow"));
    fitNamePicker(m_workflow);
    connect(m_workflow, &QComboBox::activated, this, [this](int index) {
        // "All workflows" carries an empty id, which becomes no filter at all rather than a filter
        // for an empty id.
        const QString id = m_workflow->itemData(index).toString();
        m_model.setWorkflowFilter(id.isEmpty() ? std::nullopt : std::optional(id));
    });

    m_dates = new QCheckBox(tr("Dates"));
    // Unlike activated of the combo boxes, toggled fires for changes made in code too, and so does
    // dateChanged of the two date fields below. syncDates() has to block all three while it
    // writes.
    connect(m_dates, &QCheckBox::toggled, this, [this](bool on) { m_model.setUseDates(on); });
    const auto dateEdit = [this](const QString &name) {
        auto *edit = new QDateEdit;
        edit->setAccessibleName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        return edit;
    };
    m_from = dateEdit(tr("From"));
    m_to = dateEdit(tr("To"));
    m_dash = historySecondary(ShownText::ours(QStringLiteral("–")));
    connect(m_from, &QDateEdit::dateChanged, this, [this](QDate date) { m_model.setFromDate(date); });
    connect(m_to, &QDateEdit::dateChanged, this, [this](QDate date) { m_model.setToDate(date); });

    m_clear = new QPushButton(tr("Clear Filters"));
    m_clear->setFlat(true);
    m_clear->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(link); border: none; padding: 2px 4px; }"));
    setPointer(m_clear);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_model.clearFilters(); });

    return Row { m_status, m_workflow, m_dates, m_from, m_dash, m_to, Stretch(), m_clear, spacing(10),
        margins(12, 7) }
        .emerge();
}

QWidget *RunsHistoryView::buildMessageLine()
{
    m_messageLine = new TintedPanel({});
    m_messageIcon = new QLabel;
    m_messageText = new QLabel;
    m_messageText->setWordWrap(true);
    m_messageText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_messageText->setFont(Theme::callout(font()));
    // Room for two lines of the callout font, with 2 pixels to spare: a line spacing of 16 gives
    // 34. A longer message doesn't push the list further down.
    m_messageText->setMaximumHeight(QFontMetrics(m_messageText->font()).lineSpacing() * 2 + 2);
    auto *close = new QToolButton;
    close->setIcon(Icons::get(QStringLiteral("xmark")));
    close->setAutoRaise(true);
    close->setAccessibleName(tr("Close"));
    connect(close, &QToolButton::clicked, this, [this] { m_model.setMessage(std::nullopt); });
    Row { m_messageIcon, { m_messageText }, Stretch(), close, spacing(8), margins(12, 6) }.attachTo(
        m_messageLine);
    // Item 1 is the text, after the icon at 0; it takes width so that a message wraps only where
    // the row is really full.
    static_cast<QBoxLayout *>(m_messageLine->layout())->setStretch(1, 1);
    return m_messageLine;
}

QWidget *RunsHistoryView::buildBody()
{
    m_table = new RunsTableView;
    m_table->setModel(&m_model.table());
    // The selection goes round: the table reports ids, the model stores them and signals, and the
    // table is told to select them. The round ends because the model signals only when the set has
    // changed.
    connect(m_table, &RunsTableView::idsSelected, this,
        [this](const QSet<QString> &ids) { m_model.setSelection(ids); });
    connect(m_table, &RunsTableView::runActivated, this, [this](const QString &id) { m_model.openRun(id); });
    connect(m_table, &QWidget::customContextMenuRequested, this, &RunsHistoryView::showRowMenu);
    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
        [this](int section, Qt::SortOrder order) {
            if (m_model.setSortOrder(section, order == Qt::AscendingOrder))
                return;
            // Not a sortable column: the indicator stays where the list's order is.
            QSignalBlocker block(m_table->horizontalHeader());
            // Moving the indicator emits sortIndicatorChanged again, which would call this handler
            // from within itself; hence the blocker. With the list sorted by Started, descending,
            // a click on a column that can't be sorted puts the arrow back on Started, descending.
            m_table->horizontalHeader()->setSortIndicator(
                m_model.sortColumn(), m_model.sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
        });

    QWidget *empty = new QStackedWidget;
    auto *emptyStack = static_cast<QStackedWidget *>(empty);
    emptyStack->addWidget(
        runsUnavailableView(ShownText::ours(tr("No Runs Yet")), QStringLiteral("clock.arrow.circlepath"),
            ShownText::ours(
                tr("Workflow runs from this computer, schedules, the CLI and the agent appear here."))));
    emptyStack->addWidget(runsUnavailableView(ShownText::ours(tr("No Matching Runs")),
        QStringLiteral("line.3.horizontal.decrease.circle"),
        ShownText::ours(tr("No run matches these filters."))));
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { m_model.reload(); }, empty);
    // Page 0 says that there are no runs, page 1 that none match. The choice follows the query
    // alone; whether either is seen is up to the overlay around the stack.
    connect(&m_model, &RunsHistoryModel::queryChanged, emptyStack,
        [this, emptyStack] { emptyStack->setCurrentIndex(m_model.query().isFiltered() ? 1 : 0); });

    auto *tableArea = overlaid(m_table, m_overlay);
    tableArea->setMinimumWidth(380);

    m_detail = new QWidget;
    m_detail->setMinimumWidth(420);
    auto *detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);

    m_split = new FitSplitter;
    m_split->addWidget(tableArea);
    m_split->addWidget(m_detail);
    m_split->setCollapsible(0, false);
    m_split->setCollapsible(1, false);
    // Extra width goes to the detail, while the table keeps its own. Neither side can be dragged
    // shut, and their minimum widths, 380 and 420, hold while both are shown.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({ 520, 600 });

    // The time comes from the model's clock, the one its durations are measured to, so cards and
    // table rows count from the same now.
    m_board = new RunsKanbanBoard([this](const QString &id) { m_model.openRun(id); },
        [this](const QString &id) { m_model.startStop({ id }); },
        [this](const QString &id) { m_model.copyRunId(id); }, [this] { return m_model.now(); });

    m_body = new QStackedWidget;
    m_body->addWidget(m_split);
    m_body->addWidget(m_board);
    return m_body;
}

QWidget *RunsHistoryView::buildPager()
{
    m_selected = historySecondary();
    m_compare = new QPushButton(tr("Compare"));
    m_compare->setFlat(true);
    m_compare->setToolTip(tr("Compare 2 to 4 runs side by side"));
    connect(m_compare, &QPushButton::clicked, this, [this] { m_model.compareSelection(); });
    m_range = historySecondary();
    m_page = historySecondary();
    const auto arrow = [this](const char *symbol, const QString &tip) {
        auto *button = new QToolButton;
        button->setIcon(Icons::get(QString::fromLatin1(symbol)));
        button->setAutoRaise(true);
        button->setToolTip(tip);
        return button;
    };
    m_previous = arrow("chevron.left", tr("Previous page (Ctrl+[)"));
    m_next = arrow("chevron.right", tr("Next page (Ctrl+])"));
    connect(m_previous, &QToolButton::clicked, this, [this] { m_model.previousPage(); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_model.nextPage(); });
    for (QWidget *label : { static_cast<QWidget *>(m_selected), static_cast<QWidget *>(m_range),
             static_cast<QWidget *>(m_page), static_cast<QWidget *>(m_compare) })
        label->setFont(Theme::callout(font()));
    return Row { m_selected, m_compare, Stretch(), m_range, m_previous, m_page, m_next, spacing(10),
        margins(12, 6) }
        .emerge();
}

// Builds the widget for one route: a bar with the way back and a title, and the content under it.
// A value that is no RunsRoute gives null. Where a factory is not set or returns nothing, an empty
// widget takes the content's place, so the bar with its back button is still there.
QWidget *RunsHistoryView::pageFor(const QVariant &value)
{
    const std::optional<RunsRoute> route = RunsRoute::fromVariant(value);
    if (!route)
        return nullptr;
    QWidget *content = nullptr;
    ShownText title;
    switch (route->kind) {
    case RunsRoute::Kind::Run:
        title = ShownText::ours(tr("Run"));
        // The second argument tells the two places of a run's detail apart: false for a page of
        // its own here, true for the pane beside the table in syncDetail().
        content = m_factories.runDetail ? m_factories.runDetail(route->runId, false) : nullptr;
        break;
    case RunsRoute::Kind::Compare:
        title = ShownText::ours(tr("Compare Runs"));
        content = makeComparePage(route->runIds);
        break;
    case RunsRoute::Kind::Analytics:
        title = route->name.shown();
        if (m_factories.analytics) {
            // The callback is handed to a page made elsewhere, which may keep it. The weak pointer
            // makes a call after the model is gone do nothing.
            QPointer<RunsHistoryModel> model(&m_model);
            content = m_factories.analytics(route->workflowId, route->name, [model](const QString &id) {
                if (model)
                    model->openRun(id);
            });
        }
        break;
    }
    auto *page = new QWidget;
    auto *back = new QToolButton;
    back->setText(tr("Runs"));
    back->setIcon(Icons::get(QStringLiteral("chevron.backward")));
    back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back->setAutoRaise(true);
    back->setToolTip(tr("Back to the runs"));
    setPointer(back);
    // Only the path is changed; the stack shows what the path holds.
    connect(back, &QToolButton::clicked, this, [this] { m_model.path().pop(); });
    // The title may be a workflow's name, of any length, so it is elided instead of widening the
    // page.
    QLabel *heading = historySecondary(title, true);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Row { back, heading, Stretch(), spacing(6), margins(10, 4, 12, 4) }.emerge());
    layout->addWidget(historyDivider());
    layout->addWidget(content ? content : new QWidget, 1);
    return page;
}

void RunsHistoryView::showRowMenu(const QPoint &pos)
{
    // The menu is for the ids the table gives for this position, which is in viewport coordinates,
    // as the mapping at the end needs. No items, no menu.
    const QList<RunsMenuItem> items = m_model.rowMenu(m_table->idsAt(pos));
    if (items.isEmpty())
        return;
    QMenu menu(this);
    for (const RunsMenuItem &item : items) {
        QAction *action = menu.addAction(item.label);
        action->setObjectName(item.id);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this, item.action);
        if (item.dividerAfter)
            menu.addSeparator();
    }
    menu.exec(m_table->viewport()->mapToGlobal(pos));
}

void RunsHistoryView::syncQuery()
{
    const RunsQuery &query = m_model.query();
    m_status->setCurrentIndex(m_status->findData(int(query.status)));
    // No filter looks for the empty id and finds "All workflows". An id that isn't among the
    // choices gives -1, which is raised to 0; a filter set before the workflows are listed gets
    // its own name once syncWorkflows() has filled the box and calls this again.
    const int workflow = m_workflow->findData(query.workflowId.value_or(QString()));
    m_workflow->setCurrentIndex(std::max(workflow, 0));
    m_clear->setVisible(query.isFiltered());
    syncPager();
}

void RunsHistoryView::syncWorkflows()
{
    // Clearing and refilling moves the current index several times; nobody should hear of the
    // steps between. Two workflows give "All workflows" at 0, the separator at 1 and the names at
    // 2 and 3, and syncQuery() at the end selects the right one again.
    QSignalBlocker block(m_workflow);
    m_workflow->clear();
    m_workflow->addItem(tr("All workflows"), QString());
    if (!m_model.workflows().isEmpty())
        m_workflow->insertSeparator(1);
    for (const WorkflowChoice &choice : m_model.workflows())
        m_workflow->addItem(choice.name.row(), choice.id);
    syncQuery();
}

void RunsHistoryView::syncDates()
{
    QSignalBlocker blockDates(m_dates);
    QSignalBlocker blockFrom(m_from);
    QSignalBlocker blockTo(m_to);
    m_dates->setChecked(m_model.useDates());
    m_from->setDate(m_model.fromDate());
    // The lower bound has to move before the date is set. Going from 10–20 to 1–5 of a month, the
    // old bound of the 10th would otherwise hold the new end date at the 10th.
    m_to->setMinimumDate(m_model.fromDate());
    m_to->setDate(m_model.toDate());
    for (QWidget *widget :
        { static_cast<QWidget *>(m_from), static_cast<QWidget *>(m_dash), static_cast<QWidget *>(m_to) })
        widget->setVisible(m_model.useDates());
}

// Sorts what there is to say into two places. A message with retry goes to the banner, together
// with the error of listing the workflows, if there is one; any other message goes to the tinted
// line. A finished export and a failed workflow listing can thus show at once, while a failed
// refresh hides the line.
void RunsHistoryView::syncMessage()
{
    const std::optional<RunsMessage> &message = m_model.message();
    const bool reloadFailed = message && message->retry;
    // The workflows of the filter that couldn't be listed are said in the same banner: its Retry
    // reloads both.
    QList<ShownText> failures;
    if (reloadFailed)
        failures.append(message->text);
    if (const std::optional<ShownText> &workflows = m_model.workflowsError())
        failures.append(*workflows);
    m_reloadError->setMessage(OutsideText::lines(failures));
    m_reloadError->setVisible(!failures.isEmpty());
    m_messageLine->setVisible(message.has_value() && !reloadFailed);
    if (!message || reloadFailed)
        return;
    const QColor tint = Theme::color(message->isError ? NamedColor::Orange : NamedColor::Green);
    m_messageIcon->setPixmap(Icons::pixmap(message->isError ? QStringLiteral("exclamationmark.triangle.fill")
                                                            : QStringLiteral("checkmark.circle.fill"),
        16, tint, devicePixelRatioF()));
    m_messageText->setText(message->text);
    const NamedColor named = message->isError ? NamedColor::Orange : NamedColor::Green;
    // The fill is a function that asks the theme for the colour when called, so it captures the
    // colour's name and not the colour of the current scheme.
    static_cast<TintedPanel *>(m_messageLine)->setFill([named] {
        return Theme::withAlpha(Theme::color(named), 0.08);
    });
}

// Refreshes everything that counts: selection, range, page and the header's subtitle. It depends
// on the query, the rows, the totals and the selection, and so is called for a change of each.
void RunsHistoryView::syncPager()
{
    const RunsPager pager = m_model.pager();
    const qsizetype selected = m_model.selection().size();
    m_selected->setVisible(selected > 0);
    m_compare->setVisible(selected > 0);
    m_selected->setText(QString::number(selected) + tr(" selected"));
    m_compare->setEnabled(m_model.canCompareSelection());
    m_range->setText(pager.rangeText());
    m_page->setText(pager.pageText());
    m_previous->setEnabled(pager.canGoBack());
    m_next->setEnabled(pager.canGoForward());
    setHeaderText(m_subtitle, m_model.subtitle());
}

void RunsHistoryView::syncMode()
{
    const RunsViewMode mode = m_model.mode();
    m_mode->setCurrentIndex(int(RunsViewModes::all().indexOf(mode)));
    // Table and Split share the splitter and differ only in whether the detail pane is visible;
    // the board is a page of its own.
    m_body->setCurrentWidget(mode == RunsViewMode::Kanban ? static_cast<QWidget *>(m_board) : m_split);
    m_detail->setVisible(mode == RunsViewMode::Split);
    // The board skips updates while another mode is shown and has to catch up now. The detail
    // depends on the mode as well: on leaving Split its id becomes empty, and the run's pane gives
    // way to the placeholder.
    syncBoard();
    syncDetail();
}

void RunsHistoryView::syncBoard()
{
    // A hidden board is brought up to date when it is shown.
    if (m_model.mode() == RunsViewMode::Kanban)
        m_board->setRuns(m_model.runs());
}

void RunsHistoryView::syncDetail()
{
    const QSet<QString> &selection = m_model.selection();
    const QString id
        = m_model.mode() == RunsViewMode::Split && selection.size() == 1 ? *selection.cbegin() : QString();
    // Unchanged content is kept, so a run's pane isn't rebuilt for nothing: going from two
    // selected runs to three leaves the placeholder alone, both having an empty id. The check for
    // content lets the very first call through, when the empty id already equals the stored one.
    if (m_detailContent && id == m_detailId)
        return;
    m_detailId = id;
    // Deleted from the event loop, not at once, so that code of the old pane that is still running
    // can finish.
    if (m_detailContent)
        m_detailContent->deleteLater();
    if (!id.isEmpty() && m_factories.runDetail)
        m_detailContent = m_factories.runDetail(id, true);
    else
        m_detailContent
            = runsUnavailableView(ShownText::ours(tr("Select a Run")), QStringLiteral("rectangle.split.2x1"),
                ShownText::ours(tr("Its timeline, variables, network and AI analysis appear here.")));
    m_detail->layout()->addWidget(m_detailContent);
}

RunsHistoryView::~RunsHistoryView()
{
    // An open sheet closes when its model goes, which happens among this view's children, after
    // this view's own part is gone: its close must not call back here.
    for (QDialog *sheet : { m_bulkSheet.data(), m_tagSheetView.data() }) {
        if (!sheet)
            continue;
        // Cut before the delete, while the model and the sheet's own model still exist: the sheet
        // holds a reference to the latter. A sheet closed earlier has deleted itself and left its
        // pointer null.
        disconnect(sheet, nullptr, this, nullptr);
        delete sheet;
    }
}

// Opens a sheet for each sheet model that exists and has none yet; the check of the pointer keeps
// a further sheetsChanged from opening a second one. Closing runs through finished, which clears
// the model's flag, and the sheet deletes itself, so the next opening starts with a new sheet on a
// new model.
void RunsHistoryView::syncSheets()
{
    const auto present = [this](QDialog *sheet, auto close) {
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        connect(sheet, &QDialog::finished, this, close);
        // open() returns at once, unlike exec(), so the model's signal that led here isn't held up
        // while the sheet is on screen.
        sheet->open();
    };
    if (RunsBulkDeleteModel *sheet = m_model.bulkDeleteSheet(); sheet && !m_bulkSheet) {
        m_bulkSheet = new RunsBulkDeleteSheet(*sheet, this);
        present(m_bulkSheet, [this] { m_model.setShowBulkDelete(false); });
    }
    if (RunsTagSheetModel *sheet = m_model.tagSheet(); sheet && !m_tagSheetView) {
        m_tagSheetView = new RunsTagSheet(*sheet, this);
        present(m_tagSheetView, [this] { m_model.setTagging(false); });
    }
}

void RunsHistoryView::syncOverlay()
{
    // The overlay needs both the state and whether rows are there, so this runs when either
    // changes.
    m_overlay->setListState(m_model.state(), m_model.runs().isEmpty());
}

} // namespace Pelorin

namespace Pelorin {

QWidget *RunsHistoryView::makeComparePage(const QStringList &runIds)
{
    auto *page = new QWidget;
    // The page owns the comparison's model, so the two go together. The load is started last, when
    // the view that shows it has been built on the model.
    auto *model = new RunCompareModel(m_model.runner(), runIds, m_model.clock(), page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RunCompareView(*model, page));
    model->reload();
    return page;
}

} // namespace Pelorin

#include "moc_RunsHistoryView.cpp"
