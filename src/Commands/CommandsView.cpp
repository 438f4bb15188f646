/*
 * Shows the state held by CommandsModel and turns typing, clicks and menu choices into calls on
 * that model. Control runs in a circle: a widget signal calls a model setter or starts one of its
 * coroutines, the model's change signal calls rebuild() or one of the sync functions, and these
 * copy the state back into the widgets. rebuild() refills the list before it syncs the rest, since
 * the overlay reads the list's row count. The editor sheet and the delete dialog open and close by
 * the same route, from the values the model holds. m_syncingSelection marks the view's own changes
 * to the tree, so that they don't return to the model as the user's choice.
 */
#include "Commands/CommandsView.h"

#include "AppModel/AppModel.h"
#include "Commands/CommandDetail.h"
#include "Commands/CommandEditorSheet.h"
#include "Commands/CommandListModel.h"
#include "Commands/CommandRow.h"
#include "Commands/CommandsModel.h"
#include "Shared/OutsideText.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The minimum and maximum bound the list pane itself; the ideal width is handed to the split.
constexpr int commandsListMinimum = 220;
constexpr int commandsListIdeal = 270;
constexpr int commandsListMaximum = 380;
constexpr int commandsDetailMinimum = 400; // beside the list in the page of the smallest window

// A free coroutine rather than a capturing lambda: its parameters are copied into the coroutine
// frame, so they outlive the callback that started it. When the model has gone before the save
// completes, it ends without reloading.
QCoro::Task<> commandsSaved(QPointer<CommandsModel> model, std::optional<QString> id)
{
    if (model)
        co_await model->saved(std::move(id));
}

// A centred symbol, title and optional description (our own text, with code style).
QWidget *commandsPlaceholder(QLabel *&title, const QString &description = {})
{
    // The layout's order matters to callers: stretch at 0, icon at 1, title at 2, then the
    // description if there is one, then the closing stretch.
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(
        Icons::pixmap(QStringLiteral("command"), 40, Theme::secondaryLabel(), view->devicePixelRatioF()));
    title = new QLabel;
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    if (!description.isEmpty()) {
        auto *text = new QLabel(description);
        // Rich text is forced so that the code tags render; a description must therefore never
        // carry text from outside unescaped.
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setForegroundRole(QPalette::PlaceholderText);
        text->setMaximumWidth(420);
        layout->addWidget(text, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return view;
}

} // namespace

CommandsView::CommandsView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new CommandsModel(app, this))
    , m_list(new CommandListModel(this))
{
    m_search = new QLineEdit;
    m_search->setPlaceholderText(tr("Search commands"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(240);
    m_category = new QComboBox;
    m_category->setAccessibleName(tr("Category"));
    m_category->setToolTip(tr("Category"));
    // The empty key is the model's value for no category filter, and this item must stay first
    // because syncHeader() falls back to index 0.
    m_category->addItem(tr("All Categories"), QString());
    for (const auto &[key, label] : RunnerCommand::categories())
        m_category->addItem(label, key);
    m_refresh = new RefreshButton;
    m_new = new QPushButton(Icons::get(QStringLiteral("plus")), tr("New Command"));
    m_new->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_new->setToolTip(tr("New Command (Ctrl+N)"));

    QHBoxLayout *bar
        = pageHeader(ShownText::ours(tr("Commands")), m_subtitle, { m_search, m_category, m_refresh, m_new });

    m_tree = new QTreeView;
    // The model is set before the selection signals are connected further down, because setModel()
    // gives the tree a new selection model and connections to the old one would be lost.
    m_tree->setModel(m_list);
    m_tree->setItemDelegate(new CommandRow(m_tree));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    // The user can't collapse a section; rebuild() opens them all from code, which this setting
    // doesn't prevent.
    m_tree->setItemsExpandable(false);
    m_tree->setIndentation(0);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    navRowPointer(m_tree);

    QLabel *noDescription = nullptr;
    QWidget *emptyView = commandsPlaceholder(noDescription);
    m_emptyTitle = noDescription;
    m_emptyButton = new QPushButton(tr("New Command…"));
    // Index 3 falls right below the title: this placeholder has no description, so its items are
    // stretch 0, icon 1, title 2 and closing stretch 3, and the button pushes that stretch to 4.
    static_cast<QVBoxLayout *>(emptyView->layout())->insertWidget(3, m_emptyButton, 0, Qt::AlignHCenter);
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { detach(m_model->load()); }, emptyView);

    m_loadError = ErrorBanner::forReload(
        QStringLiteral("Commands/CommandsView.cpp"), [this] { detach(m_model->load()); });
    auto *listPane = new QWidget;
    auto *listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    listColumn->addWidget(m_loadError);
    listColumn->addWidget(overlaid(m_tree, m_overlay), 1);
    listPane->setMinimumWidth(commandsListMinimum);
    listPane->setMaximumWidth(commandsListMaximum);

    QLabel *placeholderTitle = nullptr;
    m_placeholder = commandsPlaceholder(placeholderTitle,
        tr("Commands are reusable instructions for coding agents. Agents run them over MCP (")
            + u"<code>execute_command</code>"
            + tr(") with parameters and an optional loop until a condition is met."));
    placeholderTitle->setText(tr("Select a Command"));
    m_detail = new CommandDetail(app.clock());
    m_detailStack = new QStackedWidget;
    m_detailStack->addWidget(m_placeholder);
    m_detailStack->addWidget(m_detail);
    m_detailStack->setMinimumWidth(commandsDetailMinimum);

    pageWithSplit(this, bar, listPane, m_detailStack, commandsListIdeal);

    new ActionErrorAlert(m_model->actionError(), this);

    // The selected command is looked up at the click, not when the pane was filled, so the action
    // uses the model's current row and does nothing once the selection has no command.
    m_detail->onEdit = [this] {
        if (const auto command = m_model->selectedCommand())
            m_model->setEditing(CommandEditorTarget::edit(*command));
    };
    m_detail->onToggle = [this] {
        if (const auto command = m_model->selectedCommand())
            detach(m_model->setEnabled(*command, !command->enabled));
    };
    connect(
        m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_model->setSearch(text); });
    // activated fires for the user's choice and not for setCurrentIndex(), so syncHeader() can set
    // the picker without calling back into the model.
    connect(m_category, &QComboBox::activated, this,
        [this](int index) { m_model->setCategory(m_category->itemData(index).toString()); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(m_model->load()); });
    connect(
        m_new, &QPushButton::clicked, this, [this] { m_model->setEditing(CommandEditorTarget::create()); });
    connect(m_emptyButton, &QPushButton::clicked, this,
        [this] { m_model->setEditing(CommandEditorTarget::create()); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CommandsView::openContextMenu);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &index) {
            // Section rows carry no command, and an invalid index arrives when the current row is
            // cleared; neither may replace the model's selection.
            if (!m_syncingSelection && index.isValid()
                && !index.data(CommandListModel::IsSectionRole).toBool())
                m_model->setSelection(index.data(CommandListModel::IdRole).toString());
        });

    connect(m_model, &CommandsModel::commandsChanged, this, &CommandsView::rebuild);
    connect(m_model, &CommandsModel::filterChanged, this, &CommandsView::rebuild);
    connect(m_model, &CommandsModel::executionsChanged, this, [this] {
        syncHeader();
        syncDetail();
    });
    connect(m_model, &CommandsModel::selectionChanged, this, [this] {
        syncSelectionToView();
        syncDetail();
    });
    connect(m_model, &CommandsModel::loadStateChanged, this, &CommandsView::syncOverlay);
    connect(m_model, &CommandsModel::editingChanged, this, &CommandsView::syncEditor);
    connect(m_model, &CommandsModel::deletingChanged, this, &CommandsView::syncDeleting);
    // The model signals only changes, so the initial state has to be copied into the widgets once
    // by hand, after all of them exist.
    rebuild();
}

CommandsView::~CommandsView() = default;

void CommandsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start();
}

QWidget *CommandsView::shownDetail() const
{
    return m_detailStack->currentWidget();
}

CommandEditorSheet *CommandsView::editor() const
{
    // The pointer empties itself when the sheet is destroyed, and the cast then gives null.
    return qobject_cast<CommandEditorSheet *>(m_editor.data());
}

QMessageBox *CommandsView::deleteDialog() const
{
    return qobject_cast<QMessageBox *>(m_deleteDialog.data());
}

void CommandsView::rebuild()
{
    // Refilling the list can move the tree's current row; the flag keeps such moves from reaching
    // the model as a new selection.
    m_syncingSelection = true;
    m_list->setSections(m_model->grouped());
    m_tree->expandAll();
    // These are the top-level rows, the sections; each heading is drawn across the full width.
    for (int row = 0; row < m_list->rowCount(); ++row)
        m_tree->setFirstColumnSpanned(row, {}, true);
    // Lowered before the next call because syncSelectionToView() raises and lowers the same plain
    // flag; nested inside this stretch, it would end the guard early.
    m_syncingSelection = false;
    syncSelectionToView();
    syncHeader();
    syncOverlay();
    syncDetail();
}

void CommandsView::syncHeader()
{
    setHeaderText(m_subtitle, m_model->subtitle());
    // Typing comes back here through filterChanged. Setting equal text again would move the cursor
    // to the end and drop the undo history, so the field is written only when it differs.
    if (m_search->text() != m_model->search())
        m_search->setText(m_model->search());
    // findData() gives -1 for a key no item has, and max() turns that into 0, the All Categories
    // item.
    m_category->setCurrentIndex(std::max(0, m_category->findData(m_model->category())));
}

void CommandsView::syncOverlay()
{
    // Counts the commands before filtering. With 5 commands and a search that matches none, the
    // title is No Matches and the button hides; with 0 commands it is No Commands and the button
    // offers the first one.
    const bool none = m_model->commands().isEmpty();
    m_emptyTitle->setText(none ? tr("No Commands") : tr("No Matches"));
    m_emptyButton->setVisible(none);
    // The overlay and the banner get opposite conditions: a load state covers the pane when no
    // rows are listed, and goes to the banner above the list when there are some.
    m_overlay->setListState(m_model->loadState(), m_list->rowCount() == 0);
    m_loadError->showReload(m_model->loadState(), m_list->rowCount() > 0);
    m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
}

void CommandsView::syncDetail()
{
    const std::optional<RunnerCommand> command = m_model->selectedCommand();
    if (!command) {
        m_detailStack->setCurrentWidget(m_placeholder);
        return;
    }
    // The pane is filled before it is brought to the front, so it never appears with the previous
    // command's content.
    m_detail->setContent(*command, m_model->executionsOf(command->identity()), m_model->executionsError());
    m_detailStack->setCurrentWidget(m_detail);
}

void CommandsView::syncSelectionToView()
{
    m_syncingSelection = true;
    // A selected command that the filter hides has no row. The tree's highlight is then cleared
    // while the model keeps its selection, and a later rebuild() that lists the row highlights it
    // again.
    const QModelIndex index = m_model->selection() ? m_list->indexOf(*m_model->selection()) : QModelIndex();
    if (index.isValid())
        m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        m_tree->selectionModel()->clear();
    m_syncingSelection = false;
}

void CommandsView::syncEditor()
{
    const auto &target = m_model->editing();
    // A target with the same id leaves the open sheet alone, and with it whatever has been typed
    // there.
    if (m_editor && (!target || target->id() != m_editorId)) {
        // Replaced or withdrawn: the old sheet closes without clearing the new target.
        m_editor->disconnect(this);
        m_editor->close();
        m_editor = nullptr;
    }
    if (!target || m_editor)
        return;
    // Remembered so that the next call can tell a replaced target from the one already shown.
    m_editorId = target->id();
    // The callback holds a guarded pointer because a save may complete after the page and its
    // model are gone.
    auto onSave = [model = QPointer(m_model)](
                      std::optional<QString> id) { return commandsSaved(model, std::move(id)); };
    auto *sheet = new CommandEditorSheet(m_app, *target, std::move(onSave), this);
    m_editor = sheet;
    // Closing the sheet clears the model's target, whose change signal leads back to syncEditor(),
    // and that lets go of m_editor.
    connect(sheet, &QDialog::finished, this, [this] { m_model->setEditing(std::nullopt); });
    sheet->open();
}

void CommandsView::syncDeleting()
{
    const auto &held = m_model->deleting();
    if (!held) {
        if (m_deleteDialog) {
            // Disconnected first, so that closing a withdrawn dialog doesn't send its signals to
            // this view.
            m_deleteDialog->disconnect(this);
            m_deleteDialog->close();
        }
        return;
    }
    if (m_deleteDialog)
        return;
    m_deleteDialog = askDestructive(this, OutsideText::sentence(tr("Delete “%1”?"), held->name), ShownText(),
        ShownText::ours(tr("Delete")), [this](bool confirmed) {
            // Both answers leave the model holding no command; without the second branch, a
            // cancelled deletion would stay pending.
            if (confirmed)
                m_model->confirmDelete();
            else
                m_model->setDeleting(std::nullopt);
        });
}

QMenu *CommandsView::buildMenu(const RunnerCommand &command, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (const CommandsModel::MenuItem &item : CommandsModel::menu(command)) {
        using Kind = CommandsModel::MenuItem::Kind;
        if (item.kind == Kind::Divider) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.label);
        // The command is captured by value because the menu stays open while the event loop runs
        // and a reload may replace the model's list. Toggle thus inverts the state the menu was
        // built from: an enabled command is switched off, even if the list has changed since.
        connect(action, &QAction::triggered, this, [this, kind = item.kind, command] {
            switch (kind) {
            case Kind::Edit:
                m_model->setEditing(CommandEditorTarget::edit(command));
                break;
            case Kind::Duplicate:
                m_model->setEditing(CommandEditorTarget::duplicate(command));
                break;
            case Kind::Toggle:
                detach(m_model->setEnabled(command, !command.enabled));
                break;
            case Kind::CopySlug:
                CommandsModel::copySlug(command);
                break;
            case Kind::Delete:
                m_model->setDeleting(command);
                break;
            // Dividers get no action above, so this case is never reached; it keeps the switch
            // complete.
            case Kind::Divider:
                break;
            }
        });
    }
    return menu;
}

void CommandsView::openContextMenu(const QPoint &at)
{
    // The position is in the viewport's coordinates, which indexAt() expects and which the popup
    // below has to map to the screen from the viewport, not from the tree.
    const QModelIndex index = m_tree->indexAt(at);
    if (!index.isValid() || index.data(CommandListModel::IsSectionRole).toBool())
        return;
    const QString id = index.data(CommandListModel::IdRole).toString();
    // The row holds just the id, so the full command is looked up; if it is no longer in the
    // model, no menu opens.
    for (const RunnerCommand &command : m_model->commands()) {
        if (command.id.key() != id)
            continue;
        QMenu *menu = buildMenu(command, this);
        // popup() returns at once, so the menu deletes itself on closing; otherwise each one would
        // remain a child of the page for the page's lifetime.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_tree->viewport()->mapToGlobal(at));
        return;
    }
}

} // namespace Pelorin

#include "moc_CommandsView.cpp"
