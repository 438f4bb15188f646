/*
 * Lays the end users list out on screen and keeps it in step with its store. What the user types
 * or picks goes to the store or the model, and the store's signals bring the outcome back through
 * sync(), which reads the state again and rewrites the widgets from it. The table's last row, once
 * in sight, makes checkLastRow() ask for the next page. The constructor builds the widgets first,
 * connects the store's signals after that and calls sync() last, since sync() uses the widgets
 * unchecked, apart from the app picker, which a list scoped to one app doesn't have.
 */
#include "Cloud/UsersListView.h"

#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CloudViewKit.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NamePicker.h"
#include "Widgets/PageFrame.h"
#include "Widgets/RefreshButton.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace Pelorin {

UsersListView::UsersListView(
    AppModel &app, EndUserSort initialSort, std::optional<QString> appId, QWidget *parent)
    : QWidget(parent)
    , m_model(new UsersListModel(app, initialSort, std::move(appId), this))
{
    m_model->reload().follow(this);
    EndUsersStore &store = m_model->store();
    m_search = new QLineEdit;
    markNotAnEdit(m_search); // searches, filters and sorts what is shown
    m_search->setPlaceholderText(tr("Email, name or user id"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(200);
    connect(m_search, &QLineEdit::textChanged, &store, &EndUsersStore::setQuery);
    if (!m_model->isScoped()) {
        m_app = new QComboBox;
        markNotAnEdit(m_app);
        m_app->setAccessibleName(tr("App"));
        fitNamePicker(m_app, 18);
        m_app->setMaximumWidth(180);
        // activated fires for a user's choice only, so setCurrentIndex() in sync() and the refill
        // in syncApps() don't write back to the store.
        connect(m_app, &QComboBox::activated, m_model, [this](int index) {
            const QString id = m_app->itemData(index).toString();
            // The "All apps" item carries an empty id, which becomes nullopt: no filter.
            m_model->store().setAppId(id.isEmpty() ? std::nullopt : std::optional(id));
        });
    }
    m_sort = new QComboBox;
    markNotAnEdit(m_sort);
    m_sort->setAccessibleName(tr("Sort"));
    m_sort->setMaximumWidth(160);
    for (EndUserSort sort : allCases<EndUserSort>())
        m_sort->addItem(label(sort));
    // The items were added in allCases order, so the index picks the sort directly; an index
    // outside the list gives Recent.
    connect(m_sort, &QComboBox::activated, m_model, [this](int index) {
        m_model->store().setSort(allCases<EndUserSort>().value(index, EndUserSort::Recent));
    });
    m_refresh = new RefreshButton;
    connect(m_refresh, &QAbstractButton::clicked, m_model, &UsersListModel::refresh);
    m_frame = m_app ? new PageFrame(ShownText::ours(tr("Users")), { m_search, m_app, m_sort, m_refresh })
                    : new PageFrame(ShownText::ours(tr("Users")), { m_search, m_sort, m_refresh });

    m_states = new QStackedWidget;
    auto *busyPage = new QWidget;
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    // Must stay the first page: sync() shows it by index 0.
    m_states->addWidget(busyPage);
    m_unavailable = new CloudUnavailable(
        ShownText::ours(tr("Couldn't load users")), QStringLiteral("exclamationmark.triangle"));
    m_unavailable->setAction(tr("Try Again"), [this] { m_model->refresh(); });
    m_states->addWidget(m_unavailable);

    m_content = new QWidget;
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    m_banner = new ErrorBanner(QStringLiteral("Cloud/UsersListView.cpp"));
    m_banner->setRetry([this] { m_model->refresh(); });
    // The banner's margins belong to this box, and sync() hides the box rather than the banner, so
    // no empty strip of 8 + 8 = 16 px is left above the table.
    auto *bannerBox = new QWidget;
    auto *bannerLayout = new QVBoxLayout(bannerBox);
    bannerLayout->setContentsMargins(12, 8, 12, 8);
    bannerLayout->addWidget(m_banner);
    content->addWidget(bannerBox);
    m_table = cloudTable(&m_model->rows(), true);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->setDefaultSectionSize(40); // the name over its second line
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The position is in viewport coordinates, for indexAt() as for mapToGlobal(). Below the
        // last row indexAt() gives row -1, rowMenu() returns an empty menu and nothing opens.
        QMenu *menu = rowMenu(m_table->indexAt(pos).row(), this);
        if (!menu->isEmpty())
            menu->exec(m_table->viewport()->mapToGlobal(pos));
        menu->deleteLater();
    });
    content->addWidget(m_table, 1);
    m_empty = new EmptyState(QStringLiteral("person.2"), ShownText());
    content->addWidget(m_empty, 1);
    m_footer = new QWidget;
    m_footer->setAutoFillBackground(true);
    m_footer->setBackgroundRole(QPalette::Window);
    auto *footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(8, 6, 8, 6);
    footer->setSpacing(8);
    footer->addStretch(1);
    m_footerBusy = new BusyIndicator(14);
    footer->addWidget(m_footerBusy);
    m_footerText = cloudCaption(ShownText());
    m_footerText->setWordWrap(false);
    footer->addWidget(m_footerText);
    m_loadMore = new QPushButton(tr("Load More"));
    connect(m_loadMore, &QPushButton::clicked, m_model, &UsersListModel::loadMore);
    footer->addWidget(m_loadMore);
    footer->addStretch(1);
    content->addWidget(m_footer);
    m_states->addWidget(m_content);
    m_frame->setBody(m_states);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    for (auto changed : std::initializer_list<void (EndUsersStore::*)()> { &EndUsersStore::usersChanged,
             &EndUsersStore::errorChanged, &EndUsersStore::isLoadingChanged, &EndUsersStore::hasMoreChanged,
             &EndUsersStore::isLoadingMoreChanged, &EndUsersStore::sortChanged, &EndUsersStore::appIdChanged,
             &EndUsersStore::totalChanged })
        connect(&store, changed, this, &UsersListView::sync);
    connect(&store, &EndUsersStore::appsChanged, this, &UsersListView::syncApps);
    // Section -1 takes the arrow off the header, which would otherwise still point at a column
    // after the server order has changed.
    connect(&store, &EndUsersStore::sortChanged, m_table,
        [this] { m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder); });
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &UsersListView::checkLastRow);
    // Rows that fit the viewport don't move the scroll bar, so new rows need a check of their own.
    connect(&m_model->rows(), &QAbstractItemModel::modelReset, this, [this] {
        // After the table has laid the new rows out.
        QTimer::singleShot(0, this, &UsersListView::checkLastRow);
    });
    // Another order puts another row last, and it may already be in sight.
    connect(&m_model->rows(), &QAbstractItemModel::layoutChanged, this, &UsersListView::checkLastRow);
    syncApps();
    // syncApps() returns early without an app picker, so the first sync() can't be left to it.
    sync();
}

// Reads the row through shown(), then looks the user up by id. A row out of range or an id that
// isn't loaded leaves the menu empty, which the caller has to check before opening it. The actions
// hold their own copies of the texts, so a reload while the menu is open doesn't change what gets
// copied.
QMenu *UsersListView::rowMenu(int row, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QList<EndUser> &shown = m_model->rows().shown();
    if (row < 0 || row >= shown.size())
        return menu;
    const auto user = m_model->userFor({ shown.at(row).id });
    if (!user)
        return menu;
    if (user->email)
        menu->addAction(tr("Copy Email"), menu,
            [email = *user->email] { QGuiApplication::clipboard()->setText(email.wire()); });
    menu->addAction(tr("Copy User ID"), menu,
        [id = user->externalId] { QGuiApplication::clipboard()->setText(id.wire()); });
    return menu;
}

void UsersListView::syncApps()
{
    if (!m_app)
        return;
    const auto &apps = m_model->store().apps();
    // clear() also drops the choice; the sync() at the end sets it again from the store's app id.
    m_app->clear();
    m_app->addItem(tr("All apps"), QString());
    for (const MonitoredApp &app : apps)
        m_app->addItem(app.name.row(), app.id.wire());
    sync();
}

void UsersListView::sync()
{
    const EndUsersStore &store = m_model->store();
    m_frame->setSubtitle(m_model->subtitle());
    m_sort->setCurrentIndex(int(allCases<EndUserSort>().indexOf(store.sort())));
    if (m_app) {
        // Without a filter this finds the empty id of "All apps". An id that isn't listed gives
        // -1, raised to 0 so that the box isn't blank.
        const int index = m_app->findData(store.appId().value_or(QString()));
        m_app->setCurrentIndex(std::max(index, 0));
    }
    m_refresh->setLoading(store.isLoading());
    const auto &users = store.users();
    const std::optional<ShownText> failure = storeFailure(store);
    m_unavailable->setMessage(failure.value_or(ShownText()));
    // Loaded users win over a failure: if a refresh fails with 200 users loaded, the table stays
    // and the banner tells of the error. The full-page message is for a failure with nothing
    // loaded, and the busy page for neither.
    if (users)
        m_states->setCurrentWidget(m_content);
    else if (failure)
        m_states->setCurrentWidget(m_unavailable);
    else
        m_states->setCurrentIndex(0);
    m_banner->parentWidget()->setVisible(users.has_value() && failure.has_value());
    m_banner->setMessage(failure.value_or(ShownText()));
    // Empty means loaded with no users; nullopt, before a first page, doesn't count.
    const bool empty = users.has_value() && users->isEmpty();
    m_table->setAlternatingRowColors(users.has_value() && !users->isEmpty());
    m_table->setVisible(!empty);
    m_empty->setVisible(empty);
    m_empty->setTitle(m_model->emptyTitle());
    m_empty->setMessage(m_model->emptyText());
    m_footer->setVisible(store.hasMore() || store.isLoadingMore());
    m_footerBusy->setVisible(store.isLoadingMore());
    m_loadMore->setVisible(!store.isLoadingMore());
    m_footerText->setText(store.isLoadingMore() ? tr("Loading more users…") : store.countLabelText());
}

// visualRect() and the viewport's rect share coordinates, so a sliver of the last row is enough:
// with 200 rows, that of index 199. Nothing here notes that a page was asked for, so rowShown() is
// called again at each scroll step with that row in sight.
void UsersListView::checkLastRow()
{
    const int rows = m_model->rows().rowCount();
    // shown().last() below needs at least one row, and a hidden table shows none.
    if (rows == 0 || !m_table->isVisible())
        return;
    const QRect last = m_table->visualRect(m_model->rows().index(rows - 1, 0));
    if (last.isValid() && m_table->viewport()->rect().intersects(last))
        m_model->rowShown(m_model->rows().shown().last().id);
}

// The list is created without a parent; addWidget() makes it a child of this page, which then owns
// it.
UsersView::UsersView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_list(new UsersListView(app, EndUserSort::Recent, std::nullopt))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

} // namespace Pelorin

#include "moc_UsersListView.cpp"
