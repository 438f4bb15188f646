/*
 * Shows one project's run history as a page: a title bar with the project menu, refresh and run
 * buttons, a header of tiles with a trend line, banners, and a table of runs drawn by its own cell
 * delegate. Data flows one way: the model's signals call the sync methods, which rewrite the
 * widgets from the model's current state, while clicks, keys and menu entries call the model or
 * open a dialog that does so later. Selection and sort go both ways, so those paths hold a flag or
 * block signals to stop an echo. Callbacks that may outlive the page hold the model through a
 * QPointer.
 */
#include "AppTesting/AppTestRunsView.h"

#include "AppModel/AppModel.h"
#include "AppTesting/AppTestProjectEditor.h"
#include "AppTesting/AppTestRunTables.h"
#include "AppTesting/AppTestViewKit.h"
#include "AppTesting/StartAppTestSheet.h"
#include "Charts/DashboardComponents.h"
#include "PelorinKit/Fmt.h"
#include "Shared/ClockTicker.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingDisplay.h"
#include "TestingKit/TestingRules.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/Cards.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/TableColumns.h"
#include "Widgets/TableKeys.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

using RunRows = AppTestRunsTableModel;

// The runs table's cells: the status capsule with its marks and phase, the scenario counts with
// the failed ones, the pass-rate bar, monospaced times.
class RunCellDelegate : public AppTestCellDelegate
{
public:
    using AppTestCellDelegate::AppTestCellDelegate;

    // A time's width is its monospaced text whole, so its column never cuts it to the date.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = AppTestCellDelegate::sizeHint(option, index);
        // The 12 added pixels are the 6-pixel insets that paint() takes off each side: a time 130
        // pixels wide asks for 142, and paint() is left with exactly 130 to draw in.
        if (index.column() == RunRows::StartedColumn || index.column() == RunRows::DurationColumn)
            size.setWidth(QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont))
                              .horizontalAdvance(index.data().toString())
                + 12);
        return size;
    }

    // Draws the background first, then the column's content inside a save and restore pair,
    // because the cases change font, pen and render hints on a painter shared with the other
    // cells. A case must therefore leave by break and not by return, or restore() is skipped.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        paintBackground(painter, option, index);
        painter->save();
        QRect box = option.rect.adjusted(6, 0, -6, 0);
        // On a selected row the text and marks take the palette's highlighted-text colour instead
        // of red or grey, so they stay readable on the highlight.
        const bool selected = option.state & QStyle::State_Selected;
        const QColor ink
            = selected ? option.palette.highlightedText().color() : option.palette.text().color();
        const QColor secondary = selected ? ink : Theme::secondaryLabel();
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.8);
        const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        const QString text = index.data().toString();
        switch (index.column()) {
        case RunRows::StatusColumn: {
            // With a phase the cell has two lines: the capsule's box ends 2 pixels below the
            // centre and the phase text starts 3 pixels below it. Without one the capsule gets the
            // full height.
            const QString phase = index.data(RunRows::PhaseRole).toString();
            QRect top = box;
            if (!phase.isEmpty())
                top.setBottom(box.center().y() + 2);
            // The painted capsule's right edge decides where the marks start. From there x moves
            // right past each mark drawn, so the note icon sits beside the capsule when there is
            // no "Dry run" text.
            const QRect pill = paintStatusCapsule(painter, top, text, option.font, selected ? &ink : nullptr);
            int x = pill.right() + 6;
            painter->setFont(small);
            painter->setPen(secondary);
            if (index.data(RunRows::DryRunRole).toBool()) {
                const QString dry = QStringLiteral("Dry run");
                painter->drawText(QRect(x, top.top(), box.right() - x, top.height()), Qt::AlignVCenter, dry);
                x += QFontMetrics(small).horizontalAdvance(dry) + 6;
            }
            if (index.data(RunRows::NotesRole).isValid())
                Icons::get(QStringLiteral("note.text"), secondary)
                    .paint(painter, QRect(x, top.center().y() - 5, 10, 10));
            if (!phase.isEmpty())
                painter->drawText(
                    QRect(box.left(), box.center().y() + 3, box.width(), QFontMetrics(small).height()),
                    Qt::AlignLeft, QFontMetrics(small).elidedText(phase, Qt::ElideRight, box.width()));
            break;
        }
        case RunRows::ScenariosColumn: {
            // An invalid value means there is no failed count to show, and the empty text that
            // follows also rules out the stacked layout.
            const QVariant failed = index.data(RunRows::FailedRole);
            const QString failedText = failed.isValid()
                ? QString::number(failed.toLongLong()) + QStringLiteral(" failed")
                : QString();
            // For example, a 110-pixel column leaves a 98-pixel box. A count 50 wide and a failed
            // text 60 wide need 50 + 6 + 60 = 116, so they are stacked; with a failed text 40 wide
            // they need 96 and stay on one line.
            const int countWidth = QFontMetrics(mono).horizontalAdvance(text);
            // In a narrow column the failed count goes under the count instead of being cut.
            const bool stacked = !failedText.isEmpty()
                && countWidth + 6 + QFontMetrics(small).horizontalAdvance(failedText) > box.width();
            const int lineHeight = QFontMetrics(mono).height();
            const QRect countBox
                = stacked ? QRect(box.left(), box.center().y() - lineHeight, box.width(), lineHeight) : box;
            painter->setFont(mono);
            painter->setPen(ink);
            painter->drawText(countBox, Qt::AlignLeft | Qt::AlignVCenter, text);
            if (!failedText.isEmpty()) {
                painter->setFont(small);
                painter->setPen(selected ? ink : Theme::color(NamedColor::Red));
                const QRect failedBox = stacked
                    ? QRect(box.left(), box.center().y() + 1, box.width(), QFontMetrics(small).height())
                    : QRect(
                        box.left() + countWidth + 6, box.top(), box.width() - countWidth - 6, box.height());
                painter->drawText(failedBox, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(failedText, Qt::ElideRight, failedBox.width()));
            }
            break;
        }
        case RunRows::PassRateColumn: {
            const QVariant rate = index.data(RunRows::PassRateRole);
            // A run without a rate gets only the model's text in a faint colour. An empty bar
            // would read as a rate of 0%.
            if (!rate.isValid()) {
                painter->setPen(Theme::tertiaryLabel());
                painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
                break;
            }
            const double value = rate.toDouble();
            const QVariant tint = index.data(RunRows::PassRateTintRole);
            // Room is kept for the widest label, "100%", whatever the row's own text is, so the
            // bars of all rows have the same length and can be compared by eye.
            const int labelWidth = QFontMetrics(mono).horizontalAdvance(QStringLiteral("100%")) + 4;
            // In a 98-pixel box with a 36-pixel label the track is 98 - 36 - 6 = 56 pixels, and a
            // rate of 0.75 fills 42 of them. The floor of 10 keeps the width from reaching zero or
            // below in a very narrow column.
            const QRectF track(
                box.left(), box.center().y() - 3, std::max(10, box.width() - labelWidth - 6), 6);
            painter->setRenderHint(QPainter::Antialiasing);
            QPainterPath back;
            back.addRoundedRect(track, 3, 3);
            painter->fillPath(back, Theme::quaternaryFill());
            QPainterPath fill;
            // The rate is a fraction from 0 to 1; the clamp keeps a value outside that range from
            // drawing past the track or with a negative width.
            fill.addRoundedRect(
                QRectF(track.left(), track.top(), track.width() * std::clamp(value, 0.0, 1.0), 6), 3, 3);
            // The tint role carries a NamedColor as an int. Without one the bar is drawn in the
            // neutral label colour.
            painter->fillPath(
                fill, tint.isValid() ? Theme::color(NamedColor(tint.toInt())) : Theme::secondaryLabel());
            painter->setFont(mono);
            painter->setPen(ink);
            painter->drawText(QRect(int(track.right()) + 6, box.top(), labelWidth, box.height()),
                Qt::AlignLeft | Qt::AlignVCenter, text);
            break;
        }
        default: {
            // The trigger is secondary information and is dimmed, and the two time columns use the
            // same fixed-width font that sizeHint() measures. Both sizes and drawing must keep to
            // one font, or times get elided.
            const bool secondaryText = index.column() == RunRows::TriggerColumn;
            const bool monospaced
                = index.column() == RunRows::StartedColumn || index.column() == RunRows::DurationColumn;
            painter->setFont(monospaced ? mono : option.font);
            painter->setPen(secondaryText ? secondary : ink);
            painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(painter->font()).elidedText(text, Qt::ElideRight, box.width()));
        }
        }
        painter->restore();
    }
};

// Returns a function and not a colour, so the theme is asked again at each call and a tile can
// follow a theme change.
std::function<QColor()> runsTint(NamedColor color)
{
    return [color] { return Theme::color(color); };
}

} // namespace

// The model is created without a parent here; the constructor adopts it, so the caller has only
// the view to own.
AppTestRunsView *AppTestRunsView::make(AppModel &app, const AppTestProject &project, NavPath &path)
{
    return new AppTestRunsView(new AppTestRunsModel(app, path, project));
}

// Builds the widgets, then connects them to the model, then fills them once. The tile values given
// here are placeholders that syncHeader() replaces before the constructor ends.
AppTestRunsView::AppTestRunsView(AppTestRunsModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_projectMenu(appTestToolButton(tr("Project"), QStringLiteral("slider.horizontal.3"), QString()))
    , m_refresh(new RefreshButton)
    , m_run(appTestToolButton(tr("Run Tests"), QStringLiteral("play.fill"), QString()))
    , m_header(new QWidget)
    , m_runsTile(new StatTile({ ShownText::ours(tr("Runs")), ShownText::ours(QStringLiteral("0")),
          std::nullopt, {}, QStringLiteral("number"), {} }))
    , m_activeTile(new StatTile({ ShownText::ours(tr("Active")), ShownText::ours(QStringLiteral("0")),
          std::nullopt, {}, QStringLiteral("bolt.fill"), runsTint(NamedColor::Orange) }))
    , m_rateTile(new StatTile(
          { ShownText::ours(tr("Pass rate (last 10)")), ShownText::ours(QStringLiteral("\u2014")),
              std::nullopt, {}, QStringLiteral("checkmark.seal"), {} }))
    , m_environmentsTile(new StatTile({ ShownText::ours(tr("Environments")),
          ShownText::ours(QStringLiteral("0")), std::nullopt, {}, QStringLiteral("globe"), {} }))
    , m_trendRow(new QWidget)
    , m_trend(new TestingSparkline({}, 26, Theme::accent()))
    , m_noEnvironment(new ErrorBanner(QStringLiteral("AppTesting/AppTestRunsView.cpp")))
    , m_banner(new ErrorBanner(QStringLiteral("AppTesting/AppTestRunsView.cpp")))
    , m_table(new QTableView)
    , m_empty(new EmptyState)
{
    // Makes the view the model's owner, so the model goes when the view is destroyed. That is why
    // the callbacks of dialogs and menus check a QPointer before they use it.
    model->setParent(this);
    m_rows = new AppTestRunsTableModel(*model, this);
    m_projectMenu->setPopupMode(QToolButton::InstantPopup);
    auto *projectMenu = new QMenu(m_projectMenu);
    // The menu is rebuilt each time it opens, since its entries depend on the state at that
    // moment: pinned or not, archived or not, and whether two listed runs are selected.
    connect(projectMenu, &QMenu::aboutToShow, this, [this, projectMenu] {
        projectMenu->clear();
        fillProjectMenu(*projectMenu);
    });
    m_projectMenu->setMenu(projectMenu);
    m_refresh->setLive(false);
    connect(m_refresh, &RefreshButton::clicked, this, [this] { m_model->refresh(); });
    connect(m_run, &QToolButton::clicked, this, &AppTestRunsView::showStart);
    const auto shortcut = [this](const QKeySequence &keys, std::function<void()> run) {
        auto *s = new QShortcut(keys, this);
        // Limits the keys to times when the focus is in this page or one of its children. The
        // default context would make them act for the whole window.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, std::move(run));
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { showEditor(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
        // The shortcut belongs to the view and not to the button, so disabling the button does not
        // stop it. This check does, for a project without environments.
        if (m_run->isEnabled())
            showStart();
    });

    // The title starts empty; syncProject() sets it from the project at the end of the constructor
    // and again on every project change.
    m_frame = new PageFrame(ShownText(), { m_projectMenu, m_refresh, m_run });
    m_frame->setBackVisible(true);
    connect(m_frame, &PageFrame::backRequested, this, [this] { m_model->path().pop(); });

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_headerColumn = new QVBoxLayout(m_header);
    m_headerColumn->setContentsMargins(20, 12, 20, 12);
    m_headerColumn->setSpacing(10);
    auto *tiles = new QWidget;
    auto *grid = new TileGridLayout(150, 12, tiles);
    grid->addWidget(m_runsTile);
    grid->addWidget(m_activeTile);
    grid->addWidget(m_rateTile);
    grid->addWidget(m_environmentsTile);
    m_headerColumn->addWidget(tiles);
    auto *trendLine = new QHBoxLayout(m_trendRow);
    trendLine->setContentsMargins(0, 0, 0, 0);
    auto *trendLabel = new QLabel(tr("Pass-rate trend"));
    QFont caption = trendLabel->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    trendLabel->setFont(caption);
    trendLabel->setForegroundRole(QPalette::PlaceholderText);
    trendLine->addWidget(trendLabel);
    m_trend->setMaximumWidth(360);
    trendLine->addWidget(m_trend, 1);
    trendLine->addStretch(1);
    m_headerColumn->addWidget(m_trendRow);
    m_noEnvironment->setMessage(ShownText::ours(
        tr("This project has no environments. Edit the project to add one before running tests.")));
    // The banner's retry button opens the editor here, because adding an environment is what
    // clears this message.
    m_noEnvironment->setRetry([this] { showEditor(); });
    m_headerColumn->addWidget(m_noEnvironment);
    column->addWidget(m_header);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    column->addWidget(line);
    // Repeats the action that failed, whichever it was; the model remembers it. The banner stays
    // hidden until actionErrorChanged reports an error.
    m_banner->setRetry([this] { m_model->retryAction(); });
    m_banner->hide();
    column->addWidget(m_banner);
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("AppTesting/AppTestRunsView.cpp"), [this] { m_model->refresh(); });
    column->addWidget(m_loadError);

    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Turning sorting on makes the table sort at once by the header's current indicator. The next
    // line then puts the indicator on Started, descending, which matches the default of the
    // model's Sort.
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSortIndicator(RunRows::StartedColumn, Qt::DescendingOrder);
    m_table->verticalHeader()->hide();
    // Every row is two text lines plus 10 pixels high, 42 for a 16-pixel line, so a status with a
    // phase or a stacked failed count fits without rows of differing height.
    m_table->verticalHeader()->setDefaultSectionSize(QFontMetrics(m_table->font()).height() * 2 + 10);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The table does not take ownership of a delegate, so the parent given here is what frees it.
    m_table->setItemDelegate(new RunCellDelegate(m_table));
    QHeaderView *header = m_table->horizontalHeader();
    header->setHighlightSections(false);
    // Minimum and ideal widths, in the columns' order; the trigger takes the room left.
    testingColumns(m_table,
        { { 120, 160 }, { wholeCellsWidth, 150 }, { 80, 110 }, { 90, 130 }, { 90, 110 }, { 70, 90 },
            { 70, 90 } },
        RunRows::TriggerColumn);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder) {
        if (section != RunRows::PassRateColumn)
            return;
        // Pass Rate does not sort: back to the sort in effect.
        QSignalBlocker block(m_table->horizontalHeader());
        // Signals are blocked for this call because the table listens to the same header signal
        // and would take the correction for a new sort request.
        m_table->horizontalHeader()->setSortIndicator(
            RunRows::columnOf(int(m_model->sort().column)), m_model->sort().order);
    });
    // Must come after setModel(), which gives the table a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &AppTestRunsView::syncSelectionToModel);
    connect(m_table, &QTableView::doubleClicked, this,
        [this](const QModelIndex &index) { m_model->openRun(m_rows->idAt(index.row())); });
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &position) {
        appTestExecRowMenu(
            m_table, position, m_model->selection(), [this](int row) { return m_rows->idAt(row); },
            [this](QMenu &menu, const QSet<QString> &ids) { fillRowMenu(menu, ids); });
    });
    // The first callback serves the delete key and the second the open key. Delete does nothing
    // unless the selection is one listed, finished run; open takes the first listed run of the
    // selection, however many are selected.
    m_table->installEventFilter(new TableKeys(
        m_table,
        [this] {
            if (const std::optional<AppTestRun> run = m_model->deletable())
                confirmDelete(*run);
        },
        [this] {
            if (const std::optional<AppTestRun> run = m_model->firstOf(m_model->selection()))
                m_model->openRun(run->id.wire());
        }));

    m_empty->setSymbol(QStringLiteral("play.circle"));
    m_empty->setTitle(ShownText::ours(tr("No Runs Yet")));
    m_empty->setAction(ShownText::ours(tr("Run Tests\u2026")), [this] { showStart(); });
    m_overlay = appTestOverlaidTable(
        column, m_table, [this] { m_model->refresh(); }, m_empty);
    m_frame->setBody(body);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    new TestingToast(m_model->toast(), this);
    // Ticks the rows once a second so that what depends on the current time can move on without a
    // model signal. The parent set below ends the ticker with the view.
    m_ticker = new ClockTicker(m_model->app().clock(), std::chrono::seconds(1), [this] { m_rows->tick(); });
    m_ticker->setParent(this);

    connect(m_model, &AppTestRunsModel::projectChanged, this, &AppTestRunsView::syncProject);
    // The overlay is updated along with the header because a change of the runs can make the list
    // empty or end its being empty.
    connect(m_model, &AppTestRunsModel::runsChanged, this, [this] {
        syncHeader();
        syncOverlay();
    });
    connect(m_model, &AppTestRunsModel::loadStateChanged, this, [this] {
        m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
        syncOverlay();
    });
    connect(m_model, &AppTestRunsModel::selectionChanged, this, &AppTestRunsView::syncSelectionFromModel);
    // The model's sort is the one in effect and the header only shows it. Blocking the header's
    // signals keeps this update from coming back as a sort request.
    connect(m_model, &AppTestRunsModel::sortChanged, this, [this] {
        QSignalBlocker block(m_table->horizontalHeader());
        m_table->horizontalHeader()->setSortIndicator(
            RunRows::columnOf(int(m_model->sort().column)), m_model->sort().order);
    });
    // A reset clears the table's selection without a selectionChanged signal, so the model still
    // has the ids and the rows are selected again from them. The connection is made after
    // setModel() so that this runs after the table's own handling of the reset.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &AppTestRunsView::syncSelectionFromModel);
    connect(m_model, &AppTestRunsModel::actionErrorChanged, this, [this] {
        m_banner->setVisible(m_model->actionError().has_value());
        m_banner->setMessage(m_model->actionError().value_or(ShownText()));
    });
    // The model signals only changes, so the first state has to be drawn by hand. syncProject()
    // also covers the header.
    syncProject();
    syncOverlay();
}

AppTestRunsView::~AppTestRunsView() = default;

void AppTestRunsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start();
}

void AppTestRunsView::syncProject()
{
    const AppTestProject &project = m_model->project();
    m_frame->setTitle(project.name.shown());
    m_frame->setSubtitle(project.githubRepo.shown());
    const bool hasEnvironment = !project.environments.isEmpty();
    // A run needs an environment, so the button and the empty state's action are both switched
    // here; Ctrl+N follows the button's state.
    m_run->setEnabled(hasEnvironment);
    m_run->setToolTip(hasEnvironment ? tr("Start a new test run (Ctrl+N)") : tr("Add an environment first"));
    m_empty->actionButton()->setEnabled(hasEnvironment);
    m_empty->setMessage(OutsideText::sentence(
        tr("Start a run to analyze %1 and test it against an environment."), project.githubRepo));
    syncHeader();
}

// Rewrites all tiles, the trend and the environment banner from the model. It runs on project
// changes as well as run changes, since the run count and schedule detail depend on both.
void AppTestRunsView::syncHeader()
{
    const AppTestProject &project = m_model->project();
    const QList<AppTestRun> &runs = m_model->runs();
    // Runs never read are no zero runs.
    const auto count = [this](qint64 n) {
        return ShownText::ours(m_model->runsRead() ? QString::number(n) : QStringLiteral("\u2014"));
    };
    m_runsTile->setContent({ ShownText::ours(tr("Runs")), count(m_model->runsCount()),
        m_model->scheduleDetail(), {}, QStringLiteral("number"), {} });
    m_activeTile->setContent({ ShownText::ours(tr("Active")), count(m_model->activeCount()), std::nullopt, {},
        QStringLiteral("bolt.fill"), runsTint(NamedColor::Orange) });
    const std::optional<double> rate = AppTestRunsModel::passRate(runs);
    // The letter is derived from the rate and the colour from the letter, so the two cannot
    // disagree. The rate may be absent, and the grade is asked for in that case too.
    const QString grade = TestingGrade::letter(rate);
    const NamedColor gradeColor = TestingGrade::color(grade);
    m_rateTile->setContent({ ShownText::ours(tr("Pass rate (last 10)")), ShownText::ours(Fmt::percent(rate)),
        ShownText::ours(tr("Grade %1").arg(grade)), [gradeColor] { return Theme::color(gradeColor); },
        QStringLiteral("checkmark.seal"), {} });
    // The tile counts the environments but names only the first one's URL; with none it shows 0
    // and no detail.
    m_environmentsTile->setContent(
        { ShownText::ours(tr("Environments")), ShownText::ours(QString::number(project.environments.size())),
            project.environments.isEmpty() ? std::nullopt
                                           : std::optional(project.environments.first().url.shown()),
            {}, QStringLiteral("globe"), {} });
    const QList<double> trend = AppTestRunsModel::trend(runs);
    m_trend->setValues(trend);
    // A line needs two points. With one counted run the whole row, label included, is hidden.
    m_trendRow->setVisible(trend.size() >= 2);
    m_noEnvironment->setVisible(project.environments.isEmpty());
}

// Splits a load's outcome between two places by whether runs are listed: the overlay is told the
// list is empty, the reload banner that it is not. A failure over a filled table can thus be shown
// without covering the runs.
void AppTestRunsView::syncOverlay()
{
    const bool empty = m_model->runs().isEmpty();
    m_table->setAlternatingRowColors(!empty);
    m_overlay->setListState(m_model->loadState(), empty);
    m_loadError->showReload(m_model->loadState(), !empty);
}

void AppTestRunsView::syncSelectionFromModel()
{
    // Selecting rows fires selectionChanged, which would call syncSelectionToModel() in the middle
    // of the update and write a half-made selection back to the model. The flag makes that call
    // return at once.
    m_syncingSelection = true;
    appTestSelectRows(m_table, m_model->selection(), [this](const QString &id) { return m_rows->rowOf(id); });
    m_syncingSelection = false;
}

void AppTestRunsView::syncSelectionToModel()
{
    if (m_syncingSelection)
        return;
    // Selected ids no longer listed stay selected.
    QSet<QString> ids;
    // For example, the model holds a, b and x, and x is no longer listed. When the user narrows
    // the table to b, x is kept from the model and b comes from the table, giving x and b; a is
    // dropped because it is listed but not selected.
    for (const QString &id : m_model->selection()) {
        if (m_rows->rowOf(id) < 0)
            ids.insert(id);
    }
    ids.unite(appTestSelectedIds(m_table, [this](int row) { return m_rows->idAt(row); }));
    m_model->setSelection(ids);
}

QStringList AppTestRunsView::tileTexts() const
{
    QStringList texts;
    for (StatTile *tile : { m_runsTile, m_activeTile, m_rateTile, m_environmentsTile }) {
        QString text = tile->valueLabel()->text();
        // Gives texts such as "12 (Scheduled 0 3 * * *)". isVisibleTo() asks whether the label
        // would show if its tile did, so the result is right even before the page is on screen.
        if (tile->detailLabel()->isVisibleTo(tile) && !tile->detailLabel()->text().trimmed().isEmpty())
            text += u" (" + tile->detailLabel()->text() + u')';
        texts.append(text);
    }
    return texts;
}

bool AppTestRunsView::showsTrend() const
{
    return m_trendRow->isVisibleTo(m_header);
}

QList<double> AppTestRunsView::trendValues() const
{
    return m_trend->values();
}

QStringList AppTestRunsView::projectMenuTitles()
{
    // Fills a temporary menu through the same method the real one uses, so the titles cannot drift
    // apart. Its actions go with it and are never triggered.
    QMenu menu;
    fillProjectMenu(menu);
    return appTestMenuTitles(menu);
}

QStringList AppTestRunsView::rowMenuTitles(const QSet<QString> &ids)
{
    QMenu menu;
    fillRowMenu(menu, ids);
    return appTestMenuTitles(menu);
}

// Only appends, so the caller must pass an empty menu; the aboutToShow handler clears it first.
void AppTestRunsView::fillProjectMenu(QMenu &menu)
{
    const AppTestProject &project = m_model->project();
    QAction *edit = menu.addAction(tr("Edit Project\u2026"), this, [this] { showEditor(); });
    edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    menu.addAction(tr("Scenarios"), this, [this] { m_model->openScenarios(); });
    menu.addAction(tr("Analytics"), this, [this] { m_model->openAnalytics(); });
    // The entry exists only when exactly two selected runs are listed. The pair is captured by
    // value, earlier start first, so the comparison opens the runs that were selected when the
    // menu was filled.
    if (const auto pair = m_model->comparePair(m_model->selection()))
        menu.addAction(
            tr("Compare Selected Runs"), this, [this, pair] { m_model->compare(pair->first, pair->second); });
    menu.addSeparator();
    QPointer<AppTestRunsModel> model(m_model);
    // Both titles send the same "pin" toggle; the project's flag picks only the wording. The
    // archive entry below works the same way.
    menu.addAction(project.isPinned ? tr("Unpin Project") : tr("Pin Project"), this, [model] {
        if (model)
            detach(model->toggle(QStringLiteral("pin")));
    });
    menu.addAction(project.archived ? tr("Unarchive Project") : tr("Archive Project"), this, [model] {
        if (model)
            detach(model->toggle(QStringLiteral("archive")));
    });
    menu.addAction(tr("Clean Up Old Runs\u2026"), this, &AppTestRunsView::confirmCleanup);
}

void AppTestRunsView::fillRowMenu(QMenu &menu, const QSet<QString> &ids)
{
    // Two runs offer a comparison and nothing else. If either is no longer listed the menu stays
    // empty.
    if (ids.size() == 2) {
        if (const auto pair = m_model->comparePair(ids))
            menu.addAction(
                tr("Compare Runs"), this, [this, pair] { m_model->compare(pair->first, pair->second); });
        return;
    }
    if (ids.isEmpty())
        return;
    const std::optional<AppTestRun> found = m_model->firstOf({ *ids.begin() });
    if (!found)
        return;
    // The entries below capture this copy, so they act on the run as it was when the menu opened,
    // even if progress events replace the listed one meanwhile.
    const AppTestRun run = *found;
    const bool finished = !RunStatus::isActive(run.status.wire());
    QPointer<AppTestRunsModel> model(m_model);
    menu.addAction(tr("Open Run"), this, [this, run] { m_model->openRun(run.id.wire()); });
    // Open Report and Delete Run stay visible but disabled while the run is active, whereas Stop
    // Run and Rerun Failed Scenarios are added only when they apply.
    menu.addAction(tr("Open Report"), this, [this, run] { m_model->openReport(run.id.wire()); })
        ->setEnabled(finished);
    if (!finished) {
        menu.addAction(tr("Stop Run"), this, [model, run] {
            if (model)
                detach(model->stop(run.id.wire()));
        });
    }
    // A finished run with 3 failed scenarios gets this entry; a run still active with 3 failures
    // so far does not.
    if (finished && run.scenariosFailed >= 1) {
        menu.addAction(tr("Rerun Failed Scenarios"), this, [model, run] {
            if (model)
                detach(model->rerunFailed(run.id.wire()));
        });
    }
    // The earlier run is passed first and this one second, the same order comparePair() gives.
    // Without an earlier finished run the entry is left out.
    if (const std::optional<AppTestRun> previous = m_model->previousRun(run)) {
        const QString previousId = previous->id.wire();
        menu.addAction(tr("Compare with Previous Run"), this,
            [this, previousId, run] { m_model->compare(previousId, run.id.wire()); });
    }
    menu.addSeparator();
    menu.addAction(tr("Copy Run ID"), this, [run] { copyText(run.id.wire()); });
    menu.addAction(tr("Delete Run\u2026"), this, [this, run] { confirmDelete(run); })->setEnabled(finished);
}

void AppTestRunsView::showStart()
{
    // The sheet may report its new run after the page has gone; the QPointer is then null and the
    // report is dropped.
    QPointer<AppTestRunsModel> model(m_model);
    StartAppTestSheet::present(
        { m_model->app().supervisor(), m_model->app().auth() }, m_model->project(),
        [model](const QString &runId) {
            if (model)
                model->runStarted(runId);
        },
        this);
}

void AppTestRunsView::showEditor()
{
    QPointer<AppTestRunsModel> model(m_model);
    AppTestProjectEditor::present(
        { m_model->app().supervisor(), m_model->app().auth() }, m_model->project(),
        [model](const QString &) {
            if (model)
                model->projectSaved();
        },
        this);
}

void AppTestRunsView::confirmDelete(const AppTestRun &run)
{
    QPointer<AppTestRunsModel> model(m_model);
    // The id is copied since the parameter refers to a caller's local variable, such as the
    // optional in the delete key's handler, which may be gone when the answer arrives.
    const QString id = run.id.wire();
    askDestructive(this, ShownText::ours(tr("Delete this run?")),
        OutsideText::sentence(tr("Removes the run from %1 with its screenshots and videos."),
            OutsideText::Ours { AppTestRunsModel::startedText(run) }),
        ShownText::ours(tr("Delete Run")), [model, id](bool confirmed) {
            if (model && confirmed)
                detach(model->remove(id));
        });
}

void AppTestRunsView::confirmCleanup()
{
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Clean up old runs?"),
        tr("Deleted runs and their artifacts can't be recovered."), QMessageBox::NoButton, this);
    box->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the box lives on the heap and deletes itself when closed; the
    // choice is handled in buttonClicked.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *keep = box->addButton(tr("Keep the 50 Most Recent"), QMessageBox::DestructiveRole);
    QPushButton *older = box->addButton(tr("Delete Runs Older Than 30 Days"), QMessageBox::DestructiveRole);
    // Cancel is the default, so pressing Enter deletes nothing.
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    QPointer<AppTestRunsModel> model(m_model);
    connect(box, &QMessageBox::buttonClicked, this, [model, keep, older](QAbstractButton *button) {
        if (!model)
            return;
        // The buttons are told apart by pointer, not by their translated text. Each choice sends
        // one limit only, maxRuns 50 or retentionDays 30, and Cancel matches neither branch, so no
        // request is sent.
        if (button == keep)
            detach(model->cleanup(JSONValue::object({ { QStringLiteral("maxRuns"), JSONValue(50) } })));
        else if (button == older)
            detach(model->cleanup(JSONValue::object({ { QStringLiteral("retentionDays"), JSONValue(30) } })));
    });
    box->open();
}

} // namespace Pelorin

#include "moc_AppTestRunsView.cpp"
