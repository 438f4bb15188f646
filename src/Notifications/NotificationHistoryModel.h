#pragma once
// The notification history page's state and actions: the runner's notifications, the read-state
// and type filters, the day sections, the selection, the context menu, and the actions that mark
// read, delete, clear and open.
//
// Rules:
// - Every action changes the list at once and only then asks the runner; the replies are not
//   read. A refused request shows actionError() and reloads the list, which puts back whatever the
//   runner kept. After every local change the application's unread count follows the list.
// - Loads may overlap (the page's first load, a "notification" event, the event stream connected
//   again, the refresh button, an action's reload); a reply is applied only when no newer load has
//   applied its own.
// - An id goes into a request path as one segment; an empty id is never sent (it would address
//   the whole collection).
// - Actions run to their end after the page goes; they touch this model only while it lives.
//
// Main thread only. Signals fire only on change.
#include "AppModel/NotificationRoute.h"
#include "Notifications/RunnerNotification.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerError.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "Shared/UrlPath.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QTimeZone>
#include <expected>
#include <functional>

namespace Pelorin {

class AppModel;

class NotificationHistoryModel : public QObject
{
    Q_OBJECT
public:
    enum class Filter { All, Unread };
    static QString label(Filter filter); // "All", "Unread"

    struct Day
    {
        QDate day;
        QList<RunnerNotification> items; // newest first
    };

    struct MenuItem
    {
        enum class Kind { Open, MarkRead, Copy, Divider, Delete };
        Kind kind;
        QString label;
        friend bool operator==(const MenuItem &, const MenuItem &) = default;
    };

    explicit NotificationHistoryModel(AppModel &app, QObject *parent = nullptr);
    ~NotificationHistoryModel() override;

    // The first load and the reloads on "notification" events, until the model goes. Call once.
    void start();

    const QList<RunnerNotification> &items() const { return m_items; }
    const LoadState &loadState() const { return m_load; }
    bool refreshing() const { return m_refreshing > 0; }
    const std::optional<ShownText> &actionError() const { return m_actionError; }
    void setActionError(std::optional<ShownText> error);
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    const std::optional<Outside> &typeFilter() const { return m_typeFilter; }
    void setTypeFilter(std::optional<Outside> type);
    const QSet<QString> &selection() const { return m_selection; }
    // A change to exactly one unread notification marks it read.
    void setSelection(const QSet<QString> &ids);
    // Days are the local calendar's unless a test fixes a zone.
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }
    const QTimeZone &timeZone() const { return m_zone; }

    QList<RunnerNotification> visible() const;
    QList<Day> days() const;
    qsizetype unread() const;
    QList<Outside> types() const;
    ShownText subtitle() const; // "3 unread", or empty
    QString dayTitle(const QDate &day) const; // "Today", "Yesterday" or the full date
    static QString typeLabel(const Outside &type);
    QList<MenuItem> menu(const QSet<QString> &ids) const;
    // Title, line break, body of each chosen notification in list order, with an empty line between.
    QString copyText(const QSet<QString> &ids) const;
    void copy(const QSet<QString> &ids) const;
    // The empty view's buttons.
    void showNotificationSettings();
    void showAll();

    QCoro::Task<> refresh();
    QCoro::Task<> markRead(QSet<QString> ids);
    QCoro::Task<> markAllRead();
    QCoro::Task<> remove(QSet<QString> ids);
    QCoro::Task<> clearAll();
    // The action that failed last, sent again (the banner's Retry); nothing when none failed.
    QCoro::Task<> retryAction();
    // Opens the notification's run; an unread one is also marked read. Nothing without a route.
    void open(const RunnerNotification &notification);
    void openId(const QString &id);
    void setRead(const QSet<QString> &ids);
    void syncUnread();

    static constexpr std::chrono::seconds requestTimeout { 30 };

Q_SIGNALS:
    void itemsChanged();
    void loadStateChanged();
    void refreshingChanged();
    void actionErrorChanged();
    void filterChanged(); // filter or typeFilter
    void selectionChanged();

private:
    QCoro::Task<> followEvents(EventStream::Subscription events, CancellationToken cancel);
    QCoro::Task<std::expected<void, RunnerError>> act(QByteArray method, UrlPath path, bool withBody);
    using Action = std::function<QCoro::Task<>(NotificationHistoryModel &)>;
    // What the page showed before an action that removes rows, put back when the runner refuses.
    struct Shown
    {
        QList<RunnerNotification> items;
        qint64 unread = 0;
    };
    void refused(const Shown *before, Action retry);
    QCoro::Task<> failed(RunnerError error);
    const RunnerNotification *find(const QString &id) const;
    bool passes(const RunnerNotification &n) const; // the read-state and type filters
    void setItems(QList<RunnerNotification> items);
    void setLoadState(LoadState state);
    void setRefreshing(int count);

    AppModel &m_app;
    QList<RunnerNotification> m_items;
    LoadState m_load;
    std::optional<ShownText> m_actionError;
    Action m_retry;
    Filter m_filter = Filter::All;
    std::optional<Outside> m_typeFilter;
    QSet<QString> m_selection;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    int m_refreshing = 0;
    quint64 m_generation = 0;
    quint64 m_applied = 0;
    bool m_started = false;
    CancellationSource m_lifetime; // loads end with the model
    TaskRunner m_firstLoad;
    TaskRunner m_events;
};

} // namespace Pelorin
