/*
 * Builds the Recordings page as a stack of two pages: the list with its header, banners, table and
 * footer, and a viewer made afresh for the recording on top of the model's path. Input goes into
 * the model, and the model's signals come back to the sync methods, which repaint the widgets from
 * what the model holds at that moment. The selection travels both ways between table and model,
 * with one flag to stop the echo. Commands that need an answer open a dialog without blocking and
 * act when it closes. Being shown is what starts the model.
 */
#include "Recordings/RecordingsView.h"

#include "AppModel/AppModel.h"
#include "Platform/PlatformPermissions.h"
#include "Recordings/RecordingBanners.h"
#include "Recordings/RecordingImages.h"
#include "Recordings/RecordingStartSheet.h"
#include "Recordings/RecordingTable.h"
#include "Recordings/RecordingTableModel.h"
#include "Recordings/RecordingViewerView.h"
#include "Runner/RunnerAuth.h"
#include "Shared/ClockTicker.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/ActionText.h"
#include "Widgets/Badges.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/TableColumns.h"
#include "Widgets/TableKeys.h"
#include "Widgets/Theme.h"

#include <QActionGroup>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The footer: bar material with a divider along its top edge.
class RecordingsFooter : public QWidget
{
protected:
    // The divider is painted second because the background covers the whole rectangle, its top
    // pixel row included.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::secondaryBackground());
        painter.fillRect(QRect(0, 0, width(), 1), Theme::separator());
    }
};

// Returned without a parent; the layout it is added to gives it one and with it an owner. The
// palette is copied, changed and set back, so the accent colour applies to this button alone.
QPushButton *recordingsLink(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Theme::accent());
    button->setPalette(palette);
    return button;
}

} // namespace

// The model comes first because buildList() reads its filters and hands it to the banners. The
// thumbnails must exist before the table model, which is given a reference to them.
RecordingsView::RecordingsView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new RecordingsModel(app, this))
    , m_thumbnails(new RecordingThumbnails(app.supervisor(), app.auth(), this))
{
    // Both must exist before buildList(), which sets the proxy on the table and connects to the
    // selection model that this creates.
    m_rows = new RecordingTableModel(*m_model, *m_thumbnails, this);
    m_proxy = new RecordingsSortProxy(this);
    m_proxy->setSourceModel(m_rows);

    m_stack = new QStackedWidget;
    m_stack->addWidget(buildList());
    m_viewerPage = new QWidget;
    auto *viewerLayout = new QVBoxLayout(m_viewerPage);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    viewerLayout->setSpacing(0);
    m_stack->addWidget(m_viewerPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    new ActionErrorAlert(m_model->actionError(), this);

    // The key works only while the focus is inside this page, so the same keys stay free for other
    // pages of the window. The page owns the shortcut.
    const auto shortcut = [this](const QKeySequence &keys, std::function<void()> run) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, std::move(run));
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { showStartSheet(); });
    // Goes through the banner's own button, so the key does what a click does, and nothing when
    // that button is disabled. isVisible() is also false while the viewer covers the list, so the
    // key stops nothing from there.
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Period), [this] {
        if (m_liveBanner->isVisible() && m_liveBanner->isEnabled())
            m_liveBanner->stopButton()->click();
    });
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { m_model->path().pop(); });

    connect(m_model, &RecordingsModel::totalChanged, this, &RecordingsView::syncHeader);
    // Everything drawn from the rows is redone here: the count left to load, the empty state, the
    // error banner (a failed reload shows there only while rows are listed), the running session,
    // the tags, and the selection, whose ids may now sit in other rows or in none.
    connect(m_model, &RecordingsModel::sessionsChanged, this, [this] {
        syncFooter();
        syncOverlay();
        syncListError();
        syncBanners();
        syncTags();
        syncSelectionFromModel();
    });
    connect(m_model, &RecordingsModel::loadStateChanged, this, [this] {
        syncOverlay();
        syncListError();
        m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
    });
    connect(m_model, &RecordingsModel::loadMoreErrorChanged, this, &RecordingsView::syncListError);
    connect(m_model, &RecordingsModel::storageChanged, this, &RecordingsView::syncFooter);
    connect(m_model, &RecordingsModel::storageChanged, this, &RecordingsView::syncListError);
    connect(m_model, &RecordingsModel::totalChanged, this, &RecordingsView::syncFooter);
    // An open viewer is handed the fresh counters of its own session, since it got only a snapshot
    // when it was built. There is no viewer to tell while the list is shown.
    connect(m_model, &RecordingsModel::liveChanged, this, [this] {
        syncBanners();
        if (m_viewer)
            m_viewer->model().setLiveStats(m_model->liveStats(m_viewer->model().sessionId()));
    });
    connect(m_model, &RecordingsModel::busyChanged, this, &RecordingsView::syncBanners);
    connect(m_model, &RecordingsModel::permissionWarningChanged, this, &RecordingsView::syncBanners);
    connect(m_model, &RecordingsModel::filtersChanged, this, [this] {
        syncOverlay();
        syncTags();
    });
    connect(m_model, &RecordingsModel::selectionChanged, this, &RecordingsView::syncSelectionFromModel);
    connect(&m_model->path(), &NavPath::changed, this, &RecordingsView::syncPath);

    // The model signals only changes, so its initial state has to be painted by hand once. The
    // error banner starts hidden and the stack starts on the list, so neither needs a call here.
    syncHeader();
    syncFooter();
    syncOverlay();
    syncBanners();
    syncTags();
    // Between model signals nothing else would move the times on screen. The banner is skipped
    // while hidden, the list lying behind the viewer included.
    m_timer = std::make_unique<ClockTicker>(m_app.clock(), std::chrono::seconds(1), [this] {
        m_rows->tick();
        if (m_liveBanner->isVisible())
            m_liveBanner->sync();
    });
}

// Defined here, where ClockTicker is a complete type, because destroying m_timer deletes one.
RecordingsView::~RecordingsView() = default;

RecordingViewerView *RecordingsView::viewer() const
{
    return m_viewer.data();
}

// Creates the list page and the widgets the sync methods write to, so it has to run before any of
// them. The widgets made without a parent get one from the layouts, and the returned page gets its
// own from the stack.
QWidget *RecordingsView::buildList()
{
    m_search = new QLineEdit;
    m_search->setPlaceholderText(tr("Search recordings"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(220);
    connect(
        m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_model->setSearch(text); });
    m_filter = new QComboBox;
    for (const RecordingsModel::Filter &filter : RecordingsModel::filters())
        m_filter->addItem(filter.label, filter.value);
    m_filter->setToolTip(tr("Filter by status"));
    // Connected after the items are added: the first addItem() moves the index from -1 to 0, which
    // would otherwise call setFilter() while the page is still being built.
    connect(m_filter, &QComboBox::currentIndexChanged, this,
        [this](int) { m_model->setFilter(m_filter->currentData().toString()); });
    m_tagButton = new QToolButton;
    m_tagButton->setPopupMode(QToolButton::InstantPopup);
    m_tagButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tagButton->setToolTip(tr("Filter by tag"));
    // Stays empty until syncTags() fills it; later fills reuse this same menu.
    m_tagButton->setMenu(new QMenu(m_tagButton));
    m_refresh = new RefreshButton;
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_model->refresh(); });
    m_new = new QPushButton(Icons::get(QStringLiteral("record.circle")), tr("New Recording"));
    connect(m_new, &QPushButton::clicked, this, &RecordingsView::showStartSheet);
    QHBoxLayout *header = pageHeader(
        ShownText::ours(tr("Recordings")), m_subtitle, { m_search, m_filter, m_tagButton, m_refresh, m_new });

    m_liveBanner = new RecordingLiveBanner(*m_model);
    // Remains an empty function unless settingsCommand() has an answer for the desktop named in
    // the environment. The banner is given it either way.
    std::function<void()> openSettings;
    if (settingsCommand(
            qEnvironmentVariable("XDG_CURRENT_DESKTOP"), PlatformPermissions::Permission::ScreenRecording))
        openSettings = [] {
            PlatformPermissions::forThisDesktop()->openSettings(
                PlatformPermissions::Permission::ScreenRecording);
        };
    m_permissionBanner = new RecordingPermissionBanner(*m_model, std::move(openSettings));
    m_listError = new ErrorBanner(QStringLiteral("Recordings/RecordingsView.cpp"));
    m_listError->setRetry([this] { m_model->retryList(); });
    m_listError->hide();

    m_table = new QTableView;
    m_table->setModel(m_proxy);
    // The delegate reports an index of the sorted view, so it is mapped back to the source row
    // before the session is looked up. A row without a session toggles nothing.
    m_table->setItemDelegate(new RecordingCellDelegate(
        [this](const QModelIndex &index) {
            if (const RecordingSession *s = m_rows->session(m_proxy->mapToSource(index).row()))
                m_model->toggleFavorite(*s);
        },
        m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSortingEnabled(true);
    // Latest start first. This has to follow setSortingEnabled(), which itself sorts at once by
    // whatever the header's indicator says.
    m_table->sortByColumn(RecordingTableModel::Started, Qt::DescendingOrder);
    m_table->setShowGrid(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(RecordingCellDelegate::rowHeight);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without tracking, the table gets mouse moves only while a button is held down.
    m_table->setMouseTracking(true);
    QHeaderView *columns = m_table->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // One width per column, in the order of the table model's columns. The loop below runs to
    // ColumnCount, so a new column needs its width added here or the loop reads past the end.
    const int widths[] = { 30, 300, 110, 150, 80, 64, 64, 140 };
    for (int c = 0; c < RecordingTableModel::ColumnCount; ++c)
        columns->resizeSection(c, widths[c]);
    // Has to come after the call that makes all sections interactive, which would undo it.
    columns->setSectionResizeMode(RecordingTableModel::Favorite, QHeaderView::Fixed);
    columns->setMinimumSectionSize(22);
    shareTableColumns(m_table, { RecordingTableModel::Name }, RecordingCellDelegate::nameInset);
    connect(m_table, &QTableView::customContextMenuRequested, this, &RecordingsView::showContextMenu);
    // Two quick clicks in the favourite column are toggles, not a request to open the recording.
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() != RecordingTableModel::Favorite)
            openSelected();
    });
    // The selection model is created by setModel(), so this connection must come after it. Setting
    // another model on the table later would bring a new selection model without the connection.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &RecordingsView::syncSelectionToModel);
    m_table->installEventFilter(new TableKeys(
        this, [this] { deleteSelection(); }, [this] { openSelected(); }));

    // What the overlay shows for an empty list. Its title, text and button are filled in by
    // syncOverlay(), which knows whether filters are the reason.
    auto *empty = new QWidget;
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto *emptyIcon = new QLabel;
    emptyIcon->setPixmap(
        Icons::pixmap(QStringLiteral("record.circle"), 40, Theme::tertiaryLabel(), devicePixelRatioF()));
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    m_emptyTitle = textLabel(ShownText(), 1.3, QFont::DemiBold);
    emptyLayout->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptyText = textLabel(ShownText(), 1.0, QFont::Normal, Theme::secondaryLabel());
    m_emptyText->setWordWrap(true);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setMaximumWidth(420);
    emptyLayout->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    m_emptyButton = new QPushButton(tr("New Recording…"));
    connect(m_emptyButton, &QPushButton::clicked, this, &RecordingsView::showStartSheet);
    emptyLayout->addWidget(m_emptyButton, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    // The overlay's own reload asks for the list alone; the header's refresh also reads the disk
    // use again.
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { detach(m_model->load()); }, empty);

    auto *tablePane = overlaid(m_table, m_overlay);

    auto *footer = new RecordingsFooter;
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 6, 16, 6);
    footerRow->setSpacing(10);
    m_storage = textLabel(ShownText(), 0.85, QFont::Normal, Theme::secondaryLabel());
    auto *drive = new QLabel;
    drive->setPixmap(
        Icons::pixmap(QStringLiteral("internaldrive"), 14, Theme::secondaryLabel(), devicePixelRatioF()));
    // syncFooter() finds the icon by this name, so the two strings must stay the same.
    drive->setObjectName(QStringLiteral("storageIcon"));
    m_loadMore = recordingsLink(QString());
    connect(m_loadMore, &QPushButton::clicked, this, [this] { detach(m_model->loadMore()); });
    QPushButton *cleanup = recordingsLink(tr("Clean Up Old Recordings…"));
    connect(cleanup, &QPushButton::clicked, this, &RecordingsView::confirmCleanup);
    footerRow->addWidget(drive);
    footerRow->addWidget(m_storage);
    footerRow->addWidget(m_loadMore);
    footerRow->addStretch(1);
    footerRow->addWidget(cleanup);

    // The table pane alone has a stretch, so it takes the spare height and gives way when a banner
    // above it appears.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(m_liveBanner);
    column->addWidget(m_permissionBanner);
    column->addWidget(m_listError);
    column->addWidget(tablePane, 1);
    column->addWidget(footer);
    return page;
}

// The first load waits until the page is seen instead of running when the page is built.
void RecordingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start();
}

// ---- sync ----

void RecordingsView::syncHeader()
{
    setHeaderText(m_subtitle, m_model->subtitle());
}

void RecordingsView::syncFooter()
{
    // No disk use known means neither text nor icon. For Load More, a runner with 450 sessions of
    // which 200 are loaded leaves 250, shown as "Load More (250 more)"; at 0 the link disappears.
    const std::optional<QString> storage = m_model->storageText();
    m_storage->setVisible(storage.has_value());
    if (QWidget *icon = m_storage->parentWidget()->findChild<QWidget *>(QStringLiteral("storageIcon")))
        icon->setVisible(storage.has_value());
    m_storage->setText(storage.value_or(QString()));
    const qint64 remaining = m_model->remaining();
    m_loadMore->setVisible(remaining > 0);
    m_loadMore->setText(tr("Load More (%1 more)").arg(remaining));
}

void RecordingsView::syncOverlay()
{
    // An empty list under a filter does not mean that nothing was ever recorded, so it gets its
    // own words and no button to start a recording.
    const bool filtered = m_model->isFiltered();
    m_emptyTitle->setText(filtered ? tr("No Matches") : tr("No Recordings"));
    m_emptyText->setText(filtered ? tr("No recording matches the current filters.")
                                  : tr("Record your screen, mouse and keyboard while you work. Pelorin can "
                                       "turn a recording into a reusable workflow."));
    m_emptyButton->setVisible(!filtered);
    // Some styles go on painting the stripes over the area below the last row, which with no rows
    // would be the whole table behind the overlay.
    m_table->setAlternatingRowColors(!m_model->sessions().isEmpty());
    m_overlay->setListState(m_model->loadState(), m_model->sessions().isEmpty());
}

void RecordingsView::syncListError()
{
    // Several signals lead here because the model picks one message out of three possible
    // failures, so a change in one of them can uncover or hide another.
    const std::optional<ShownText> error = m_model->listError();
    m_listError->setMessage(error.value_or(ShownText()));
    m_listError->setVisible(error.has_value());
}

void RecordingsView::syncBanners()
{
    m_liveBanner->sync();
    m_permissionBanner->sync();
    // A paused recording counts as running too, so both buttons that start one stay disabled until
    // it is stopped.
    const bool running = m_model->activeSession().has_value();
    m_new->setEnabled(!running);
    m_new->setToolTip(running ? tr("A recording is already running") : tr("Start a recording (Ctrl+N)"));
    m_emptyButton->setEnabled(!running);
}

void RecordingsView::syncTags()
{
    const QList<Outside> tags = m_model->allTags();
    const QString &chosen = m_model->tag();
    // With a tag chosen the button stays even if there are no tags to list, because its menu holds
    // "All Tags", the way back to the unfiltered list.
    m_tagButton->setVisible(!tags.isEmpty() || !chosen.isEmpty());
    // The chosen tag is one of the runner's: its start, as a tag capsule shows it.
    m_tagButton->setText(chosen.isEmpty() ? tr("Tags") : actionText(Outside(chosen).shown(tagLimit, 1)));
    m_tagButton->setIcon(Icons::get(chosen.isEmpty() ? QStringLiteral("tag") : QStringLiteral("tag.fill")));
    QMenu *menu = m_tagButton->menu();
    menu->clear();
    auto *group = new QActionGroup(menu);
    // An empty value stands for no tag filter. It equals the chosen tag when none is set, so "All
    // Tags" is then the ticked entry.
    const auto add = [&](const QString &title, const QString &value) {
        QAction *action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(value == chosen);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, value] { m_model->setTag(value); });
    };
    add(tr("All Tags"), QString());
    // The title is a form limited for display, while the filter gets the tag as the runner sent
    // it; a shortened one could match nothing.
    for (const Outside &tag : tags)
        add(tag.shown(OutsideText::shownLimit, 1), tag.wire());
}

void RecordingsView::syncSelectionFromModel()
{
    // Set while syncSelectionToModel() is writing: the table already shows that selection and must
    // not be given it again.
    if (m_syncingSelection)
        return;
    // Selecting rows makes the table report a change. Without the flag that report would write the
    // table's rows back to the model and drop the ids that have no row.
    m_syncingSelection = true;
    QItemSelection selection;
    for (const QString &id : m_model->selection()) {
        const int row = m_rows->rowOf(id);
        if (row < 0)
            continue;
        const QModelIndex index = m_proxy->mapFromSource(m_rows->index(row, 0));
        // The range spans all columns because selectedRows(), read in the other direction, counts
        // only rows selected in full.
        selection.select(index, index.siblingAtColumn(RecordingTableModel::ColumnCount - 1));
    }
    // Replaces the old selection, so an empty set in the model clears the table.
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void RecordingsView::syncSelectionToModel()
{
    // Set while the model's selection is being put into the table; a report from that is no choice
    // by the user.
    if (m_syncingSelection)
        return;
    m_syncingSelection = true;
    QSet<QString> ids;
    // The id is read by role through the sorted view's own index, so no mapping to source rows is
    // needed here.
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        ids.insert(index.data(RecordingTableModel::IdRole).toString());
    m_model->setSelection(ids);
    m_syncingSelection = false;
}

void RecordingsView::syncPath()
{
    // The viewer page is emptied and rebuilt at each change of the path, and only the top id gets
    // a viewer. The list page stays in the stack meanwhile, so going back finds its scroll
    // position and sorting as they were.
    QLayout *layout = m_viewerPage->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_model->path().isEmpty()) {
        m_stack->setCurrentIndex(0);
        return;
    }
    const QString id = m_model->path().top().toString();
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    auto *back = new QPushButton(Icons::get(QStringLiteral("chevron.backward")), tr("Recordings"));
    back->setFlat(true);
    back->setToolTip(tr("Back (Alt+Left)"));
    setPointer(back);
    connect(back, &QPushButton::clicked, this, [this] { m_model->path().pop(); });
    bar->addWidget(back);
    bar->addStretch(1);
    auto *barWidget = new QWidget;
    barWidget->setLayout(bar);
    layout->addWidget(barWidget);
    // The viewer starts from the counters known now; later ones reach it through the liveChanged
    // connection in the constructor.
    m_viewer = new RecordingViewerView(m_app, id, m_model->liveStats(id));
    // The constructor gave this page a QVBoxLayout. The cast is needed because QLayout's
    // addWidget() takes no stretch, and the stretch is what gives the viewer the height below the
    // bar.
    static_cast<QVBoxLayout *>(layout)->addWidget(m_viewer.data(), 1);
    m_stack->setCurrentIndex(1);
}

// ---- commands ----

void RecordingsView::openSelected()
{
    // The current row can lie outside the selection, for example after a Ctrl+click that deselects
    // it. It is opened only if selected; otherwise one of the selected ids is taken, and with
    // several of them which one is unspecified, since a set has no order.
    const QModelIndex current = m_table->currentIndex();
    QString id;
    if (current.isValid()
        && m_model->selection().contains(current.data(RecordingTableModel::IdRole).toString()))
        id = current.data(RecordingTableModel::IdRole).toString();
    else if (!m_model->selection().isEmpty())
        id = *m_model->selection().begin();
    if (!id.isEmpty())
        m_model->open(id);
}

void RecordingsView::showStartSheet()
{
    // Ctrl+N arrives here even while the buttons are disabled, so the check is repeated.
    if (m_model->activeSession())
        return;
    auto *sheet = new RecordingStartSheet(
        [model = QPointer(m_model)](
            QString name, QString mode, JSONValue settings) -> QCoro::Task<std::optional<ShownText>> {
            return model->startRecording(std::move(name), std::move(mode), std::move(settings));
        },
        m_app.clock().now(), this);
    // open() returns at once, so the sheet has to delete itself when it closes.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void RecordingsView::deleteSelection()
{
    // Live sessions are dropped first. If nothing else was selected the set is empty, and no
    // question is asked.
    confirmDelete(m_model->deletable(m_model->selection()));
}

void RecordingsView::confirmDelete(const QSet<QString> &ids)
{
    // One id asks "Delete this recording?" and three ask "Delete 3 recordings?". An empty set asks
    // nothing.
    if (ids.isEmpty())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning,
        ids.size() == 1 ? tr("Delete this recording?") : tr("Delete %1 recordings?").arg(ids.size()),
        ids.size() == 1 ? tr("Delete this recording?") : tr("Delete %1 recordings?").arg(ids.size()),
        QMessageBox::Cancel, this);
    box->setInformativeText(
        tr("Frames, events and AI suggestions are removed from disk. This can't be undone."));
    QPushButton *remove = box->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // The ids are captured by value, so what is deleted is what was asked about, even if the
    // selection changes meanwhile. The clicked button is compared because the result number of a
    // custom button is not a standard code; Escape counts as Cancel.
    connect(box, &QMessageBox::finished, this, [this, box, remove, ids](int) {
        if (box->clickedButton() == remove)
            detach(m_model->remove(ids));
    });
    box->open();
}

void RecordingsView::confirmCleanup()
{
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Delete recordings older than 30 days?"),
        tr("Delete recordings older than 30 days?"), QMessageBox::Cancel, this);
    // The 30 days here are wording only: cleanup() is given no age, so this text has to be kept in
    // step with the limit that is really applied.
    box->setInformativeText(tr("Frees disk space used by old frames. Favourites are not exempt."));
    QPushButton *clean = box->addButton(tr("Clean Up"), QMessageBox::DestructiveRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, this, [this, box, clean](int) {
        if (box->clickedButton() == clean)
            detach(m_model->cleanup());
    });
    box->open();
}

void RecordingsView::rename(const RecordingSession &session)
{
    // The session comes in as a reference, but the handler below keeps a copy, because the list
    // may be reloaded while the dialog is open.
    auto *dialog = new QInputDialog(this);
    markNotAnEdit(dialog); // a prompt: its one field answers it
    dialog->setWindowTitle(tr("Rename Recording"));
    dialog->setLabelText(tr("Name"));
    // The field edits the name as it came: what it holds is what a rename sends back, and a name
    // too long for it shows its start, read-only, and goes back whole.
    setStoredText(dialog, session.name.value_or(Outside()));
    dialog->setOkButtonText(tr("Rename"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The text is read on acceptance, while the dialog still exists; closing only schedules its
    // deletion.
    connect(dialog, &QInputDialog::accepted, this,
        [this, dialog, session] { m_model->rename(session, storedTextOf(dialog)); });
    dialog->open();
}

void RecordingsView::editTags(const RecordingSession &session)
{
    auto *dialog = new QInputDialog(this);
    markNotAnEdit(dialog); // a prompt: its one field answers it
    dialog->setWindowTitle(tr("Edit Tags"));
    dialog->setLabelText(tr("Tags group recordings and filter the list."));
    // The tags become one line that the model splits again on saving: "a" and "b" are edited as
    // "a, b", and adding ", c" gives three tags.
    QStringList tags;
    for (const Outside &tag : session.tags)
        tags.append(tag.wire());
    setStoredText(dialog, Outside(tags.join(QStringLiteral(", "))));
    dialog->setOkButtonText(tr("Save"));
    // QInputDialog has no setter for a placeholder, so its line edit is looked up. If none is
    // found, only the hint is missing.
    if (auto *field = dialog->findChild<QLineEdit *>())
        field->setPlaceholderText(tr("Comma-separated tags"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QInputDialog::accepted, this,
        [this, dialog, session] { m_model->setTags(session, storedTextOf(dialog)); });
    dialog->open();
}

void RecordingsView::fillMenu(QMenu &menu, const QSet<QString> &ids)
{
    // Collected in list order, and ids that are no longer listed fall away. If none is left the
    // menu stays empty, which showContextMenu() takes as a sign to show nothing.
    QList<RecordingSession> chosen;
    for (const RecordingSession &s : m_model->sessions())
        if (ids.contains(s.id.key()))
            chosen.append(s);
    if (chosen.isEmpty())
        return;
    const bool allLive
        = std::all_of(chosen.begin(), chosen.end(), [](const RecordingSession &s) { return s.isLive(); });
    if (chosen.size() == 1) {
        // A copy, because the entries below run later, when the model's list may already have been
        // replaced.
        const RecordingSession s = chosen.first();
        connect(menu.addAction(tr("Open")), &QAction::triggered, this,
            [this, id = s.id.key()] { m_model->open(id); });
        connect(menu.addAction(tr("Rename…")), &QAction::triggered, this, [this, s] { rename(s); });
        connect(menu.addAction(tr("Edit Tags…")), &QAction::triggered, this, [this, s] { editTags(s); });
        connect(menu.addAction(s.isFavorite ? tr("Remove from Favourites") : tr("Add to Favourites")),
            &QAction::triggered, this, [this, s] { m_model->toggleFavorite(s); });
        if (s.isLive())
            connect(menu.addAction(tr("Stop Recording")), &QAction::triggered, this,
                [this, s] { detach(m_model->control(s, QStringLiteral("stop"))); });
        menu.addSeparator();
        connect(menu.addAction(tr("Copy Recording ID")), &QAction::triggered, this, [id = s.id.key()] {
            QGuiApplication::clipboard()->clear();
            QGuiApplication::clipboard()->setText(id);
        });
        menu.addSeparator();
    }
    QAction *remove
        = menu.addAction(chosen.size() == 1 ? tr("Delete…") : tr("Delete %1 Recordings…").arg(chosen.size()));
    // One session that is not live is enough to enable this. With three chosen and one of them
    // live, the entry reads "Delete 3 Recordings…" and the question that follows asks about 2.
    remove->setEnabled(!allLive);
    // deletable() runs when the entry is chosen, so a recording that stopped or started while the
    // menu was open counts by its present state.
    connect(remove, &QAction::triggered, this, [this, ids] { confirmDelete(m_model->deletable(ids)); });
}

QStringList RecordingsView::menuTitles(const QSet<QString> &ids)
{
    // The menu is filled as for a right click but never shown. Separators become empty strings:
    // one live recording that is no favourite gives Open, Rename…, Edit Tags…, Add to Favourites,
    // Stop Recording, "", Copy Recording ID, "", Delete… (disabled).
    QMenu menu;
    fillMenu(menu, ids);
    QStringList titles;
    for (QAction *action : menu.actions())
        titles.append(action->isSeparator()
                ? QString()
                : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
    return titles;
}

void RecordingsView::showContextMenu(const QPoint &position)
{
    const QModelIndex index = m_table->indexAt(position);
    QSet<QString> ids;
    if (index.isValid()) {
        const QString clicked = index.data(RecordingTableModel::IdRole).toString();
        // A right click inside the selection acts on all of it; on any other row it acts on that
        // row alone. Below the last row the set stays empty.
        ids = m_model->selection().contains(clicked) ? m_model->selection() : QSet<QString> { clicked };
    }
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillMenu(*menu, ids);
    // A menu that is never shown is never closed either, so WA_DeleteOnClose would not free it.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // For a scroll area the requested position is in the viewport's coordinates, not the table's,
    // which also include the column header. popup() does not block, so the menu outlives this
    // call.
    menu->popup(m_table->viewport()->mapToGlobal(position));
}

} // namespace Pelorin

#include "moc_RecordingsView.cpp"
