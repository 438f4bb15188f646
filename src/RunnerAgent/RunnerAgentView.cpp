#include "RunnerAgent/RunnerAgentView.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerAgentStore.h"
#include "RunnerAgent/RunnerAgentPageModel.h"
#include "RunnerAgent/RunnerChatView.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

constexpr int runnerListMinimum = 200;
constexpr int runnerListIdeal = 240;
constexpr int runnerListMaximum = 360;
constexpr int runnerChatMinimum = 420;
constexpr int runnerIdRole = Qt::UserRole + 1;

QWidget *runnerConversationRow(const RunnerConversation &conversation, bool sending, const QDateTime &now)
{
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(8, 5, 8, 5);
    column->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    auto *title = new ElidedLabel(conversation.displayTitle().shown(OutsideText::shownLimit, 1));
    title->setObjectName(u"title"_s);
    first->addWidget(title, 1);
    auto *spinner = new BusyIndicator(10);
    spinner->setObjectName(u"sending"_s);
    spinner->setVisible(sending);
    first->addWidget(spinner);
    column->addLayout(first);
    QLabel *time = textLabel(
        ShownText::ours(
            Fmt::relative(conversation.updatedAt ? conversation.updatedAt : conversation.createdAt, now)),
        0.85, QFont::Normal, Theme::secondaryLabel());
    time->setObjectName(u"time"_s);
    column->addWidget(time);
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

} // namespace

RunnerAgentView::RunnerAgentView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new RunnerAgentPageModel(app.runnerAgent(), this))
{
    m_new = new QPushButton(Icons::get(u"square.and.pencil"_s), tr("New Conversation"));
    m_new->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_new->setToolTip(tr("New conversation (Ctrl+N)"));
    // The page's Refresh, which Ctrl+R presses as on every list page.
    m_refresh = new RefreshButton;
    QHBoxLayout *bar = pageHeader(ShownText::ours(tr("Desktop Agent")), m_subtitle, { m_refresh, m_new });

    m_list = new QListWidget;
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAccessibleName(tr("Conversations"));
    auto *empty = new EmptyLine(ShownText::ours(tr("No conversations")));
    empty->setAlignment(Qt::AlignCenter);
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { m_model->reload(); }, empty);
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("RunnerAgent/RunnerAgentView.cpp"), [this] { m_model->reload(); });
    auto *listPane = new QWidget;
    auto *listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    listColumn->addWidget(m_loadError);
    listColumn->addWidget(overlaid(m_list, m_overlay), 1);
    listPane->setMinimumWidth(runnerListMinimum);
    listPane->setMaximumWidth(runnerListMaximum);

    m_intro = new QWidget;
    auto *intro = new QVBoxLayout(m_intro);
    intro->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(u"cursorarrow.rays"_s, 40, Theme::secondaryLabel(), devicePixelRatioF()));
    intro->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *introTitle = textLabel(ShownText::ours(tr("Desktop Agent")), 1.3, QFont::DemiBold);
    intro->addWidget(introTitle, 0, Qt::AlignHCenter);
    QLabel *description = textLabel(
        ShownText::ours(tr("Ask in plain language to check results, start tests, change settings or "
                           "drive this computer. The agent uses the runner's local tools and your AI "
                           "provider.")),
        1.0, QFont::Normal, Theme::secondaryLabel());
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    description->setFixedWidth(400);
    // Centred, the label gets no height for its width from the layout: give it its own.
    description->setMinimumHeight(description->heightForWidth(400));
    intro->addWidget(description, 0, Qt::AlignHCenter);
    m_introButton = new QPushButton(tr("New Conversation"));
    m_introButton->setDefault(true);
    m_introButton->setAutoDefault(false);
    intro->addWidget(m_introButton, 0, Qt::AlignHCenter);
    intro->addStretch(1);

    m_right = new QStackedWidget;
    m_right->addWidget(m_intro);
    m_right->setMinimumWidth(runnerChatMinimum);

    pageWithSplit(this, bar, listPane, m_right, runnerListIdeal);

    new ActionErrorAlert(m_model->actionError(), this);
    m_list->installEventFilter(this);

    RunnerAgentStore &store = m_model->store();
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_model->reload(); });
    connect(m_new, &QPushButton::clicked, this, [this] { m_model->newConversation(); });
    connect(m_introButton, &QPushButton::clicked, this, [this] { m_model->newConversation(); });
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (!m_syncing && item)
            m_model->store().setSelection(item->data(runnerIdRole).toString());
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QListWidgetItem *item = m_list->itemAt(at);
        if (!item)
            return;
        const QString id = item->data(runnerIdRole).toString();
        for (const RunnerConversation &conversation : m_model->store().conversations()) {
            if (conversation.id.key() != id)
                continue;
            QMenu *menu = buildMenu(conversation, this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_list->viewport()->mapToGlobal(at));
            return;
        }
    });
    connect(&store, &RunnerAgentStore::conversationsChanged, this, &RunnerAgentView::rebuildList);
    connect(&store, &RunnerAgentStore::listStateChanged, this, &RunnerAgentView::syncOverlay);
    connect(&store, &RunnerAgentStore::selectionChanged, this, &RunnerAgentView::syncSelection);
    connect(&store, &RunnerAgentStore::conversationChanged, this, &RunnerAgentView::syncRowsActivity);
    connect(m_model, &RunnerAgentPageModel::renamingChanged, this, &RunnerAgentView::syncRenaming);
    connect(m_model, &RunnerAgentPageModel::deletingChanged, this, &RunnerAgentView::syncDeleting);
    rebuildList();
}

RunnerAgentView::~RunnerAgentView() = default;

bool RunnerAgentView::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key on the list asks about the selected conversation.
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Delete)) {
        m_model->deleteSelected();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RunnerAgentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->setShown(true);
}

void RunnerAgentView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model->setShown(false);
}

void RunnerAgentView::rebuildList()
{
    m_syncing = true;
    m_list->clear();
    const RunnerAgentStore &store = m_model->store();
    const QDateTime now = m_app.clock().now();
    for (const RunnerConversation &conversation : store.conversations()) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(runnerIdRole, conversation.id.key());
        item->setData(Qt::AccessibleTextRole, conversation.displayTitle().shown());
        QWidget *row = runnerConversationRow(conversation, store.isSending(conversation.id.key()), now);
        // Its height only: a row as wide as its whole title went past the list's edge, cut there
        // with no ellipsis.
        item->setSizeHint(QSize(0, row->sizeHint().height()));
        m_list->setItemWidget(item, row);
    }
    m_syncing = false;
    syncSelection();
    syncOverlay();
}

void RunnerAgentView::syncRowsActivity()
{
    const RunnerAgentStore &store = m_model->store();
    for (int index = 0; index < m_list->count(); ++index) {
        QListWidgetItem *item = m_list->item(index);
        if (QWidget *row = m_list->itemWidget(item)) {
            if (auto *spinner = row->findChild<BusyIndicator *>(u"sending"_s))
                spinner->setVisible(store.isSending(item->data(runnerIdRole).toString()));
        }
    }
}

void RunnerAgentView::syncSelection()
{
    const RunnerAgentStore &store = m_model->store();
    const std::optional<QString> &selection = store.selection();
    m_syncing = true;
    QListWidgetItem *current = nullptr;
    for (int index = 0; selection && index < m_list->count(); ++index) {
        if (m_list->item(index)->data(runnerIdRole).toString() == *selection)
            current = m_list->item(index);
    }
    if (current)
        m_list->setCurrentItem(current);
    else
        m_list->setCurrentItem(nullptr);
    m_syncing = false;
    setHeaderText(m_subtitle, m_model->subtitle());

    // A fresh chat for each conversation: its own view state starts anew.
    if (m_chat && (!selection || m_chat->conversationId() != *selection)) {
        m_right->removeWidget(m_chat);
        m_chat->deleteLater();
        m_chat = nullptr;
    }
    if (selection && !m_chat) {
        m_chat = new RunnerChatView(m_app, *selection, m_model->store());
        m_right->addWidget(m_chat);
    }
    m_right->setCurrentWidget(m_chat ? static_cast<QWidget *>(m_chat) : m_intro);
}

void RunnerAgentView::syncOverlay()
{
    m_overlay->setListState(m_model->store().listState(), m_model->store().conversations().isEmpty());
    m_refresh->setLoading(m_model->store().listState().kind == LoadState::Kind::Loading);
    m_loadError->showReload(m_model->store().listState(), !m_model->store().conversations().isEmpty());
    setHeaderText(m_subtitle, m_model->subtitle());
}

QMenu *RunnerAgentView::buildMenu(const RunnerConversation &conversation, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    connect(menu->addAction(tr("Rename…")), &QAction::triggered, this,
        [this, conversation] { m_model->beginRename(conversation); });
    connect(menu->addAction(tr("Copy Conversation ID")), &QAction::triggered, this,
        [id = conversation.id.key()] { RunnerAgentPageModel::copyId(id); });
    menu->addSeparator();
    connect(menu->addAction(tr("Delete…")), &QAction::triggered, this,
        [this, conversation] { m_model->beginDelete(conversation); });
    return menu;
}

QInputDialog *RunnerAgentView::renameDialog() const
{
    return m_renameDialog.data();
}

QMessageBox *RunnerAgentView::deleteDialog() const
{
    return m_deleteDialog.data();
}

void RunnerAgentView::syncRenaming()
{
    if (!m_model->renaming()) {
        if (m_renameDialog) {
            m_renameDialog->disconnect(this);
            m_renameDialog->close();
        }
        return;
    }
    if (m_renameDialog)
        return;
    auto *dialog = new QInputDialog(this);
    markNotAnEdit(dialog); // a prompt: its one field answers it
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(tr("Rename Conversation"));
    dialog->setLabelText(tr("Rename Conversation"));
    dialog->setOkButtonText(tr("Rename"));
    dialog->setCancelButtonText(tr("Cancel"));
    dialog->setTextValue(m_model->renameText());
    if (auto *field = dialog->findChild<QLineEdit *>())
        field->setPlaceholderText(tr("Title"));
    connect(dialog, &QInputDialog::textValueChanged, this,
        [this](const QString &text) { m_model->setRenameText(text); });
    connect(dialog, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            m_model->confirmRename();
        else
            m_model->cancelRename();
    });
    m_renameDialog = dialog;
    dialog->open();
}

void RunnerAgentView::syncDeleting()
{
    const std::optional<RunnerConversation> &held = m_model->deleting();
    if (!held) {
        if (m_deleteDialog) {
            m_deleteDialog->disconnect(this);
            m_deleteDialog->close();
        }
        return;
    }
    if (m_deleteDialog)
        return;
    m_deleteDialog = askDestructive(this, RunnerAgentPageModel::deleteTitle(*held),
        ShownText::ours(tr("This permanently deletes the conversation and its messages.")),
        ShownText::ours(tr("Delete")), [this](bool confirmed) {
            if (confirmed)
                m_model->confirmDelete();
            else
                m_model->cancelDelete();
        });
}

} // namespace Pelorin

#include "moc_RunnerAgentView.cpp"
