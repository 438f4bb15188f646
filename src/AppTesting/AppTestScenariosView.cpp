/*
 * Shows a project's stored scenarios beside an editor for the selected one, and keeps the widgets
 * in step with an AppTestScenariosModel. User actions call the model; its signals run the sync
 * methods, which read the model afresh and set the widgets. Where such a widget is wired back to
 * the model, its signals are blocked meanwhile, or the update would count as a user action. The
 * constructor builds the library and editor panes before the first sync, because the sync methods
 * use widgets made there. Delete and discard questions share m_question, so one of the two is open
 * at a time.
 */
#include "AppTesting/AppTestScenariosView.h"

#include "AppModel/AppModel.h"
#include "AppTesting/AppTestScenarioRows.h"
#include "AppTesting/AppTestScenariosModel.h"
#include "AppTesting/AppTestViewKit.h"
#include "AppTesting/ScenarioEditor.h"
#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingFiles.h"
#include "TestingKit/TestingRoles.h"
#include "TestingKit/TestingToast.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/TableKeys.h"
#include "Widgets/Theme.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

using ScenarioRows = AppTestScenariosTableModel;

QToolButton *toolbarButton(const QString &text, const QString &symbol)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setIcon(Icons::get(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Refills a picker from the model's current values. Each item shows a display form of the value
// but carries the raw value as its data, which is what the lookup below and the change handlers in
// buildLibrary read.
void fillPicker(QComboBox *picker, const QString &all, const QStringList &values, const QString &current)
{
    // clear() and addItem() move the current index. Unblocked, that would run the
    // currentIndexChanged handler and overwrite the model's filter halfway through the refill.
    const QSignalBlocker block(picker);
    picker->clear();
    picker->addItem(all, QString());
    for (const QString &value : values)
        picker->addItem(OutsideText::rowText(value), value);
    // findData gives -1 for a value that is not listed, and max turns that into row 0, the "all"
    // entry. With suites A and B and current B, the result is row 2.
    picker->setCurrentIndex(std::max(0, picker->findData(current)));
}

} // namespace

AppTestScenariosView *AppTestScenariosView::make(AppModel &app, const AppTestProject &project, NavPath &path)
{
    // The model needs its file dialogs before the view that hosts them exists, so the callbacks
    // share a holder that is filled once the view is built. The QPointer turns null when the view
    // is destroyed, which matters because an import or export may still be running then.
    auto host = std::make_shared<QPointer<QWidget>>();
    AppTestFiles files;
    files.save = [host](const QByteArray &data, const QString &name) {
        return TestingDownload::save(host->data(), data, name);
    };
    files.openJSON = [host] { return TestingDownload::openJSON(host->data()); };
    auto *model
        = new AppTestScenariosModel({ app.supervisor(), app.auth() }, app.clock(), project, std::move(files));
    auto *view = new AppTestScenariosView(model, path);
    // The view's constructor takes the model without owning it; from here on the model is
    // destroyed with the view.
    model->setParent(view);
    *host = view;
    return view;
}

// "Discard Changes" drops the edits first: where the way out keeps the page (a run link that finds no
// run), it shows the stored scenario and asks nothing more.
AppTestScenariosView::AppTestScenariosView(AppTestScenariosModel *model, NavPath &path, QWidget *parent)
    : EditPage([model] { return model->isDirty(); }, [model] { model->revert(); }, parent)
    , m_model(model)
    , m_rows(new AppTestScenariosTableModel(*model, this))
    , m_search(new QLineEdit)
    , m_archived(toolbarButton(tr("Show Archived"), QStringLiteral("archivebox")))
    , m_files(toolbarButton(tr("Import / Export"), QStringLiteral("arrow.up.arrow.down.square")))
    , m_refresh(new RefreshButton)
    , m_banner(new ErrorBanner(QStringLiteral("AppTesting/AppTestScenariosView.cpp")))
{
    m_search->setPlaceholderText(tr("Filter scenarios"));
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(220);
    connect(m_search, &QLineEdit::textChanged, m_model, &AppTestScenariosModel::setSearch);
    m_archived->setCheckable(true);
    markNotAnEdit(m_search); // they choose what is shown
    markNotAnEdit(m_archived);
    connect(m_archived, &QToolButton::toggled, m_model, &AppTestScenariosModel::setShowArchived);
    m_files->setPopupMode(QToolButton::InstantPopup);
    auto *fileMenu = new QMenu(m_files);
    // The menu is not part of the edits either: import and export start as detached tasks, so the
    // menu closes at once and the outcome arrives through the model's signals.
    fileMenu->addAction(tr("Import from JSON\u2026"), this, [this] { detach(m_model->importFile()); });
    QAction *exportAll = fileMenu->addAction(
        tr("Export All to JSON\u2026"), this, [this] { detach(m_model->exportFile()); });
    // Whether there is something to export is asked each time the menu opens, so no sync method
    // has to keep this entry up to date. It counts all stored scenarios, including those the
    // filters hide.
    connect(fileMenu, &QMenu::aboutToShow, this,
        [this, exportAll] { exportAll->setEnabled(!m_model->scenarios().isEmpty()); });
    m_files->setMenu(fileMenu);
    m_refresh->setLive(false);
    connect(m_refresh, &RefreshButton::clicked, m_model, &AppTestScenariosModel::refresh);
    auto *add = toolbarButton(tr("New Scenario"), QStringLiteral("plus"));
    add->setToolTip(tr("New Scenario (Ctrl+N)"));
    connect(add, &QToolButton::clicked, m_model, &AppTestScenariosModel::newScenario);

    m_frame
        = new PageFrame(ShownText::ours(tr("Scenarios")), { m_search, m_archived, m_files, m_refresh, add });
    m_frame->setSubtitle(m_model->project().name.shown());
    m_frame->setBackVisible(true);
    // The frame asks about the edits first.
    connect(m_frame, &PageFrame::backRequested, this, [&path] { path.pop(); });

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The banner sits in a box of its own so that its 10 pixel margins disappear together with it;
    // hiding the banner alone would leave an empty strip above the table.
    auto *bannerBox = new QWidget;
    auto *bannerLayout = new QVBoxLayout(bannerBox);
    bannerLayout->setContentsMargins(10, 10, 10, 10);
    bannerLayout->addWidget(m_banner);
    m_banner->setRetry([this] { m_model->retry(); });
    bannerBox->hide();
    column->addWidget(bannerBox);
    // Kept apart from m_banner: this one reports a failed load and its button loads again, while
    // m_banner reports a failed action and its button repeats that action.
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("AppTesting/AppTestScenariosView.cpp"), [this] { m_model->refresh(); });
    auto *reloadRow = new QHBoxLayout;
    reloadRow->setContentsMargins(10, 10, 10, 0);
    reloadRow->addWidget(m_loadError);
    column->addLayout(reloadRow);
    auto *split = new FitSplitter;
    split->setChildrenCollapsible(false);
    split->addWidget(buildLibrary());
    split->addWidget(buildEditorPane());
    // Extra width goes to the editor pane; the library starts at 380 and the editor at 800.
    split->setStretchFactor(1, 1);
    split->setSizes({ 380, 800 });
    column->addWidget(split, 1);
    m_frame->setBody(body);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    new TestingToast(m_model->toast(), this);

    const auto shortcut = [this](const QKeySequence &keys, std::function<void()> run) {
        auto *s = new QShortcut(keys, this);
        // The keys work while the focus is on this page or a widget inside it, so another page in
        // the same window can use Ctrl+N and Ctrl+S for itself.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, std::move(run));
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { m_model->newScenario(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        // The shortcut does not pass through the Save button, so the button's disabled state does
        // not stop it and the test has to be made here.
        if (m_model->canSave())
            detach(m_model->save());
    });

    connect(m_model, &AppTestScenariosModel::errorChanged, this, [this, bannerBox] {
        bannerBox->setVisible(m_model->error().has_value());
        m_banner->setMessage(m_model->error().value_or(ShownText()));
    });
    connect(m_model, &AppTestScenariosModel::loadStateChanged, this, [this] {
        m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
        syncOverlay();
    });
    // The footer is included because the draft is compared with the stored scenarios: a new list
    // can change whether it is dirty although the draft itself stayed the same.
    connect(m_model, &AppTestScenariosModel::scenariosChanged, this, [this] {
        syncFilters();
        syncOverlay();
        syncFooter();
    });
    connect(m_model, &AppTestScenariosModel::filtersChanged, this, [this] {
        syncFilters();
        syncOverlay();
    });
    connect(
        m_model, &AppTestScenariosModel::selectionChanged, this, &AppTestScenariosView::syncTableSelection);
    connect(m_model, &AppTestScenariosModel::draftChanged, this, &AppTestScenariosView::syncDraft);
    connect(m_model, &AppTestScenariosModel::savingChanged, this, &AppTestScenariosView::syncFooter);
    // The signal also fires when the pending selection is cleared, and then there is nothing to
    // ask.
    connect(m_model, &AppTestScenariosModel::pendingSelectionChanged, this, [this] {
        if (m_model->pendingSelection())
            askDiscard();
    });
    // A model reset empties the table's selection without a signal, so the model's selection has
    // to be put back. Slots run in the order they were connected, and buildLibrary has already
    // attached the table to m_rows, so the table's own reset comes first and does not wipe what is
    // restored here.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &AppTestScenariosView::syncTableSelection);
    // Signals report changes only, so the starting state is put into the widgets by hand.
    syncFilters();
    syncOverlay();
    syncDraft();
}

// The constructor asks for no load; the first one starts when the page is first shown. Showing the
// page again during a load is fine, as the model lets the newest load win.
void AppTestScenariosView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the page comes on screen, as when going back to it; not when its window is restored.
    if (!event->spontaneous())
        m_model->refresh();
}

QWidget *AppTestScenariosView::buildLibrary()
{
    auto *library = new QWidget;
    library->setMinimumWidth(300);
    auto *column = new QVBoxLayout(library);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_filterBar = new QWidget;
    markNotAnEdit(m_filterBar);
    auto *filters = new QHBoxLayout(m_filterBar);
    filters->setContentsMargins(8, 8, 8, 8);
    m_suitePicker = new QComboBox;
    m_suitePicker->setAccessibleName(tr("Suite"));
    m_tagPicker = new QComboBox;
    m_tagPicker->setAccessibleName(tr("Tag"));
    filters->addWidget(m_suitePicker, 1);
    filters->addWidget(m_tagPicker, 1);
    // The "all" entry carries a null string, so choosing it hands the model an empty suite. The
    // tag picker works the same way.
    connect(m_suitePicker, &QComboBox::currentIndexChanged, this,
        [this] { m_model->setSuite(m_suitePicker->currentData().toString()); });
    connect(m_tagPicker, &QComboBox::currentIndexChanged, this,
        [this] { m_model->setTag(m_tagPicker->currentData().toString()); });
    column->addWidget(m_filterBar);

    m_table = testingTable();
    m_table->setModel(m_rows);
    m_table->setItemDelegate(new TestingCellDelegate(m_table));
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSortingEnabled(true);
    // Equals the default of AppTestScenariosModel::Sort, priority ascending, so arrow and rows
    // agree from the start. Change the two together. The handler below is not connected yet and
    // does not run for this call.
    m_table->horizontalHeader()->setSortIndicator(ScenarioRows::PriorityColumn, Qt::AscendingOrder);
    QHeaderView *header = m_table->horizontalHeader();
    // The scenario column takes what the fixed ones leave: in a viewport 380 wide, 380 - 80 - 50 =
    // 250.
    header->setSectionResizeMode(ScenarioRows::ScenarioColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(ScenarioRows::PriorityColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(ScenarioRows::StepsColumn, QHeaderView::Fixed);
    header->resizeSection(ScenarioRows::PriorityColumn, 80);
    header->resizeSection(ScenarioRows::StepsColumn, 50);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
        // By now the header has already moved its arrow to the clicked column. For a column that
        // cannot be sorted the arrow goes back to the sort in force: with names descending, it
        // returns to the scenario column, still descending. The blocker keeps this correction from
        // running the handler again.
        if (!ScenarioRows::isSortable(section)) {
            const auto sort = m_model->sort();
            const QSignalBlocker block(m_table->horizontalHeader());
            m_table->horizontalHeader()->setSortIndicator(
                sort.column == AppTestScenariosModel::SortColumn::Name ? ScenarioRows::ScenarioColumn
                                                                       : ScenarioRows::PriorityColumn,
                sort.order);
            return;
        }
        m_rows->sort(section, order);
    });
    // Reports the table's row to the model, which may refuse it while the draft is dirty. So the
    // highlight here is a request, and the model's selection is what counts.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        m_model->select(rows.isEmpty() ? std::nullopt : std::optional(m_rows->idAt(rows.first().row())));
    });
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = m_table->indexAt(position);
        // The space below the last row has no index and gets no menu. On a row, the menu acts on
        // the row under the pointer, whatever the model's selection is.
        if (!index.isValid())
            return;
        QMenu menu;
        fillMenu(menu, index.row());
        if (!menu.isEmpty())
            menu.exec(m_table->viewport()->mapToGlobal(position));
    });
    m_table->installEventFilter(new TableKeys(
        m_table, [this] { confirmDelete(); }, [] {}));

    // The empty views: no scenarios under the filters, or none matching the search.
    m_empty = new QStackedWidget;
    // The order of the two pages matters: syncOverlay and emptyTitle rely on page 0 being this one
    // and page 1 being m_noResults.
    auto *none = unavailableView(QStringLiteral("list.bullet.rectangle"),
        ShownText::ours(tr("No Saved Scenarios")),
        ShownText::ours(
            tr("Saved scenarios run alongside the ones Pelorin generates. Build one step by step or import "
               "JSON.")));
    none->setAction(ShownText::ours(tr("New Scenario")), [this] { m_model->newScenario(); });
    m_empty->addWidget(none);
    m_noResults = unavailableView(QStringLiteral("magnifyingglass"), ShownText(),
        ShownText::ours(tr("Check the spelling or try a new search.")));
    m_empty->addWidget(m_noResults);
    m_overlay = appTestOverlaidTable(
        column, m_table, [this] { m_model->refresh(); }, m_empty);
    return library;
}

QWidget *AppTestScenariosView::buildEditorPane()
{
    // Page 0 is the hint shown without a draft, page 1 the editor; syncDraft switches by these
    // numbers.
    m_pane = new QStackedWidget;
    m_pane->setMinimumWidth(420);
    m_pane->addWidget(
        unavailableView(QStringLiteral("sidebar.right"), ShownText::ours(tr("Select a scenario")),
            ShownText::ours(tr("Edit its steps, priority, suite and tags here."))));
    // Built with the rule and the footer only. syncDraft inserts the ScenarioEditor above them
    // when there is a draft to edit.
    m_editorPage = new QWidget;
    auto *column = new QVBoxLayout(m_editorPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setForegroundRole(QPalette::Mid);
    column->addWidget(rule);
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    m_unsaved = new QLabel;
    {
        auto *mark = new QLabel;
        mark->setPixmap(
            Icons::get(QStringLiteral("circle.fill"), Theme::color(NamedColor::Orange)).pixmap(8, 8));
        auto *unsavedBox = new QWidget;
        auto *unsavedRow = new QHBoxLayout(unsavedBox);
        unsavedRow->setContentsMargins(0, 0, 0, 0);
        unsavedRow->setSpacing(5);
        unsavedRow->addWidget(mark);
        m_unsaved->setText(tr("Unsaved changes"));
        QFont small = m_unsaved->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        m_unsaved->setFont(small);
        QPalette palette = m_unsaved->palette();
        palette.setColor(QPalette::WindowText, Theme::color(NamedColor::Orange));
        m_unsaved->setPalette(palette);
        unsavedRow->addWidget(m_unsaved);
        footer->addWidget(unsavedBox);
        // The box is what syncFooter shows and hides, so the dot and the text come and go
        // together.
        m_unsavedBox = unsavedBox;
    }
    footer->addStretch(1);
    m_revert = new QPushButton(tr("Revert"));
    connect(m_revert, &QPushButton::clicked, m_model, &AppTestScenariosModel::revert);
    m_save = new QPushButton;
    m_save->setDefault(true);
    m_save->setToolTip(tr("Ctrl+S"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_model->canSave())
            detach(m_model->save());
    });
    footer->addWidget(m_revert);
    footer->addWidget(m_save);
    column->addLayout(footer);
    m_pane->addWidget(m_editorPage);
    return m_pane;
}

// Reads the page that syncOverlay chose last, not the search text, so it names what the empty view
// holds at the moment.
ShownText AppTestScenariosView::emptyTitle() const
{
    if (m_empty->currentIndex() == 1)
        return noResultsTitle();
    return ShownText::ours(tr("No Saved Scenarios"));
}

// What was typed may be pasted from anywhere: it stays inside the quotes whatever its direction.
ShownText AppTestScenariosView::noResultsTitle() const
{
    return OutsideText::sentence(tr("No Results for \u201C%1\u201D"), m_model->search());
}

void AppTestScenariosView::syncFilters()
{
    const QStringList suites = m_model->suites();
    const QStringList tags = m_model->tags();
    // A project without suites and tags gets no filter bar; if it has just one of the two kinds,
    // both pickers show.
    m_filterBar->setVisible(!suites.isEmpty() || !tags.isEmpty());
    fillPicker(m_suitePicker, tr("All suites"), suites, m_model->suite());
    fillPicker(m_tagPicker, tr("All tags"), tags, m_model->tag());
    {
        // Unblocked, setChecked would fire toggled and send the model its own value back as if the
        // user had clicked.
        const QSignalBlocker block(m_archived);
        m_archived->setChecked(m_model->showArchived());
    }
}

// Reads the row count, so m_rows must have taken in the change first. It is created before the
// constructor connects the model's signals, so connections made in its own constructor run ahead
// of these.
void AppTestScenariosView::syncOverlay()
{
    const bool empty = m_rows->rowCount() == 0;
    // With no search text an empty table shows "No Saved Scenarios", also when it is the suite,
    // tag or archive filter that leaves no rows.
    m_empty->setCurrentIndex(m_model->search().isEmpty() ? 0 : 1);
    m_noResults->setTitle(noResultsTitle());
    m_table->setAlternatingRowColors(!empty);
    // The overlay and the reload banner get opposite flags: a failed load keeps the old rows, so
    // with rows on screen the failure belongs in the banner above the table instead of over it.
    m_overlay->setState(m_model->loadState(), empty);
    m_loadError->showReload(m_model->loadState(), !empty);
}

void AppTestScenariosView::syncTableSelection()
{
    // Without the blocker, the handler in buildLibrary would pass each change made here to
    // select(). A selected scenario that a filter hides would then lose its selection, and with a
    // dirty draft the discard question would open.
    const QSignalBlocker block(m_table->selectionModel());
    const int row = m_model->selection() ? m_rows->rowOf(*m_model->selection()) : -1;
    // The model's selection may have no row, for instance when the search hides it. The highlight
    // is cleared, while the model keeps its selection and draft.
    if (row < 0) {
        m_table->selectionModel()->clear();
    } else {
        m_table->selectionModel()->select(
            m_rows->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Moves the keyboard position to the row so that the arrow keys continue from there;
        // NoUpdate leaves the selection just made as it is.
        m_table->selectionModel()->setCurrentIndex(m_rows->index(row, 0), QItemSelectionModel::NoUpdate);
    }
    // The blocked signals also failed to reach the table, which would go on painting the old
    // highlight.
    m_table->viewport()->update();
}

// The editor exists only while there is a draft. When one draft replaces another the same editor
// stays, and it has the model to read the new draft from.
void AppTestScenariosView::syncDraft()
{
    if (!m_model->draft()) {
        m_pane->setCurrentIndex(0);
        delete m_editor;
        m_editor = nullptr;
        // The footer lies on the page just hidden, so it can wait; the next draft brings it up to
        // date.
        return;
    }
    if (!m_editor) {
        m_editor = new ScenarioEditor(*m_model);
        // Index 0 puts the editor above the rule and the footer, and stretch 1 gives it the spare
        // height. The cast relies on buildEditorPane giving this page a QVBoxLayout.
        static_cast<QVBoxLayout *>(m_editorPage->layout())->insertWidget(0, m_editor, 1);
    }
    m_pane->setCurrentIndex(1);
    syncFooter();
}

void AppTestScenariosView::syncFooter()
{
    const bool dirty = m_model->isDirty();
    m_unsavedBox->setVisible(dirty);
    // Not the same test as dirty: a changed new scenario has no id yet, so it shows "Unsaved
    // changes" while Revert stays disabled, there being no stored version to return to.
    m_revert->setEnabled(m_model->canRevert());
    m_save->setText(m_model->saveTitle());
    m_save->setEnabled(m_model->canSave());
}

// Fills the row's menu without showing it and lists its entries, a separator as an empty string. A
// pinned, enabled, unarchived scenario gives Unpin, Disable, Archive, Duplicate, an empty string
// and Delete….
QStringList AppTestScenariosView::menuTitles(int row)
{
    QMenu menu;
    fillMenu(menu, row);
    QStringList titles;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            titles.append(QString());
        else
            titles.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
    }
    return titles;
}

void AppTestScenariosView::fillMenu(QMenu &menu, int row)
{
    const std::optional<AppTestSavedScenario> scenario = m_model->firstOf({ m_rows->idAt(row) });
    // A scenario no longer in the list leaves the menu empty, and the context menu handler then
    // does not open it.
    if (!scenario)
        return;
    const QString id = scenario->id.wire();
    using Flag = AppTestScenariosModel::Flag;
    // The actions capture these values, the id and copies of the scenario, not the row. The list
    // may reload while the menu is open, and the click must still do what its label said to the
    // scenario it was opened on.
    const bool pinned = scenario->isPinned;
    const bool enabled = scenario->isEnabled;
    const bool archived = scenario->isArchived;
    menu.addAction(pinned ? tr("Unpin") : tr("Pin"), this,
        [this, id, pinned] { m_model->patch(id, Flag::Pinned, !pinned); });
    menu.addAction(enabled ? tr("Disable") : tr("Enable"), this,
        [this, id, enabled] { m_model->patch(id, Flag::Enabled, !enabled); });
    menu.addAction(archived ? tr("Unarchive") : tr("Archive"), this,
        [this, id, archived] { m_model->patch(id, Flag::Archived, !archived); });
    menu.addAction(tr("Duplicate"), this, [this, copy = *scenario] { m_model->duplicate(copy); });
    menu.addSeparator();
    QAction *remove
        = menu.addAction(tr("Delete\u2026"), this, [this, target = *scenario] { askDelete(target); });
    remove->setIcon(Icons::get(QStringLiteral("trash"), Theme::color(NamedColor::Red)));
}

void AppTestScenariosView::confirmDelete()
{
    if (!m_model->selection())
        return;
    const std::optional<AppTestSavedScenario> scenario = m_model->find(*m_model->selection());
    if (!scenario)
        return;
    askDelete(*scenario);
}

// Asks without waiting: the answer arrives in the callback, which is why the scenario is captured
// by value. While a question is open, a further request is dropped.
void AppTestScenariosView::askDelete(const AppTestSavedScenario &scenario)
{
    if (m_question)
        return;
    m_question = askDestructive(this, OutsideText::sentence(tr("Delete \u201C%1\u201D?"), scenario.name),
        ShownText::ours(tr("Past run results keep their copy of the scenario.")),
        ShownText::ours(tr("Delete Scenario")), [this, scenario](bool confirmed) {
            m_question = nullptr;
            if (confirmed)
                detach(m_model->remove(scenario));
        });
}

void AppTestScenariosView::askDiscard()
{
    if (m_question)
        return;
    m_question = askDiscardChanges(this, [this](bool confirmed) {
        // Cleared before the model is told, because its signals may lead straight back to
        // askDiscard, which would return early if the answered box still counted as open.
        m_question = nullptr;
        if (confirmed)
            m_model->discardChanges();
        else
            m_model->keepChanges();
    });
}

// Looks at this page's own question first, then at message boxes that are its direct children;
// boxes nested deeper do not count. A box can remain a child after it has closed, hence the
// visibility test.
QMessageBox *AppTestScenariosView::question() const
{
    if (m_question)
        return m_question;
    // The edit guard's, when a way out asks.
    for (QMessageBox *box : findChildren<QMessageBox *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace Pelorin
