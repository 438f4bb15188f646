#pragma once
// The error groups of one range, filtered by status, environment and optionally one app, in the
// order the user chose last (kept in the user defaults, shared by every errors store). Changing any
// filter outdates the running loads; setStatus changes one group on the server and reloads the list.
#include "PelorinKit/LoadableStore.h"
#include "Shared/UserDefaults.h"

namespace Pelorin {

// The wire text of the error list's order.
inline const Setting<QString> errorsSortSetting { "errors.sort", QStringLiteral("events") };

class ErrorsStore final : public LoadableStore
{
    Q_OBJECT
    Q_PROPERTY(Pelorin::InsightRange range READ range WRITE setRange NOTIFY rangeChanged)
    Q_PROPERTY(bool productionOnly READ productionOnly WRITE setProductionOnly NOTIFY productionOnlyChanged)
    Q_PROPERTY(Pelorin::ErrorSort sort READ sort WRITE setSort NOTIFY sortChanged)

public:
    struct Key
    {
        InsightRange range;
        std::optional<ErrorStatus> status;
        bool productionOnly;
        std::optional<QString> appId;
        ErrorSort sort;
        friend bool operator==(const Key &, const Key &) = default;
    };

    explicit ErrorsStore(std::optional<QString> appId, UserDefaults &defaults = UserDefaults::standard(),
        QObject *parent = nullptr);

    InsightRange range() const { return m_range; }
    void setRange(InsightRange range);
    std::optional<ErrorStatus> status() const { return m_status; }
    void setStatus(std::optional<ErrorStatus> status);
    bool productionOnly() const { return m_productionOnly; }
    void setProductionOnly(bool productionOnly);
    ErrorSort sort() const { return m_sort; }
    // Always written to the user defaults, also when unchanged.
    void setSort(ErrorSort sort);
    const std::optional<QString> &appId() const { return m_appId; }
    void setAppId(const std::optional<QString> &appId);

    const std::optional<ErrorGroupsResponse> &response() const { return m_response; }
    // Empty until a reply arrives.
    QList<ErrorGroup> groups() const;
    Key key() const;

    QCoro::Task<> load(CloudAPI &api, Handler handle, CancellationToken cancel = {});
    // Changes one group's status, then reloads (the reload's failure goes to `error`). Nothing on
    // success or cancellation, else the message of the failed change, which reloads nothing.
    QCoro::Task<std::optional<ShownText>> setStatus(
        qint64 id, ErrorStatus status, CloudAPI &api, Handler handle, CancellationToken cancel = {});
    // Forgets the list and the error; keeps the filters.
    void reset();

Q_SIGNALS:
    void rangeChanged();
    void statusChanged();
    void productionOnlyChanged();
    void sortChanged();
    void appIdChanged();
    void responseChanged();

private:
    template<class T> void setFilter(T &member, const T &value, void (ErrorsStore::*changed)());

    InsightRange m_range = InsightRange::Week;
    std::optional<ErrorStatus> m_status = ErrorStatus::Open;
    bool m_productionOnly = true;
    ErrorSort m_sort;
    std::optional<QString> m_appId;
    std::optional<ErrorGroupsResponse> m_response;
    UserDefaults &m_defaults;
    Slot m_load;
};

} // namespace Pelorin
