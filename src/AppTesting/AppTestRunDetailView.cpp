/*
 * Builds the page of one App Testing run and keeps its widgets in step with the run's model. Input
 * goes to the model as setter calls or detached coroutines; the model's signals come back to the
 * sync functions, which read its present state again instead of relying on what the signal
 * carried. Selection and sort travel both ways, so writes from the model to the table are guarded
 * by a flag or a signal blocker to keep them from coming back as user input. The detail pane is
 * deleted and rebuilt as a whole, one event-loop turn after the change that asked for it. The
 * stack's page numbers and the positions in the left column are fixed numbers shared by several
 * functions and must change together.
 */
#include "AppTesting/AppTestRunDetailView.h"

#include "AppModel/AppModel.h"
#include "AppTesting/AppTestRunParts.h"
#include "AppTesting/AppTestRunTables.h"
#include "AppTesting/AppTestViewKit.h"
#include "Shared/ClockTicker.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "TestingKit/TestingFiles.h"
#include "TestingKit/TestingTextSheet.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace Pelorin {

namespace {

using ResultRows = AppTestResultsTableModel;

// Where a popover of `size` opens under `anchor`: below it, left-aligned, and moved back inside the
// anchor's window (above the anchor when there is no room below), so all of it, Save included, shows.
QPoint popupPosition(const QWidget *anchor, QSize size)
{
    // All the arithmetic is in global coordinates, since the anchor and the popover need not share
    // a parent.
    const QWidget *window = anchor->window();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    // QRect::right() is left + width - 1, hence the + 1. In a window from x 0 that is 800 wide, a
    // 300 wide popover under a button at x 700 moves back to 500. The inner max keeps the upper
    // bound from falling below the lower one when the popover is wider than the window, because
    // std::clamp is undefined for such a pair; the popover then starts at the window's left edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    // With a window from y 0 to 600 and a button from 500 to 530, a 200 high popover would end at
    // 730, so it goes above and starts at 300. When there is no room above either, it stops at the
    // window's top edge and may cover the button.
    if (at.y() + size.height() > area.bottom() + 1)
        at.setY(std::max(area.top(), anchor->mapToGlobal(QPoint(0, 0)).y() - size.height()));
    return at;
}

// The results table's cells: a status capsule (and the flaky mark), the scenario over its viewport,
// monospaced step counts and times.
class ResultCellDelegate : public AppTestCellDelegate
{
public:
    using AppTestCellDelegate::AppTestCellDelegate;

    // Draws the cell by hand on top of the kit's background. Pen, font and render hints are
    // changed between save() and restore(), so they don't leak into the next cell drawn with the
    // same painter.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        paintBackground(painter, option, index);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QRect box = option.rect.adjusted(6, 0, -6, 0);
        const bool selected = option.state & QStyle::State_Selected;
        // On a selected row the text, the viewport line and the capsule take the highlighted ink,
        // because the usual grey and status colours are not chosen for the highlight colour behind
        // them.
        const QColor ink
            = selected ? option.palette.highlightedText().color() : option.palette.text().color();
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        // The beginning of a long outside text: eliding a whole log shaped all of it.
        const QString text = OutsideText::shownPart(index.data().toString());
        switch (index.column()) {
        case ResultRows::StatusColumn: {
            const QRect pill = paintStatusCapsule(painter, box, text, option.font, selected ? &ink : nullptr);
            // The mark depends on the role holding a value at all, not on what the value is: a row
            // that isn't flaky has to return an invalid QVariant, as a stored false would still
            // draw the mark.
            if (index.data(ResultRows::FlakyRole).isValid())
                Icons::get(QStringLiteral("wind"), Theme::color(NamedColor::Orange))
                    .paint(painter, QRect(pill.right() + 5, box.center().y() - 6, 12, 12));
            break;
        }
        case ResultRows::ScenarioColumn: {
            const QString viewport = OutsideText::shownPart(index.data(Qt::UserRole).toString());
            const QFontMetrics top(option.font), bottom(small);
            // The one or two lines are centred as a block. With line heights of 16 and 14 and a
            // centre at y 40, the block is 30 high and starts at 25: the scenario takes 25 to 41
            // and the viewport 41 to 55. Without a viewport the scenario alone is centred.
            const int height = top.height() + (viewport.isEmpty() ? 0 : bottom.height());
            const int y = box.center().y() - height / 2;
            painter->setFont(option.font);
            painter->setPen(ink);
            painter->drawText(QRect(box.left(), y, box.width(), top.height()),
                Qt::AlignLeft | Qt::AlignVCenter, top.elidedText(text, Qt::ElideRight, box.width()));
            if (!viewport.isEmpty()) {
                painter->setFont(small);
                painter->setPen(selected ? ink : Theme::secondaryLabel());
                painter->drawText(QRect(box.left(), y + top.height(), box.width(), bottom.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    bottom.elidedText(viewport, Qt::ElideRight, box.width()));
            }
            break;
        }
        // Steps and time share this branch; steps keep the main ink while times are drawn in the
        // secondary colour unless the row is selected.
        default: {
            const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            painter->setFont(mono);
            painter->setPen(
                selected || index.column() == ResultRows::StepsColumn ? ink : Theme::secondaryLabel());
            painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(mono).elidedText(text, Qt::ElideRight, box.width()));
        }
        }
        painter->restore();
    }
};

// The status filter, its counts renamed in place as results arrive.
class ResultFilterBar : public SegmentedControl
{
public:
    using SegmentedControl::relabel;
    using SegmentedControl::SegmentedControl;
};

// The line is created without a parent; the layout it is added to gives it one, and with it an
// owner.
QFrame *runDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

AppTestRunDetailView *AppTestRunDetailView::make(AppModel &app, const QString &runId,
    const std::optional<Outside> &title, const std::optional<QString> &titleProject, NavPath &path)
{
    // The file helpers are handed over before the view exists, as the view needs the finished
    // model first. They share this holder, which is filled once the view is built. Being a
    // QPointer it turns null when the view is destroyed, so it never dangles.
    auto host = std::make_shared<QPointer<QWidget>>();
    auto *model = new AppTestRunDetailModel(app, path, runId, title, titleProject, appTestDesktopFiles(host));
    auto *view = new AppTestRunDetailView(model);
    *host = view;
    return view;
}

AppTestRunDetailView::AppTestRunDetailView(AppTestRunDetailModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_stop(appTestToolButton(tr("Stop"), QStringLiteral("stop.fill"), tr("Stop the run (Ctrl+.)")))
    , m_rerun(appTestToolButton(tr("Rerun Failed"), QStringLiteral("arrow.counterclockwise"),
          tr("Start a new run with only the failed scenarios (Shift+Ctrl+R)")))
    , m_notes(appTestToolButton(tr("Notes"), QStringLiteral("note.text"), tr("Run notes")))
    , m_report(appTestToolButton(
          tr("Report"), QStringLiteral("doc.richtext"), tr("Run report with grade, coverage and exports")))
    , m_refresh(new RefreshButton)
    , m_more(appTestToolButton(tr("More"), QStringLiteral("ellipsis.circle"), QString()))
    , m_stack(new QStackedWidget)
    , m_failure(new EmptyState)
    , m_header(new AppTestRunHeader([app = &model->app()](const QUrl &url) { app->openInBrowser(url); }))
    , m_banner(new ErrorBanner(QStringLiteral("AppTesting/AppTestRunDetailView.cpp")))
    , m_filter(new ResultFilterBar)
    , m_table(new QTableView)
    , m_tableEmpty(new EmptyState)
{
    // From here the view owns the model. Callbacks that can run after the page has gone therefore
    // hold a QPointer to the model and test it before use.
    model->setParent(this);
    m_liveModel = new AppTestLiveStepsModel(*model, this);
    m_rows = new AppTestResultsTableModel(*model, this);
    m_live = new AppTestLiveStepsList(m_liveModel);

    QPalette stopPalette = m_stop->palette();
    stopPalette.setColor(QPalette::ButtonText, Theme::color(NamedColor::Red));
    m_stop->setPalette(stopPalette);
    // The click handler can't await a coroutine, so the action is detached and the handler returns
    // at once; a failure comes back through the model's action error, which the banner shows.
    connect(m_stop, &QToolButton::clicked, this, [this] { detach(m_model->stop()); });
    connect(m_rerun, &QToolButton::clicked, this, [this] { detach(m_model->rerunFailed()); });
    connect(m_notes, &QToolButton::clicked, this, &AppTestRunDetailView::toggleNotes);
    connect(m_report, &QToolButton::clicked, this, [this] { m_model->openReport(); });
    m_refresh->setLive(false);
    connect(m_refresh, &RefreshButton::clicked, this, [this] { m_model->refresh(); });
    m_more->setPopupMode(QToolButton::InstantPopup);
    auto *more = new QMenu(m_more);
    // The menu is filled anew at each opening, because its entries depend on the run and project
    // known at that moment. clear() deletes the previous entries, which the menu owns.
    connect(more, &QMenu::aboutToShow, this, [this, more] {
        more->clear();
        fillMore(*more);
    });
    m_more->setMenu(more);
    const auto shortcut = [this](const QKeySequence &keys, QToolButton *button) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut belongs to the page, not to the button, so it would fire even with the
        // button hidden or disabled. The check makes the keys work just when a click could, and
        // click() takes the same path as the mouse.
        connect(s, &QShortcut::activated, button, [button] {
            if (button->isVisible() && button->isEnabled())
                button->click();
        });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), m_stop);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), m_rerun);

    m_frame = new PageFrame(m_model->pageTitle(), { m_stop, m_rerun, m_notes, m_report, m_refresh, m_more });
    m_frame->setBackVisible(true);
    connect(m_frame, &PageFrame::backRequested, this, [this] { m_model->path().pop(); });

    // Spinner, failure, run.
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    m_failure->setAction(ShownText::ours(tr("Try Again")), [this] { m_model->refresh(); });

    auto *runPage = new QWidget;
    auto *runColumn = new QVBoxLayout(runPage);
    runColumn->setContentsMargins(0, 0, 0, 0);
    runColumn->setSpacing(0);
    runColumn->addWidget(m_header);
    // There are two banners because their retries differ: this one repeats the failed action,
    // while the one below it loads the page again.
    m_banner->setRetry([this] { m_model->retryAction(); });
    m_banner->hide();
    runColumn->addWidget(m_banner);
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("AppTesting/AppTestRunDetailView.cpp"), [this] { m_model->refresh(); });
    runColumn->addWidget(m_loadError);
    runColumn->addWidget(runDivider());
    auto *split = new FitSplitter;
    split->setChildrenCollapsible(false);
    // Both panes fit side by side in the page beside the sidebar of the smallest window (645 px);
    // narrower, beside the agent, they stack.
    auto *left = new QWidget;
    left->setMinimumWidth(300);
    m_leftColumn = new QVBoxLayout(left);
    m_leftColumn->setContentsMargins(0, 0, 0, 0);
    m_leftColumn->setSpacing(0);
    // The order in this column matters: the live list is item 0 and its divider item 1, and
    // syncRun() inserts the dry-run preview at 2 and 3, above the filter bar. Adding a widget
    // before the bar means changing those positions too.
    m_leftColumn->addWidget(m_live);
    auto *liveDivider = runDivider();
    // syncRun() finds the divider by this name and uses it without a null check, so the two
    // strings have to stay the same.
    liveDivider->setObjectName(QStringLiteral("liveDivider"));
    m_leftColumn->addWidget(liveDivider);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 8, 10, 8);
    bar->addWidget(m_filter);
    bar->addStretch(1);
    m_leftColumn->addLayout(bar);
    connect(m_filter, &SegmentedControl::activated, this, [this](int index) {
        // The list follows the order of the segments set in syncFilter(): 0 is all, 1 failing, 2
        // passed. An index outside the list falls back to "all".
        static const QStringList values { QStringLiteral("all"), QStringLiteral("failing"),
            QStringLiteral("passed") };
        m_model->setStatusFilter(values.value(index, values.first()));
    });

    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSortingEnabled(true);
    // This is the model's own starting sort, so header and rows agree from the first paint.
    m_table->horizontalHeader()->setSortIndicator(ResultRows::StatusColumn, Qt::AscendingOrder);
    m_table->verticalHeader()->hide();
    // Leaves room for the two lines the scenario cell draws: a font height of 17 gives rows of 42
    // px. One fixed height also spares the table from measuring each row.
    m_table->verticalHeader()->setDefaultSectionSize(QFontMetrics(m_table->font()).height() * 2 + 8);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setItemDelegate(new ResultCellDelegate(m_table));
    QHeaderView *header = m_table->horizontalHeader();
    header->setHighlightSections(false);
    // Set before the widths, since the header raises a narrower section to its minimum; the steps
    // column below needs exactly these 50 px.
    header->setMinimumSectionSize(50);
    header->resizeSection(ResultRows::StatusColumn, 100);
    header->resizeSection(ResultRows::StepsColumn, 50);
    header->resizeSection(ResultRows::TimeColumn, 60);
    header->setSectionResizeMode(ResultRows::ScenarioColumn, QHeaderView::Stretch);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder) {
        if (section != ResultRows::StepsColumn)
            return;
        // Steps does not sort: back to the sort in effect.
        const AppTestResultSort sort = m_model->sort();
        // Turns the model's sort column into the table's column number; the two enumerations are
        // separate, and here the table also has a steps column that the model can't sort by.
        const int shown = sort.column == AppTestResultSort::Column::Scenario ? ResultRows::ScenarioColumn
            : sort.column == AppTestResultSort::Column::Time                 ? ResultRows::TimeColumn
                                                                             : ResultRows::StatusColumn;
        // Unblocked, moving the indicator back would emit this same signal again and make the
        // table sort once more for an order already in effect.
        QSignalBlocker block(m_table->horizontalHeader());
        m_table->horizontalHeader()->setSortIndicator(shown, sort.order);
    });
    // Has to come after setModel(), which gives the table a new selection model; a connection to
    // an earlier one would hear nothing.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_syncingSelection)
            return;
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        // An empty table selection is not passed on, so the model keeps its selected result when
        // the table merely loses its highlighted row.
        if (!rows.isEmpty())
            m_model->setSelection(m_rows->idAt(rows.first().row()));
    });
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = m_table->indexAt(position);
        if (!index.isValid())
            return;
        QMenu menu;
        fillRowMenu(menu, m_rows->idAt(index.row()));
        // For a scroll area such as the table the requested position is in viewport coordinates.
        // Mapping it from the table itself would shift the menu by the height of the header.
        if (!menu.isEmpty())
            menu.exec(m_table->viewport()->mapToGlobal(position));
    });
    auto *grid = new QGridLayout;
    grid->addWidget(m_table, 0, 0);
    grid->addWidget(m_tableEmpty, 0, 0);
    // The empty view lies in the same grid cell as the table, so without this it would take the
    // clicks meant for the header underneath.
    m_tableEmpty->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_leftColumn->addLayout(grid, 1);

    auto *right = new QWidget;
    // With the left pane's 300 this makes 620, which leaves 25 of the 645 px for the splitter
    // handle and margins. Raising either minimum uses up that reserve and makes the panes stack
    // sooner.
    right->setMinimumWidth(320);
    m_detailColumn = new QVBoxLayout(right);
    m_detailColumn->setContentsMargins(0, 0, 0, 0);
    split->addWidget(left);
    split->addWidget(right);
    // Extra width goes to the detail pane; the list keeps its width when the window grows.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({ 420, 600 });
    runColumn->addWidget(split, 1);

    // The order gives the page numbers 0 for the spinner, 1 for the failure and 2 for the run,
    // which stage(), syncState() and syncRun() use as plain integers.
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(runPage);
    m_frame->setBody(m_stack);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    new TestingToast(m_model->toast(), this);

    // Moves the header's clock along once a second while the run is active; the times of a
    // finished run no longer change, so those ticks do nothing.
    m_ticker = new ClockTicker(m_model->app().clock(), std::chrono::seconds(1), [this] {
        if (m_model->isActive())
            m_header->tick(m_model->app().clock().now());
    });
    m_ticker->setParent(this);

    connect(m_model, &AppTestRunDetailModel::loadStateChanged, this, &AppTestRunDetailView::syncState);
    connect(m_model, &AppTestRunDetailModel::runChanged, this, &AppTestRunDetailView::syncRun);
    connect(m_model, &AppTestRunDetailModel::projectChanged, this, &AppTestRunDetailView::syncRun);
    connect(m_model, &AppTestRunDetailModel::resultsReset, this, &AppTestRunDetailView::syncResults);
    // A live result changes the detail only when it is the one selected.
    const auto resultChanged = [this](qsizetype index) {
        syncFilter();
        m_rerun->setVisible(m_model->showsRerun());
        // The selection is optional, so with nothing selected the comparison is false and the
        // detail stays as it is. The filter bar and the rerun button are refreshed for every
        // result, as any of them can change the failing count.
        if (m_model->selection() == m_model->results().at(index).id.wire())
            syncDetail();
    };
    connect(m_model, &AppTestRunDetailModel::resultAppended, this, resultChanged);
    connect(m_model, &AppTestRunDetailModel::resultReplaced, this, resultChanged);
    connect(m_model, &AppTestRunDetailModel::statusFilterChanged, this, &AppTestRunDetailView::syncFilter);
    connect(m_model, &AppTestRunDetailModel::sortChanged, this, [this] {
        const AppTestResultSort sort = m_model->sort();
        const int shown = sort.column == AppTestResultSort::Column::Scenario ? ResultRows::ScenarioColumn
            : sort.column == AppTestResultSort::Column::Time                 ? ResultRows::TimeColumn
                                                                             : ResultRows::StatusColumn;
        // Shows the model's sort without reporting it back; an unblocked header would hand the
        // same order to the table as if the user had clicked.
        QSignalBlocker block(m_table->horizontalHeader());
        m_table->horizontalHeader()->setSortIndicator(shown, sort.order);
    });
    // A reset clears the table's selection, so the selected row is set again from the model. Qt
    // calls slots in the order they were connected, and setModel() came earlier, so the table's
    // own clearing runs first and doesn't undo this.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &AppTestRunDetailView::syncSelectionFromModel);
    connect(m_model, &AppTestRunDetailModel::selectionChanged, this, [this] {
        syncSelectionFromModel();
        syncDetail();
    });
    connect(m_model, &AppTestRunDetailModel::explainingChanged, this, &AppTestRunDetailView::syncDetail);
    connect(m_model, &AppTestRunDetailModel::liveStepInserted, this, [this] {
        const bool shown = m_model->isActive() && !m_model->liveSteps().isEmpty();
        // syncRun() redoes the header and more, so it runs only when the list has to appear or
        // vanish, typically at the first step and not at each later one. isVisibleTo() tells
        // whether the list would show with the page, even while the page itself is hidden.
        if (m_live->isVisibleTo(this) != shown)
            syncRun();
    });
    connect(m_model, &AppTestRunDetailModel::actionErrorChanged, this, [this] {
        m_banner->setVisible(m_model->actionError().has_value());
        m_banner->setMessage(m_model->actionError().value_or(ShownText()));
    });
    connect(m_model, &AppTestRunDetailModel::textSheetChanged, this, &AppTestRunDetailView::showTextSheet);
    // The model's signals report changes only, so whatever it holds already has to be drawn once
    // by hand. This comes last, when every widget the sync functions touch exists.
    syncState();
    syncRun();
    syncResults();
}

AppTestRunDetailView::~AppTestRunDetailView() = default;

void AppTestRunDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start();
}

AppTestRunDetailView::Stage AppTestRunDetailView::stage() const
{
    return m_stack->currentIndex() == 2 ? Stage::Run
        : m_stack->currentIndex() == 1  ? Stage::Failure
                                        : Stage::Spinner;
}

void AppTestRunDetailView::syncState()
{
    const LoadState &state = m_model->loadState();
    m_refresh->setLoading(state.kind == LoadState::Kind::Loading);
    m_failure->set(
        QStringLiteral("exclamationmark.triangle"), ShownText::ours(tr("Couldn't load run")), state.message);
    // Results read show, and a failed run above them is said in the banner.
    const bool shown = m_model->run() || m_model->resultsRead();
    // Content wins over the load state: results without a run still give page 2, with the failure
    // in the banner. Nothing read and a failed load gives page 1, and nothing read so far gives
    // the spinner.
    m_stack->setCurrentIndex(shown ? 2 : state.isFailed() ? 1 : 0);
    m_loadError->showReload(state, shown);
    syncFilter(); // the results' empty view says when they couldn't be read
    syncDetail();
}

void AppTestRunDetailView::syncRun()
{
    m_frame->setTitle(m_model->pageTitle());
    m_frame->setSubtitle(m_model->subtitle());
    const std::optional<AppTestRun> &run = m_model->run();
    // The same choice as in syncState(), made here too because the run can arrive before the load
    // state changes; otherwise the spinner would cover a run already known.
    m_stack->setCurrentIndex(run || m_model->resultsRead() ? 2 : m_model->loadState().isFailed() ? 1 : 0);
    m_header->setVisible(run.has_value());
    m_stop->setVisible(m_model->showsStop());
    m_rerun->setVisible(m_model->showsRerun());
    m_report->setEnabled(m_model->canOpenReport());
    m_notes->setIcon(
        Icons::get(run && run->notes && !run->notes->isEmpty() ? QStringLiteral("note.text.badge.plus")
                                                               : QStringLiteral("note.text")));
    // The title, buttons and icon above have a form for a missing run; everything below reads the
    // run itself.
    if (!run)
        return;
    m_header->setRun(*run, m_model->app().clock().now());
    const bool live = m_model->isActive() && !m_model->liveSteps().isEmpty();
    m_live->setVisible(live);
    findChild<QFrame *>(QStringLiteral("liveDivider"))->setVisible(live);
    // The preview is replaced at each run change. Deleting a widget also takes it out of its
    // layout, which frees positions 2 and 3, and the null pointers make the next delete harmless
    // when no new preview follows.
    delete m_dryRun;
    m_dryRun = nullptr;
    delete m_dryRunDivider;
    m_dryRunDivider = nullptr;
    if (run->isDryRun && !run->plannedScenarios.isEmpty()) {
        m_dryRun = new AppTestDryRunPreview(run->plannedScenarios);
        m_dryRunDivider = runDivider();
        // Positions 0 and 1 hold the live list and its divider. They keep their places in the
        // layout even when hidden, so these numbers hold for active and finished runs alike.
        m_leftColumn->insertWidget(2, m_dryRun);
        m_leftColumn->insertWidget(3, m_dryRunDivider);
    }
    syncFilter();
    syncDetail();
}

void AppTestRunDetailView::syncResults()
{
    syncFilter();
    m_rerun->setVisible(m_model->showsRerun());
    syncDetail();
}

void AppTestRunDetailView::syncFilter()
{
    const QList<qsizetype> counts { m_model->results().size(), m_model->failingCount() };
    // The labels are set again only when a number changed, as this function runs on nearly every
    // model signal. 120 results with 3 failing read "All (120)" and "Failing (3)"; "Passed"
    // carries no count.
    if (counts != m_filterCounts) {
        m_filterCounts = counts;
        m_filter->setOptions(
            { tr("All (%1)").arg(counts[0]), tr("Failing (%1)").arg(counts[1]), tr("Passed") });
    }
    const QString &filter = m_model->statusFilter();
    // Comes after the options so that the index refers to the current set. Any filter other than
    // "all" and "failing" marks the third segment.
    m_filter->setCurrentIndex(filter == u"all" ? 0 : filter == u"failing" ? 1 : 2);
    const std::optional<AppTestRunDetailModel::EmptyText> empty = m_model->emptyText();
    m_tableEmpty->setVisible(empty.has_value());
    m_table->setAlternatingRowColors(!m_model->results().isEmpty());
    if (empty)
        m_tableEmpty->set(empty->symbol, empty->title, empty->text.value_or(ShownText()));
}

void AppTestRunDetailView::syncDetail()
{
    // Rebuilt once, on the next turn, however many changes asked for it meanwhile: a load's run,
    // results and selection arrive one after another.
    if (m_detailPending)
        return;
    m_detailPending = true;
    // Waiting a turn also lets a button inside the detail finish its click handler before the
    // rebuild deletes it, for instance when asking for an explanation changes the set of awaited
    // ones. With the view as context, the timer is dropped if the page goes first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change arriving during it queues another one and isn't
        // lost.
        m_detailPending = false;
        rebuildDetail();
    });
}

void AppTestRunDetailView::rebuildDetail()
{
    // The pane shows the first of these that applies: the selected result, the run's repository
    // analysis, a blank pane after a failed load without results, or the hint to select a
    // scenario.
    const AppTestResult *result = m_model->selectedResult();
    const std::optional<AppTestRun> &run = m_model->run();
    // The old pane goes before the new one is added, so the column holds one widget at a time.
    // Local state in it, such as the scroll position, goes with it.
    delete m_detail;
    m_detail = nullptr;
    if (result) {
        // The pointer leads into the model's list, which a load or a live result can change while
        // the pane is still up. The pane and its actions therefore work on their own copy.
        const AppTestResult shown = *result;
        QPointer<AppTestRunDetailModel> model(m_model);
        AppTestResultActions actions;
        actions.explain = [model, shown] {
            if (model)
                detach(model->explain(shown));
        };
        actions.createIssue = [model, shown] {
            if (model)
                detach(model->createIssue(shown));
        };
        actions.playwright = [model, shown] {
            if (model)
                detach(model->playwright(shown));
        };
        actions.openVideo = [model](const QString &video) {
            if (model)
                model->openVideo(video);
        };
        // Whether an explanation is awaited is fixed when the pane is built, which is why a change
        // to that set asks for a rebuild.
        m_detail = new AppTestResultDetail(m_model->app().supervisor(), shown, m_model->videoFor(shown),
            m_model->explaining().contains(shown.id.wire()), std::move(actions));
    } else if (run && run->repoAnalysis && !run->repoAnalysis->isEmpty()) {
        QVBoxLayout *column;
        QScrollArea *scroll = scrollingColumn(column, 16);
        // The kit's label shows a bounded, wrapped start and keeps the whole analysis for Copy: the
        // whole of a long one laid out held the window.
        auto *analysis = new OutsideTextLabel(*run->repoAnalysis);
        analysis->setShownLimits(OutsideText::detailLimit, OutsideText::detailLines);
        column->addWidget(new SectionCard(ShownText::ours(tr("Repository analysis")), analysis));
        column->addStretch(1);
        m_detail = scroll;
    } else if (m_model->results().isEmpty() && m_model->loadState().isFailed()) {
        // No results to select from: the results' own view says why.
        m_detail = new QWidget;
    } else {
        auto *empty = new EmptyState;
        empty->set(QStringLiteral("sidebar.right"), ShownText::ours(tr("Select a scenario")),
            ShownText::ours(tr("Steps, errors, AI explanations and screenshots appear here.")));
        m_detail = empty;
    }
    m_detailColumn->addWidget(m_detail);
}

void AppTestRunDetailView::syncSelectionFromModel()
{
    // Selecting rows emits the same signal as a click. The flag tells the handler in the
    // constructor to ignore it; otherwise restoring the selection would write it back to the
    // model.
    m_syncingSelection = true;
    QSet<QString> ids;
    if (m_model->selection())
        ids.insert(*m_model->selection());
    appTestSelectRows(m_table, ids, [this](const QString &id) { return m_rows->rowOf(id); });
    m_syncingSelection = false;
}

void AppTestRunDetailView::showTextSheet()
{
    const std::optional<TestingTextItem> &item = m_model->textSheet();
    if (!item)
        return;
    TestingTextSheet *sheet = TestingTextSheet::present(*item, this);
    QPointer<AppTestRunDetailModel> model(m_model);
    // Copied because the reference points into the model, whose item may be replaced or cleared
    // while the sheet is open.
    const QUuid id = item->id;
    connect(sheet, &QDialog::finished, this, [model, id] {
        // Closing a sheet clears the model's item only if it is still that sheet's own. If sheet A
        // is open when the model moves on to B, closing A finds B's id and leaves B alone.
        if (model && model->textSheet() && model->textSheet()->id == id)
            model->clearTextSheet();
    });
}

void AppTestRunDetailView::toggleNotes()
{
    // A second click on the button hides the popover without destroying it, so text typed and not
    // saved is there at the next opening.
    if (m_notesPopup && m_notesPopup->isVisible()) {
        m_notesPopup->hide();
        return;
    }
    const std::optional<AppTestRun> &run = m_model->run();
    // The notes are edited as stored: the same characters go back.
    const QString initial = run && run->notes ? run->notes->wire() : QString();
    // The popover is built at the first opening and reused afterwards. Later openings go through
    // reset(), which brings in the run's current notes but doesn't overwrite an unsaved edit.
    if (!m_notesPopup) {
        QPointer<AppTestRunDetailModel> model(m_model);
        auto *notes = new AppTestRunNotes({ m_model->app().supervisor(), m_model->app().auth() },
            m_model->runId(), initial, [model](const QString &text) {
                if (model)
                    model->notesSaved(text);
            });
        // Unsaved notes are lost with the page: every way out of it asks first.
        QPointer<AppTestRunNotes> held(notes);
        m_notesPopup = new EditPopover(
            this, [held] { return held && held->isEdited(); },
            [held] {
                if (held)
                    held->revert();
            });
        m_notesPopup->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(m_notesPopup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_notesEditor = new AppTestRunNotesEditor(notes);
        layout->addWidget(m_notesEditor);
    } else {
        m_notesEditor->notes().reset(initial);
    }
    // The size has to be settled first, as the position is computed from it; moving before show()
    // keeps the popover from appearing somewhere else first.
    m_notesPopup->adjustSize();
    m_notesPopup->move(popupPosition(m_notes, m_notesPopup->frameGeometry().size()));
    m_notesPopup->show();
    // Shown, its frame counts in its size.
    m_notesPopup->move(popupPosition(m_notes, m_notesPopup->frameGeometry().size()));
    m_notesEditor->editor()->setFocus();
}

// Fills a throwaway menu with the code the real one uses, so the titles match what an opening at
// this moment would show.
QStringList AppTestRunDetailView::moreTitles()
{
    QMenu menu;
    fillMore(menu);
    return appTestMenuTitles(menu);
}

// Like moreTitles(), for one result's menu; an id that isn't among the results leaves the menu
// empty.
QStringList AppTestRunDetailView::rowMenuTitles(const QString &resultId)
{
    QMenu menu;
    fillRowMenu(menu, resultId);
    return appTestMenuTitles(menu);
}

void AppTestRunDetailView::fillMore(QMenu &menu)
{
    menu.addAction(tr("Copy Run ID"), this, [this] { m_model->copyRunId(); });
    if (m_model->environmentURL())
        menu.addAction(tr("Open Environment in Browser"), this, [this] { m_model->openEnvironment(); });
    if (m_model->run() && m_model->run()->parentRunId)
        menu.addAction(tr("Open Original Run"), this, [this] { m_model->openOriginalRun(); });
    menu.addSeparator();
    menu.addAction(tr("Export Markdown Report\u2026"), this, [this] { detach(m_model->exportMarkdown()); });
    menu.addAction(tr("Copy Share Link"), this, [this] { detach(m_model->share()); });
    if (const std::optional<AppTestProject> &project = m_model->project()) {
        // The id is copied into the entry, since a load can replace the project while the menu is
        // open.
        const QString id = project->id.wire();
        menu.addAction(
            tr("GitHub Actions Workflow\u2026"), this, [this, id] { detach(m_model->workflowYAML(id)); });
    }
}

void AppTestRunDetailView::fillRowMenu(QMenu &menu, const QString &resultId)
{
    const AppTestResult *found = m_model->result(resultId);
    if (!found)
        return;
    // While the menu is open its own event loop goes on delivering live events and loads, which
    // can replace the results and leave the pointer dangling. The entries hold this copy instead.
    const AppTestResult result = *found;
    QPointer<AppTestRunDetailModel> model(m_model);
    // Any status but "passed" gets the failure entries, so a result with some other unfinished or
    // unknown status gets them as well.
    if (result.status != u"passed") {
        QAction *explain = menu.addAction(tr("Explain Failure with AI"), this, [model, result] {
            if (model)
                detach(model->explain(result));
        });
        // Greyed out while an explanation of this result is awaited, so the menu can't ask for a
        // second one meanwhile.
        explain->setEnabled(!m_model->explaining().contains(result.id.wire()));
        menu.addAction(tr("Create GitHub Issue"), this, [model, result] {
            if (model)
                detach(model->createIssue(result));
        });
    }
    menu.addAction(tr("Export Playwright Script\u2026"), this, [model, result] {
        if (model)
            detach(model->playwright(result));
    });
    menu.addSeparator();
    menu.addAction(tr("Copy Scenario Name"), this, [this, result] { m_model->copyScenarioName(result); });
}

} // namespace Pelorin

#include "moc_AppTestRunDetailView.cpp"
