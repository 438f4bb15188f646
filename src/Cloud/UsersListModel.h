#pragma once
// The end users list of all apps or of one app: its store, the load keyed by the request key and
// the cloud version (a typed search waits 0.3 s first; blanks at either end change nothing), the
// table of the loaded rows with an optional column sort (a new server order drops it), the next
// page when the last row shows, and the texts that follow the store. Refresh, "Try Again" and
// "Load More" run on their own; the store keeps only the newest load's reply. Main thread only.
#include "Cloud/CloudReloadTask.h"
#include "Cloud/CloudTableModel.h"
#include "PelorinKit/EndUsersStore.h"
#include "Shared/Clock.h"
#include "Shared/ShownText.h"

#include <QObject>

namespace Pelorin {

class AppModel;

class UsersListModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds searchDelay { 300 };
    enum Column { User, App, Plan, Spend, Orders, FirstSeen, LastActive };

    UsersListModel(
        AppModel &app, EndUserSort initialSort, std::optional<QString> appId, QObject *parent = nullptr);

    bool isScoped() const { return m_scoped; }
    EndUsersStore &store() const { return *m_store; }
    CloudReloadTask &reload() const { return *m_reload; }
    CloudTableModel<EndUser> &rows() const { return *m_rows; }

    // "People using your apps, as identified by each app" until a first page, then "200 of 1,234
    // users · recently active".
    ShownText subtitle() const;
    // The empty list's title and text: "No users yet" while the search is empty, else "No matches".
    ShownText emptyTitle() const;
    ShownText emptyText() const;

    void refresh();
    void loadMore();
    // The "User" cell of the row with `id` came on screen: the last row asks for the next page.
    void rowShown(qint64 id);
    // The first loaded user, in list order, among `ids`.
    std::optional<EndUser> userFor(const QList<qint64> &ids) const;

private:
    QCoro::Task<> debounced(CancellationToken cancel);

    AppModel &m_app;
    bool m_scoped;
    EndUsersStore *m_store;
    CloudReloadTask *m_reload;
    CloudTableModel<EndUser> *m_rows;
};

} // namespace Pelorin
