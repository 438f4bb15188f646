#pragma once
// The load rules every cloud dashboard page shares. A page's load runs in one task keyed on
// "range-cloudVersion-tick": a new range, a bump of AppModel::cloudVersion or a refresh (tick + 1)
// cancels the running load and starts the next. Each load takes a fresh id; only the newest load
// clears `loading`. A cancelled load shows nothing; any other failure goes to the cloud session
// (a 401 signs out) and its user message becomes `error`, kept until a later load succeeds. The
// same user's session beginning again reloads, and takes down an `error` of the 401 at once.
//
// The range is the shared user default "cloudRange" (a text that is no range reads as "24h"), so a
// range picked on one cloud page applies to the others at once. Nothing loads before start().
// Main thread only; signals fire only on change.
#include "PelorinKit/CloudError.h"
#include "PelorinKit/TrafficOverview.h"
#include "Shared/Cancellation.h"
#include "Shared/TaskRunner.h"
#include "Shared/UserDefaults.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

namespace Pelorin {

class AppModel;

namespace CloudSettings {
inline const Setting<QString> cloudRange { "cloudRange", QStringLiteral("24h") };
} // namespace CloudSettings

// The range of a stored text; "24h" for a text that is no range.
MetricRange effectiveRange(const QString &raw);

class CloudPageLoad : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds refreshInterval { 60 };

    explicit CloudPageLoad(AppModel &app, QObject *parent = nullptr);
    ~CloudPageLoad() override;

    AppModel &app() const { return m_app; }

    // The stored text (what the range picker selects; none for a text that is no range).
    QString rangeRaw() const;
    void setRangeRaw(const QString &raw);
    MetricRange range() const { return effectiveRange(rangeRaw()); }

    qint64 tick() const { return m_tick; }
    bool loading() const { return m_loading; }
    const std::optional<ShownText> &error() const { return m_error; }
    // "24h-0-3": the identity of the load that runs (or ran) for the current inputs.
    QString loadKey() const;

    // The page came on screen: the first load starts. Later calls change nothing.
    void start();
    // Reload: the Refresh button, Retry, Try Again and the periodic refresh. A page that lists what
    // the sidebar lists reloads the sidebar's apps and balance with it.
    void refresh();

Q_SIGNALS:
    void rangeChanged();
    void tickChanged();
    void loadingChanged();
    void errorChanged();

protected:
    // One load of the page for the current range. Runs in the page's task; `cancel` ends it.
    virtual QCoro::Task<> load(CancellationToken cancel) = 0;

    // The start and end of a load: the id of `beginLoad` must be handed to `endLoad`.
    quint64 beginLoad();
    void endLoad(quint64 id);
    void setError(std::optional<ShownText> error);
    // The page shows the sidebar's apps (their names, colours): its refresh reloads them too.
    void setRefreshesSidebar(bool refreshes) { m_refreshesSidebar = refreshes; }
    // A failure of a load or an action: silent when cancelled, else handled and shown.
    void fail(const CloudError &error, const CancellationToken &cancel = {});

private:
    void sync();

    AppModel &m_app;
    TaskRunner m_task;
    QString m_key;
    bool m_started = false;
    bool m_refreshesSidebar = false;
    qint64 m_tick = 0;
    quint64 m_loadID = 0;
    bool m_loading = false;
    std::optional<ShownText> m_error;
    bool m_errorEndedSession = false; // m_error is a 401's
};

} // namespace Pelorin
