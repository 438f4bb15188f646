#pragma once
// A searchable, sortable, paged list of the end users of the account's monitored apps, optionally of
// one app, with the list of apps for the page's app filter.
//
// load() replaces the list with the first page of the current key and refreshes the apps (both
// calls together; each is applied when it reads, a failed one named in unreadParts()). loadMore() appends the
// next page; it does nothing while a load or another next page runs, before a first page, or when no page is
// left. Changing the search, the app or the order outdates both, and so does a new load().
#include "PelorinKit/LoadableStore.h"

namespace Pelorin {

class EndUsersStore final : public LoadableStore
{
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(QString countLabel READ countLabelText NOTIFY usersChanged)

public:
    static constexpr qint64 pageSize = 200;

    struct Key
    {
        QString query; // trimmed of blanks and tabs
        std::optional<QString> appId;
        EndUserSort sort = EndUserSort::Recent;
        friend bool operator==(const Key &, const Key &) = default;
    };

    EndUsersStore(std::optional<QString> appId, EndUserSort sort, QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    const std::optional<QString> &appId() const { return m_appId; }
    void setAppId(const std::optional<QString> &appId);
    EndUserSort sort() const { return m_sort; }
    void setSort(EndUserSort sort);

    const std::optional<QList<EndUser>> &users() const { return m_users; }
    std::optional<qint64> total() const { return m_total; }
    bool hasMore() const { return m_hasMore; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    const QList<MonitoredApp> &apps() const { return m_apps; }

    Key key() const;
    // "200 of 1,234 users", "1 user"; nothing before a first page.
    std::optional<QString> countLabel() const;
    QString countLabelText() const { return countLabel().value_or(QString()); }

    QCoro::Task<> load(CloudAPI &api, Handler handle, CancellationToken cancel = {});
    QCoro::Task<> loadMore(CloudAPI &api, Handler handle, CancellationToken cancel = {});
    // Forgets the list and the error; keeps the filters and the apps.
    void reset();

Q_SIGNALS:
    void queryChanged();
    void appIdChanged();
    void sortChanged();
    void usersChanged();
    void totalChanged();
    void hasMoreChanged();
    void isLoadingMoreChanged();
    void appsChanged();

private:
    void filterChanged();
    void applyPage(EndUsersResponse &&page, bool replacing);
    QCoro::Task<> runMore(CloudAPI &api, Key key, qint64 offset, Handler handle, CancellationToken cancel);

    QString m_query;
    std::optional<QString> m_appId;
    EndUserSort m_sort;
    std::optional<QList<EndUser>> m_users;
    std::optional<qint64> m_total;
    bool m_hasMore = false;
    bool m_isLoadingMore = false;
    QList<MonitoredApp> m_apps;
    Slot m_load;
    Slot m_more;
};

} // namespace Pelorin
