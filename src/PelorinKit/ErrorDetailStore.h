#pragma once
// One error group's detail, and its status change. The group id never changes.
#include "PelorinKit/LoadableStore.h"

namespace Pelorin {

class ErrorDetailStore final : public LoadableStore
{
    Q_OBJECT
    Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY isUpdatingChanged)

public:
    explicit ErrorDetailStore(qint64 id, QObject *parent = nullptr)
        : LoadableStore(parent)
        , m_id(id)
    { }

    qint64 id() const { return m_id; }
    const std::optional<ErrorGroupDetail> &detail() const { return m_detail; }
    // A status change runs; of two overlapping ones the first to end clears it.
    bool isUpdating() const { return m_isUpdating; }

    QCoro::Task<> load(CloudAPI &api, Handler handle, CancellationToken cancel = {});
    // Changes the status, then fetches the group again as the newest load (uncounted; `error` is
    // left alone). Nothing on success or cancellation, else the message of the failed call; a failed
    // refetch leaves the status changed on the server.
    QCoro::Task<std::optional<ShownText>> setStatus(
        ErrorStatus status, CloudAPI &api, Handler handle, CancellationToken cancel = {});

Q_SIGNALS:
    void detailChanged();
    void isUpdatingChanged();

private:
    QCoro::Task<std::optional<ShownText>> changeAndRefetch(
        ErrorStatus status, CloudAPI &api, Handler handle, CancellationToken cancel);
    void setDetail(ErrorGroupDetail &&detail);

    const qint64 m_id;
    std::optional<ErrorGroupDetail> m_detail;
    bool m_isUpdating = false;
    Slot m_load;
};

} // namespace Pelorin
