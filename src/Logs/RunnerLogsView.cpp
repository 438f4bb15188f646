/*
 * Builds the log page's widgets and keeps them in step with RunnerLogsModel, which holds the
 * entries, the filters and the selection. Control runs in a circle: widget signals call the
 * model's setters, the model announces the change, and the sync functions copy its state back into
 * the widgets. Where that circle could feed itself, a comparison, a signal blocker or the
 * m_syncingSelection flag breaks it. Rows are matched by entry id, since their numbers change with
 * sorting and paging. The widgets have to exist before the constructor connects the model and runs
 * the first syncs.
 */
#include "Logs/RunnerLogsView.h"

#include "AppModel/AppModel.h"
#include "Logs/AgentLogDetail.h"
#include "Logs/AgentLogTableModel.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NamePicker.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/RowTableView.h"
#include "Widgets/TableColumns.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The "Loading older entries…" bar: bar material with a divider along its top edge.
class LogsLoadingBar : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The fill covers the whole bar, so it comes before the one-pixel line, which it would
        // otherwise paint over.
        painter.fillRect(rect(), Theme::secondaryBackground());
        painter.fillRect(QRect(0, 0, width(), 1), Theme::separator());
    }
};

struct LogsChoice
{
    const char *label; // null: a divider
    const char *value;
};

constexpr LogsChoice logsLevels[] = {
    { "All Levels", "" },
    { nullptr, nullptr },
    { "Errors", "error" },
    { "Warnings", "warn" },
    { "Info", "info" },
    { "Debug", "debug" },
};

// The second value is in hours, so seven days are 7 × 24 = 168. It becomes the item's data and
// goes to setRange() unchanged.
constexpr std::pair<const char *, int> logsRanges[] = {
    { "All Time", 0 },
    { "Last Hour", 1 },
    { "Last 24 Hours", 24 },
    { "Last 7 Days", 168 },
};

// Selects the item that carries this data; a value the box doesn't list leaves the current choice
// alone. setCurrentIndex() doesn't emit activated, the signal the pickers listen to, so a sync
// from the model is not sent back to it as a user's choice.
void selectLogsData(QComboBox *box, const QVariant &value)
{
    const int at = box->findData(value);
    if (at >= 0 && at != box->currentIndex())
        box->setCurrentIndex(at);
}

// Runs a modal save dialog and returns the chosen path, or nullopt when it is cancelled. AnyFile
// lets the user name a file that doesn't exist yet. Only CSV gets a suffix: "logs" typed there
// comes back as "logs.csv", while for JSON Lines the name stays as typed.
std::optional<QString> chooseLogsFile(QWidget *parent, const QString &name, bool csv)
{
    QFileDialog dialog(parent, csv ? QObject::tr("Export CSV") : QObject::tr("Export JSON Lines"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(name);
    if (csv) {
        dialog.setNameFilter(QObject::tr("Comma-separated values (*.csv)"));
        dialog.setDefaultSuffix(QStringLiteral("csv"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

RunnerLogsView::RunnerLogsView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new RunnerLogsModel(app, this))
{
    // The table model reads from m_model and has to exist before buildTable(), which hands it to
    // the view. In the same way buildToolbar() comes before pageHeader(), which is given the
    // widgets it creates.
    m_rows = new AgentLogTableModel(*m_model, this);
    buildToolbar();
    QHBoxLayout *header = pageHeader(ShownText::ours(tr("Logs")), m_subtitle,
        { m_search, m_level, m_source, m_range, m_live, m_moreButton, m_refresh });

    m_split = new QSplitter(Qt::Vertical);
    // Dragging the handle stops at a pane's minimum height instead of folding the pane away; the
    // detail pane is hidden by syncDetail() alone.
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(buildTable());
    m_detailArea = new QScrollArea;
    m_detailArea->setWidgetResizable(true);
    m_detailArea->setFrameShape(QFrame::NoFrame);
    // A scroll bar that is there at all times keeps the width for the detail the same, whether or
    // not its text is taller than the pane.
    m_detailArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_detailArea->setMinimumHeight(120);
    m_detailArea->setMaximumHeight(420);
    m_detailArea->setBackgroundRole(QPalette::Window);
    m_detailArea->hide();
    m_split->addWidget(m_detailArea);
    // When the window grows, the table takes the extra height and the detail pane keeps its own.
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(m_split, 1);

    new ActionErrorAlert(m_model->actionError(), this);

    connect(m_model, &RunnerLogsModel::logsReset, this, [this] {
        // The rows of new filters start at the top (the newest), not where the old ones were left.
        if (std::exchange(m_filtered, false))
            m_table->scrollToTop();
        syncHeader();
        syncOverlay();
        syncSelectionFromModel();
        syncDetail();
        checkPaging();
    });
    // Both signals add rows around those already shown, so the selection and the detail stay as
    // they are. The paging check runs again because the new rows may leave the oldest one still on
    // screen.
    for (auto signal : { &RunnerLogsModel::logsPrepended, &RunnerLogsModel::logsAppended })
        connect(m_model, signal, this, [this] {
            syncHeader();
            syncOverlay();
            checkPaging();
        });
    // The removed entries may have been selected or open in the detail pane, so both are read
    // again from the model.
    connect(m_model, &RunnerLogsModel::logsRemoved, this, [this] {
        syncHeader();
        syncOverlay();
        syncSelectionFromModel();
        syncDetail();
    });
    connect(m_model, &RunnerLogsModel::totalChanged, this, [this] {
        syncHeader();
        checkPaging();
    });
    connect(m_model, &RunnerLogsModel::loadStateChanged, this, [this] {
        syncOverlay();
        m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
    });
    connect(m_model, &RunnerLogsModel::loadingMoreChanged, this,
        [this] { m_loadingMoreBar->setVisible(m_model->loadingMore()); });
    connect(m_model, &RunnerLogsModel::sourcesChanged, this, &RunnerLogsView::syncSources);
    // The overlay function also fills the error banner, which shows a failure to read the sources.
    connect(m_model, &RunnerLogsModel::sourcesChanged, this, &RunnerLogsView::syncOverlay);
    // The old rows go to the top at once, but the rows for the new filters come later with
    // logsReset. m_filtered carries the change over to that handler, which clears it, so a plain
    // refresh leaves the scroll position alone.
    connect(m_model, &RunnerLogsModel::filtersChanged, this, [this] {
        m_filtered = true;
        m_table->scrollToTop();
        syncFilters();
    });
    connect(m_model, &RunnerLogsModel::liveChanged, this, &RunnerLogsView::syncLive);
    connect(m_model, &RunnerLogsModel::selectionChanged, this, [this] {
        syncSelectionFromModel();
        syncDetail();
    });
    // The signal also comes when askClear() lowers the flag again; testing the value keeps that
    // from opening a second dialog.
    connect(m_model, &RunnerLogsModel::confirmClearChanged, this, [this] {
        if (m_model->confirmClear())
            askClear();
    });

    // The default chooser tells the format from the end of the suggested name: one ending in
    // ".csv" gets the CSV dialog, any other the JSON Lines one. setFileChooser() replaces it.
    m_choose = [this](const QString &name) {
        return chooseLogsFile(this, name, name.endsWith(QStringLiteral(".csv")));
    };
    // The connections above report later changes only, so the state the model already has is
    // copied into the widgets once here.
    syncHeader();
    syncOverlay();
    syncSources();
    syncFilters();
    syncLive();
}

RunnerLogsView::~RunnerLogsView() = default;

void RunnerLogsView::buildToolbar()
{
    m_search = new QLineEdit;
    m_search->setPlaceholderText(tr("Search messages"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(220);
    // textChanged also fires when syncFilters() sets the text. The model then gets back the search
    // it already holds.
    connect(
        m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_model->setSearch(text); });

    m_level = new QComboBox;
    m_level->setToolTip(tr("Filter by level"));
    for (const LogsChoice &choice : logsLevels) {
        if (!choice.label)
            m_level->insertSeparator(m_level->count());
        else
            m_level->addItem(tr(choice.label), QString::fromLatin1(choice.value));
    }
    // The value is read from the item's data, not from its position in logsLevels, and activated
    // is emitted for a user's choice only.
    connect(m_level, &QComboBox::activated, this,
        [this](int index) { m_model->setLevel(m_level->itemData(index).toString()); });

    m_source = new QComboBox;
    m_source->setToolTip(tr("Filter by source"));
    fitNamePicker(m_source, 18);
    // The item's text may be shortened for display, so the filter is rebuilt from the full name
    // kept as its data.
    connect(m_source, &QComboBox::activated, this,
        [this](int index) { m_model->setSource(Outside(m_source->itemData(index).toString())); });

    m_range = new QComboBox;
    for (const auto &[label, hours] : logsRanges)
        m_range->addItem(tr(label), hours);
    connect(m_range, &QComboBox::activated, this,
        [this](int index) { m_model->setRange(m_range->itemData(index).toInt()); });

    m_live = new QToolButton;
    m_live->setText(tr("Live"));
    m_live->setCheckable(true);
    m_live->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_live, &QToolButton::toggled, this, [this](bool on) { m_model->setLive(on); });

    m_moreButton = new QToolButton;
    m_moreButton->setIcon(Icons::get(QStringLiteral("ellipsis.circle")));
    m_moreButton->setText(tr("More"));
    m_moreButton->setToolTip(tr("More"));
    m_moreButton->setPopupMode(QToolButton::InstantPopup);
    m_more = new QMenu(m_moreButton);
    // The lambda reads m_choose when the action is triggered, so a chooser set after the menu was
    // built is used too.
    connect(m_more->addAction(tr("Export Loaded Entries (JSON Lines)…")), &QAction::triggered, this,
        [this] { m_model->exportJSONL(m_choose); });
    connect(m_more->addAction(tr("Export Loaded Entries (CSV)…")), &QAction::triggered, this,
        [this] { m_model->exportCSV(m_choose); });
    m_more->addSeparator();
    // The text stays empty until syncHeader() fills it from the model, which also decides there
    // whether the action is enabled.
    m_clear = m_more->addAction(QString());
    // This only raises the request. The model answers with confirmClearChanged, askClear() puts
    // the question, and nothing is deleted before the answer.
    connect(m_clear, &QAction::triggered, this, [this] { m_model->setConfirmClear(true); });
    m_moreButton->setMenu(m_more);

    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(m_model->reload()); });
}

// Builds the pane above the splitter handle: the error banner in the top row, the table with the
// overlay in the same cell, and the loading bar in the bottom row. It needs m_rows to be set.
QWidget *RunnerLogsView::buildTable()
{
    m_table = new RowTableView;
    m_table->setModel(m_rows);
    m_table->setItemDelegate(new AgentLogCellDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSortingEnabled(true);
    // With sorting enabled the header's indicator drives the sort, so this gives the first order:
    // newest entries on top.
    m_table->horizontalHeader()->setSortIndicator(AgentLogTableModel::Time, Qt::DescendingOrder);
    m_table->setShowGrid(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setWordWrap(false);
    m_table->setMinimumHeight(200);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have one fixed height, the font's plus 10 pixels: a font 16 pixels high gives rows of
    // 26.
    m_table->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 10);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *columns = m_table->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setMinimumSectionSize(56);
    // One width for each column, in column order. The loop runs to ColumnCount, so a new column
    // needs a width here as well.
    const int widths[] = { 140, 64, 120, 600 };
    for (int c = 0; c < AgentLogTableModel::ColumnCount; ++c)
        columns->resizeSection(c, widths[c]);
    // The message takes what the other columns leave, so the page of the smallest window does not
    // scroll sideways to its title.
    shareTableColumns(m_table, { AgentLogTableModel::Message });
    // "Message" does not sort: a click on it keeps the order and its indicator.
    connect(columns, &QHeaderView::sortIndicatorChanged, this, [this, columns](int section, Qt::SortOrder) {
        // Putting the indicator back emits this signal once more, now with the model's own sort
        // column, so the test fails and the exchange ends.
        if (section == AgentLogTableModel::Message)
            columns->setSortIndicator(m_rows->sortColumn(), m_rows->sortOrder());
    });
    connect(m_table, &QTableView::customContextMenuRequested, this, &RunnerLogsView::showContextMenu);
    // The selection model comes with setModel() and is replaced by another such call, so this
    // connection has to follow it.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &RunnerLogsView::syncSelectionToModel);
    // Scrolling can bring the oldest loaded row into view, and so can a new sort order, which
    // moves rows without moving the scroll bar.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &RunnerLogsView::checkPaging);
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, &RunnerLogsView::checkPaging);

    auto *empty = new QWidget;
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto *emptyIcon = new QLabel;
    emptyIcon->setPixmap(Icons::pixmap(
        QStringLiteral("doc.text.magnifyingglass"), 40, Theme::tertiaryLabel(), devicePixelRatioF()));
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    m_emptyTitle = textLabel(ShownText(), 1.3, QFont::DemiBold);
    emptyLayout->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptyText = textLabel(ShownText(), 1.0, QFont::Normal, Theme::secondaryLabel());
    m_emptyText->setWordWrap(true);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setMaximumWidth(460);
    // Centred by stretches, not by its alignment: placed by its alignment a wrapping label is sized
    // for its own width hint and cuts the lines it then wraps.
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    // With 100 against 1 on each side the text gets nearly the whole width until it reaches its
    // maximum of 460. In a pane 1000 wide about 270 then remain on either side.
    centred->addWidget(m_emptyText, 100);
    centred->addStretch(1);
    emptyLayout->addLayout(centred);
    m_clearFilters = new QPushButton(tr("Clear Filters"));
    connect(m_clearFilters, &QPushButton::clicked, this, [this] { m_model->clearFilters(); });
    emptyLayout->addWidget(m_clearFilters, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { detach(m_model->load()); }, empty);

    m_loadError = ErrorBanner::forReload(
        QStringLiteral("Logs/RunnerLogsView.cpp"), [this] { detach(m_model->reload()); });
    auto *tablePane = new QWidget;
    auto *grid = new QGridLayout(tablePane);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_loadError, 0, 0);
    grid->addWidget(m_table, 1, 0);
    // The overlay shares the table's cell and is added after it, so it lies on top.
    grid->addWidget(m_overlay, 1, 0);
    // Only the table's row stretches. The banner and the loading bar take their own height, and
    // none while hidden.
    grid->setRowStretch(1, 1);

    m_loadingMoreBar = new LogsLoadingBar;
    auto *bar = new QHBoxLayout(m_loadingMoreBar);
    bar->setContentsMargins(6, 6, 6, 6);
    bar->setSpacing(6);
    bar->addStretch(1);
    bar->addWidget(new BusyIndicator(14));
    bar->addWidget(textLabel(
        ShownText::ours(tr("Loading older entries…")), 0.85, QFont::Normal, Theme::secondaryLabel()));
    bar->addStretch(1);
    m_loadingMoreBar->hide();
    grid->addWidget(m_loadingMoreBar, 2, 0);
    return tablePane;
}

void RunnerLogsView::showEvent(QShowEvent *event)
{
    // Qt sends this event whenever the page is shown again, not just the first time, so start() is
    // called on each return to the page.
    QWidget::showEvent(event);
    m_model->start();
}

// ---- sync ----

void RunnerLogsView::syncHeader()
{
    setHeaderText(m_subtitle, m_model->subtitle());
    m_clear->setText(m_model->clearItemLabel());
    // Clearing and the striped rows both depend on the loaded entries, not on the total the model
    // reports.
    m_clear->setEnabled(!m_model->logs().empty());
    m_table->setAlternatingRowColors(!m_model->logs().empty());
}

// A failed load shows up in one of two places. With no entries the overlay gets it through
// setListState(); over existing entries it goes to the banner, so the rows stay readable. A
// sources error goes to the banner in both cases: if both fail over 50 rows the banner has two
// lines, with no rows it has one.
void RunnerLogsView::syncOverlay()
{
    const bool filtered = m_model->isFiltered();
    m_emptyTitle->setText(filtered ? tr("No Matching Entries") : tr("No Logs Yet"));
    m_emptyText->setText(filtered
            ? tr("Try a different level, source or search.")
            : tr("Agents, commands and app integrations write here with the log MCP tool "
                 "or POST /api/agent-logs. Runner stdout is in Settings › Logs."));
    m_clearFilters->setVisible(filtered);
    m_overlay->setListState(m_model->loadState(), m_model->logs().empty());
    // A failed reload over the entries, and sources that couldn't be read, in one banner: its Retry
    // reloads both.
    QList<ShownText> failures;
    if (m_model->loadState().isFailed() && !m_model->logs().empty())
        failures.append(m_model->loadState().message);
    if (const std::optional<ShownText> &sources = m_model->sourcesError())
        failures.append(*sources);
    m_loadError->setMessage(OutsideText::lines(failures));
    m_loadError->setVisible(!failures.isEmpty());
}

// Rebuilds the whole list. clear() also drops the current choice, which is why the last line
// selects the model's source again.
void RunnerLogsView::syncSources()
{
    m_source->clear();
    m_source->addItem(tr("All Sources"), QString());
    if (!m_model->sources().isEmpty())
        m_source->insertSeparator(1);
    // Each entry shows the runner's name bounded; it filters by the whole of it.
    for (const Outside &source : m_model->sources())
        m_source->addItem(source.row(), source.wire());
    // A chosen source the runner no longer lists stays chosen.
    if (!m_model->source().isEmpty() && m_source->findData(m_model->source().wire()) < 0)
        m_source->addItem(m_model->source().row(), m_model->source().wire());
    selectLogsData(m_source, m_model->source().wire());
}

void RunnerLogsView::syncFilters()
{
    // Setting the same text again would move the cursor to the end while the user is typing in the
    // middle of a word.
    if (m_search->text() != m_model->search())
        m_search->setText(m_model->search());
    selectLogsData(m_level, m_model->level());
    // The source may come from a row's menu and not be in the list yet; syncSources() then adds
    // it, so that it can be selected.
    if (m_source->findData(m_model->source().wire()) < 0)
        syncSources();
    selectLogsData(m_source, m_model->source().wire());
    selectLogsData(m_range, m_model->range());
    syncHeader();
    syncOverlay();
}

void RunnerLogsView::syncLive()
{
    const bool on = m_model->live();
    // setChecked() would emit toggled and call setLive() again, although the model is where the
    // value came from.
    const QSignalBlocker block(m_live);
    m_live->setChecked(on);
    m_live->setIcon(
        Icons::get(on ? QStringLiteral("dot.radiowaves.left.and.right") : QStringLiteral("pause.circle")));
    m_live->setToolTip(
        on ? tr("Following new entries — click to pause") : tr("Paused — click to follow new entries"));
}

void RunnerLogsView::syncDetail()
{
    // No entry closes the pane, the entry already shown leaves it untouched, and another entry
    // gets a new widget.
    const std::optional<AgentLogEntry> entry = m_model->detailEntry();
    if (!entry) {
        m_detailArea->hide();
        if (m_detail) {
            // takeWidget() hands the widget over to the caller, so it has to be deleted here.
            // deleteLater() waits for the event loop, in case the widget is still handling an
            // event.
            m_detailArea->takeWidget()->deleteLater();
            m_detail = nullptr;
        }
        m_detailId.clear();
        return;
    }
    // This runs on each reset and selection change; keeping the widget keeps the place the user
    // has scrolled to.
    if (m_detail && m_detailId == entry->id.key())
        return;
    if (m_detail)
        m_detailArea->takeWidget()->deleteLater();
    m_detail = new AgentLogDetail(*entry);
    m_detailId = entry->id.key();
    m_detailArea->setWidget(m_detail);
    // isHidden() looks at the pane's own state, while isVisible() would also be false whenever the
    // page is not on screen. The sizes are set on opening only, so a handle the user has dragged
    // stays put when another entry is chosen.
    if (m_detailArea->isHidden()) {
        m_detailArea->show();
        const int total = m_split->height();
        // The detail gets 200 and the table the rest, but at least 200: a height of 700 gives 500
        // and 200. At 300 both ask for 200 and the splitter scales them to fit.
        m_split->setSizes({ std::max(200, total - 200), 200 });
    }
}

// Finds the rows of the selected ids and selects them across all columns. An id without a row is
// passed over, and an empty set clears the selection. The flag keeps the table's own
// selectionChanged from writing the result back.
void RunnerLogsView::syncSelectionFromModel()
{
    if (m_syncingSelection)
        return;
    const QSet<QString> &ids = m_model->selection();
    QItemSelection selection;
    if (!ids.isEmpty()) {
        for (int row = 0; row < m_rows->rowCount(); ++row)
            if (ids.contains(m_rows->entry(row).id.key()))
                selection.select(
                    m_rows->index(row, 0), m_rows->index(row, AgentLogTableModel::ColumnCount - 1));
    }
    m_syncingSelection = true;
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void RunnerLogsView::syncSelectionToModel()
{
    if (m_syncingSelection)
        return;
    QSet<QString> ids;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        ids.insert(m_rows->entry(index.row()).id.key());
    // The model's selectionChanged handler runs inside this call. The flag stops its row
    // selection, while the syncDetail() next to it still opens or closes the pane.
    m_syncingSelection = true;
    m_model->setSelection(ids);
    m_syncingSelection = false;
}

void RunnerLogsView::checkPaging()
{
    // After the table has laid out the change.
    if (m_pagingQueued)
        return;
    // Many signals can ask in one turn of the event loop; the flag folds them into a single check.
    m_pagingQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_pagingQueued = false;
        const std::optional<QString> last = m_model->lastLoadedId();
        // Nothing to do when no entry is loaded, when a page is already on its way, or when the
        // table is not on screen.
        if (!last || m_model->loadingMore() || !m_table->isVisible())
            return;
        const int first = m_table->rowAt(0);
        if (first < 0)
            return;
        // rowAt() gives -1 below the last row. With three rows in a view that has room for ten,
        // first is 0 and end becomes 2, so the whole list is searched.
        int end = m_table->rowAt(m_table->viewport()->height() - 1);
        if (end < 0)
            end = m_rows->rowCount() - 1;
        // The oldest entry needn't be the last row, as the table may be sorted by another column
        // or the other way round; hence the search through the visible rows. Rows that arrive
        // start the check again, so a short list fills the view page by page.
        for (int row = first; row <= end; ++row)
            if (m_rows->entry(row).id.key() == *last) {
                detach(m_model->loadMore());
                return;
            }
    });
}

// ---- actions ----

QMenu *RunnerLogsView::buildMenu(const QSet<QString> &ids, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The actions keep their own copy of the entries, so they work on what was chosen when the
    // menu was built, even if the list changes while it is open.
    const QList<AgentLogEntry> picked = m_model->picked(ids);
    QPointer model(m_model);
    for (const RunnerLogsModel::MenuItem &item : RunnerLogsModel::menu(picked)) {
        using Kind = RunnerLogsModel::MenuItem::Kind;
        if (item.kind == Kind::Divider) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.label);
        switch (item.kind) {
        case Kind::Copy:
            connect(action, &QAction::triggered, this, [picked] { RunnerLogsModel::copy(picked); });
            break;
        // The source is read while the menu is built, so RunnerLogsModel::menu() may offer this
        // item only for at least one entry.
        case Kind::ShowOnly:
            connect(action, &QAction::triggered, this, [model, source = picked.first().source] {
                if (model)
                    model->setSource(source);
            });
            break;
        // This item needs a first entry with a session id, because the optional is read here
        // without a test.
        case Kind::CopySession:
            connect(action, &QAction::triggered, this,
                [session = picked.first().sessionId->wire()] { RunnerLogsModel::copyText(session); });
            break;
        case Kind::Delete:
            connect(action, &QAction::triggered, this, [model, picked] {
                if (model)
                    detach(model->deleteEntries(picked));
            });
            break;
        case Kind::Divider:
            break;
        }
    }
    return menu;
}

void RunnerLogsView::showContextMenu(const QPoint &position)
{
    // The selection when the click is on a selected row, else the row under it alone; nothing
    // below the rows.
    const QModelIndex under = m_table->indexAt(position);
    QSet<QString> ids;
    if (under.isValid() && m_table->selectionModel()->isRowSelected(under.row(), {})) {
        // selectedRows() gives one index per row, where the plain list of selected indexes would
        // have one for each cell.
        for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
            ids.insert(m_rows->entry(index.row()).id.key());
    } else if (under.isValid()) {
        ids.insert(m_rows->entry(under.row()).id.key());
    }
    QMenu *menu = buildMenu(ids, this);
    // popup() returns at once, so the menu has to outlive this function. Without this attribute
    // each closed menu would stay with the page as its child.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // The position is relative to the viewport, not to the table with its header, so the viewport
    // translates it.
    menu->popup(m_table->viewport()->mapToGlobal(position));
}

void RunnerLogsView::askClear()
{
    QPointer model(m_model);
    askDestructive(this, m_model->clearTitle(), m_model->clearMessage(), ShownText::ours(tr("Clear")),
        [model](bool confirmed) {
            if (!model)
                return;
            // The request is lowered for either answer; left raised, the next click on Clear would
            // not be a change. The model is tested first, since it may be gone by the time the
            // answer comes.
            model->setConfirmClear(false);
            if (confirmed)
                detach(model->clear());
        });
}

} // namespace Pelorin

#include "moc_RunnerLogsView.cpp"
