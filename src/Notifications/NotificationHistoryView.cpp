/*
 * Shows the notification history as a tree of days with their notifications, under a header bar,
 * two error strips and an overlay for loading and empty states. Controls call the model, and the
 * model's signals bring the result back: changed items or filters go to rebuild(), which refills
 * the list and then brings selection, header and overlay up to date. The selection runs both ways
 * between tree and model, with m_syncingSelection stopping the view's own changes from echoing
 * back. The first showing of the page starts the model.
 */
#include "Notifications/NotificationHistoryView.h"

#include "AppModel/AppModel.h"
#include "Notifications/NotificationHistoryModel.h"
#include "Notifications/NotificationListModel.h"
#include "Notifications/NotificationRow.h"
#include "Shared/Outside.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// Day headings are rows too and carry no notification, so they are left out; selecting only a
// heading gives an empty set.
QSet<QString> notificationIds(const QModelIndexList &indexes)
{
    QSet<QString> ids;
    for (const QModelIndex &index : indexes)
        if (!index.data(NotificationListModel::IsDayRole).toBool())
            ids.insert(index.data(NotificationListModel::IdRole).toString());
    return ids;
}

// Blocks in a nested event loop until the box closes. Cancel is the default button, so pressing
// Enter straight away deletes nothing, and only a click on Clear All returns true.
bool notificationConfirmClear(QWidget *parent, qsizetype count)
{
    QMessageBox box(QMessageBox::Warning, QObject::tr("Clear all notifications?"),
        QObject::tr("This deletes all %1 notifications. It can't be undone.").arg(count),
        QMessageBox::NoButton, parent);
    QPushButton *clear = box.addButton(QObject::tr("Clear All"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == clear;
}

} // namespace

NotificationHistoryView::NotificationHistoryView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new NotificationHistoryModel(app, this))
    , m_list(new NotificationListModel(this))
{
    // Kept as a replaceable member, so the question can be answered without opening a dialog;
    // askClearAll() treats an empty one as a no.
    confirmClear = [this](qsizetype count) { return notificationConfirmClear(this, count); };

    m_show = new SegmentedControl;
    // The order matters: index 0 is All and index 1 is Unread, both in the activated handler below
    // and in syncHeader().
    m_show->setOptions({ NotificationHistoryModel::label(NotificationHistoryModel::Filter::All),
        NotificationHistoryModel::label(NotificationHistoryModel::Filter::Unread) });
    m_show->setToolTip(tr("Show all or only unread notifications"));
    m_show->setAccessibleName(tr("Show"));
    m_type = new QToolButton;
    m_type->setText(tr("Type"));
    m_type->setToolTip(tr("Filter by type"));
    m_type->setPopupMode(QToolButton::InstantPopup);
    m_type->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_typeMenu = new QMenu(m_type);
    m_type->setMenu(m_typeMenu);
    m_markAll = new QPushButton(Icons::get(QStringLiteral("envelope.open")), tr("Mark All Read"));
    m_markAll->setToolTip(tr("Mark all as read"));
    m_markAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    m_clearAll = new QPushButton(Icons::get(QStringLiteral("trash")), tr("Clear All"));
    m_clearAll->setToolTip(tr("Delete every notification"));
    m_refresh = new RefreshButton;
    m_refresh->setLive(true);

    QHBoxLayout *bar = pageHeader(ShownText::ours(tr("Notifications")), m_subtitle,
        { m_show, m_type, m_markAll, m_clearAll, m_refresh });

    m_banner = new ErrorBanner(QStringLiteral("Notifications/NotificationHistoryView.cpp"));
    // Retry on this strip sends the failed action again. The other strip, m_loadError, only loads
    // the list again.
    m_banner->setRetry([this] { detach(m_model->retryAction()); });
    m_banner->hide();

    m_tree = new QTreeView;
    m_tree->setModel(m_list);
    // The view does not take ownership of a delegate, so the tree is made its parent.
    m_tree->setItemDelegate(new NotificationRow(m_tree));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    // This stops the user from folding a day; rebuild() can still expand the days from code.
    m_tree->setItemsExpandable(false);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setIndentation(0);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    auto *emptyView = new QWidget;
    auto *emptyLayout = new QVBoxLayout(emptyView);
    emptyLayout->addStretch(1);
    auto *emptyIcon = new QLabel;
    emptyIcon->setPixmap(
        Icons::pixmap(QStringLiteral("bell.slash"), 40, Theme::secondaryLabel(), devicePixelRatioF()));
    m_emptyTitle = new QLabel;
    QFont emptyFont = m_emptyTitle->font();
    emptyFont.setPointSizeF(emptyFont.pointSizeF() * 1.3);
    emptyFont.setWeight(QFont::DemiBold);
    m_emptyTitle->setFont(emptyFont);
    m_emptyText = new QLabel;
    m_emptyText->setWordWrap(true);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);
    m_emptyButton = new QPushButton;
    for (QWidget *w :
        std::initializer_list<QWidget *> { emptyIcon, m_emptyTitle, m_emptyText, m_emptyButton })
        emptyLayout->addWidget(w, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { detach(m_model->refresh()); }, emptyView);

    auto *listArea = overlaid(m_tree, m_overlay);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    auto *bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(12, 0, 12, 6);
    bannerRow->addWidget(m_banner);
    m_loadError = ErrorBanner::forReload(
        QStringLiteral("Notifications/NotificationHistoryView.cpp"), [this] { detach(m_model->refresh()); });
    bannerRow->addWidget(m_loadError);
    layout->addLayout(bannerRow);
    layout->addWidget(listArea, 1);

    connect(m_show, &SegmentedControl::activated, this, [this](int index) {
        m_model->setFilter(
            index == 1 ? NotificationHistoryModel::Filter::Unread : NotificationHistoryModel::Filter::All);
    });
    connect(m_markAll, &QPushButton::clicked, this, [this] { detach(m_model->markAllRead()); });
    connect(m_clearAll, &QPushButton::clicked, this, &NotificationHistoryView::askClearAll);
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(m_model->refresh()); });
    // Tests the same condition as syncOverlay(), which sets the button's text, so the action
    // matches the label. Change both together.
    connect(m_emptyButton, &QPushButton::clicked, this, [this] {
        if (m_model->items().isEmpty())
            m_model->showNotificationSettings();
        else
            m_model->showAll();
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, &NotificationHistoryView::openContextMenu);
    // Activating a day heading does nothing, as it has no notification to open.
    connect(m_tree, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (!index.data(NotificationListModel::IsDayRole).toBool())
            m_model->openId(index.data(NotificationListModel::IdRole).toString());
    });
    // Has to come after setModel(), which gives the tree a new selection model; a connection made
    // earlier would be to the old one.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &NotificationHistoryView::syncSelectionFromView);
    m_tree->installEventFilter(this);

    connect(m_model, &NotificationHistoryModel::itemsChanged, this, &NotificationHistoryView::rebuild);
    connect(m_model, &NotificationHistoryModel::filterChanged, this, &NotificationHistoryView::rebuild);
    connect(
        m_model, &NotificationHistoryModel::loadStateChanged, this, &NotificationHistoryView::syncOverlay);
    // The button shows progress only while the load state is Loading, so a reload behind visible
    // rows does not animate it.
    connect(m_model, &NotificationHistoryModel::refreshingChanged, this, [this] {
        m_refresh->setLoading(m_model->refreshing() && m_model->loadState().kind == LoadState::Kind::Loading);
    });
    connect(m_model, &NotificationHistoryModel::selectionChanged, this,
        &NotificationHistoryView::syncSelectionToView);
    connect(m_model, &NotificationHistoryModel::actionErrorChanged, this, [this] {
        const auto &error = m_model->actionError();
        // The message is set before the strip is shown. When the error is cleared, the old text
        // stays in the hidden strip.
        if (error)
            m_banner->setMessage(*error);
        m_banner->setVisible(error.has_value());
    });
    // The model signals only on change, so the first state of header and overlay has to be set by
    // hand.
    rebuild();
}

NotificationHistoryView::~NotificationHistoryView() = default;

void NotificationHistoryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on each showing, but start() returns at once after the first.
    m_model->start();
}

bool NotificationHistoryView::eventFilter(QObject *watched, QEvent *event)
{
    // Delete (or Backspace) deletes the selection; the tree itself does nothing with these keys.
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            // The selection is passed by value, so remove() can change the model's own set while
            // it works. With nothing selected it returns at once, and the key is still consumed.
            detach(m_model->remove(m_model->selection()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NotificationHistoryView::rebuild()
{
    // The titles are built in the same order as the days, so entry n of one belongs to entry n of
    // the other.
    QList<NotificationHistoryModel::Day> days = m_model->days();
    QStringList titles;
    titles.reserve(days.size());
    for (const auto &day : days)
        titles.append(m_model->dayTitle(day.day));
    // Read before setDays(), since the reset invalidates the tree's current index. The id survives
    // the reset and is looked up again afterwards.
    const QString current = m_tree->currentIndex().data(NotificationListModel::IdRole).toString();
    // While the list is being replaced, the tree may report that its selection is gone; the flag
    // keeps that from emptying the model's selection.
    m_syncingSelection = true;
    m_list->setDays(std::move(days), std::move(titles), m_model->timeZone());
    // Only the days open, and while the reset's layout is still pending this merely notes them:
    // expandAll would mark every notification row expanded too, one persistent index each.
    for (int row = 0; row < m_list->rowCount(); ++row)
        m_tree->expand(m_list->index(row, 0));
    // The flag is a plain bool, not a counter, and syncSelectionToView() clears it as it ends, so
    // that call has to come after this block and not inside it.
    m_syncingSelection = false;
    // Makes each day heading run across the full width; the setting is by row, so it is made again
    // after each reset.
    for (int row = 0; row < m_list->rowCount(); ++row)
        m_tree->setFirstColumnSpanned(row, {}, true);
    syncSelectionToView();
    // The keyboard goes on from the row it was on (marking it read rebuilds the list), and the
    // list stays where the user scrolled it.
    if (const QModelIndex index = m_list->indexOf(current); index.isValid()) {
        // A change of the current index makes the tree scroll to it, so automatic scrolling is off
        // for that one call and then put back. NoUpdate moves the keyboard position without
        // touching the selection.
        const bool autoScroll = m_tree->hasAutoScroll();
        m_tree->setAutoScroll(false);
        m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        m_tree->setAutoScroll(autoScroll);
    }
    syncHeader();
    // Last because it reads the row count, which must already be that of the new list.
    syncOverlay();
}

void NotificationHistoryView::syncHeader()
{
    setHeaderText(m_subtitle, m_model->subtitle());
    m_show->setCurrentIndex(m_model->filter() == NotificationHistoryModel::Filter::Unread ? 1 : 0);
    // These two follow the whole list, not the filtered rows: with ten read notifications and the
    // Unread filter on, nothing is visible, yet Clear All stays enabled and Mark All Read is not.
    m_markAll->setEnabled(m_model->unread() > 0);
    m_clearAll->setEnabled(!m_model->items().isEmpty());
    const bool typed = m_model->typeFilter().has_value();
    m_type->setIcon(Icons::get(typed ? QStringLiteral("line.3.horizontal.decrease.circle.fill")
                                     : QStringLiteral("line.3.horizontal.decrease.circle")));
    // The menu is filled anew each time, because the types depend on what is loaded.
    m_typeMenu->clear();
    auto *group = new QActionGroup(m_typeMenu);
    const auto add = [&](const QString &text, std::optional<Outside> type) {
        QAction *action = m_typeMenu->addAction(text);
        action->setCheckable(true);
        // Both sides are optional, so "All types" is checked exactly when no type filter is set.
        action->setChecked(m_model->typeFilter() == type);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, type] { m_model->setTypeFilter(type); });
    };
    add(tr("All types"), std::nullopt);
    // A label may be made from the runner's own text, so it goes through Outside before it becomes
    // a menu entry. The filter itself keeps the raw type, not the label.
    for (const Outside &type : m_model->types())
        add(Outside(NotificationHistoryModel::typeLabel(type)).action(), type);
}

void NotificationHistoryView::syncOverlay()
{
    // Two kinds of empty are told apart. With five read notifications and the Unread filter, no
    // rows are shown but items() holds five, so the page says "Nothing here" and offers Show All.
    // With no items at all it offers the settings.
    const bool isEmpty = m_list->rowCount() == 0;
    if (m_model->items().isEmpty()) {
        m_emptyTitle->setText(tr("No notifications"));
        m_emptyText->setText(
            tr("Workflow and beta test results appear here. Choose which events notify you in "
               "Settings › Notifications."));
        m_emptyButton->setText(tr("Notification Settings"));
    } else {
        m_emptyTitle->setText(tr("Nothing here"));
        m_emptyText->setText(tr("No notifications match this filter."));
        m_emptyButton->setText(tr("Show All"));
    }
    m_overlay->setListState(m_model->loadState(), isEmpty);
    // The strip gets the opposite flag from the overlay, so it is meant for a list that still has
    // rows.
    m_loadError->showReload(m_model->loadState(), !isEmpty);
    // Repeated here because refresh() raises its count before it sets the Loading state; at the
    // first of those signals the state may not be Loading yet.
    m_refresh->setLoading(m_model->refreshing() && m_model->loadState().kind == LoadState::Kind::Loading);
}

// Ids without a row under the current filter are passed over. The selection is put together first
// and applied in one step, so the tree does not go through partial ones.
void NotificationHistoryView::syncSelectionToView()
{
    // Selecting emits selectionChanged at once. Without the flag, the visible part of the
    // selection would be written back over the model's full set.
    m_syncingSelection = true;
    QItemSelection selection;
    for (const QString &id : m_model->selection()) {
        const QModelIndex index = m_list->indexOf(id);
        if (index.isValid())
            selection.select(index, index);
    }
    m_tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void NotificationHistoryView::syncSelectionFromView()
{
    if (m_syncingSelection)
        return;
    // Can lead straight back into rebuild(): choosing a single unread notification marks it read,
    // which changes the items.
    m_model->setSelection(notificationIds(m_tree->selectionModel()->selectedIndexes()));
}

QMenu *NotificationHistoryView::buildMenu(const QSet<QString> &ids, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (const NotificationHistoryModel::MenuItem &item : m_model->menu(ids)) {
        using Kind = NotificationHistoryModel::MenuItem::Kind;
        if (item.kind == Kind::Divider) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.label);
        // The ids and the kind are captured by value, as the menu is used after this function and
        // its loop variable are gone.
        connect(action, &QAction::triggered, this, [this, kind = item.kind, ids] {
            switch (kind) {
            case Kind::Open:
                m_model->openId(*ids.begin());
                break;
            case Kind::MarkRead:
                detach(m_model->markRead(ids));
                break;
            case Kind::Copy:
                m_model->copy(ids);
                break;
            case Kind::Delete:
                detach(m_model->remove(ids));
                break;
            case Kind::Divider:
                break;
            }
        });
    }
    return menu;
}

void NotificationHistoryView::openContextMenu(const QPoint &at)
{
    const QModelIndex index = m_tree->indexAt(at);
    QSet<QString> ids;
    if (index.isValid() && !index.data(NotificationListModel::IsDayRole).toBool()) {
        const QString id = index.data(NotificationListModel::IdRole).toString();
        // A right-click inside the selection acts on all of it, one outside only on the clicked
        // row, without changing the selection. With a and b selected, clicking b gives both and
        // clicking c gives c alone. A heading or blank space gives no ids.
        ids = m_model->selection().contains(id) ? m_model->selection() : QSet<QString> { id };
    }
    QMenu *menu = buildMenu(ids, this);
    // popup() returns before the user has chosen, so the menu cannot be deleted here; it deletes
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_tree->viewport()->mapToGlobal(at));
}

void NotificationHistoryView::askClearAll()
{
    // The number in the question is that of all loaded notifications, not just the filtered ones,
    // because clearAll() removes them all.
    if (confirmClear && confirmClear(m_model->items().size()))
        detach(m_model->clearAll());
}

} // namespace Pelorin

#include "moc_NotificationHistoryView.cpp"
