#pragma once
// The stores of one reply record per InsightRange: users and revenue (InsightsStore), code activity
// (CodeStore) and page analytics (PageStatsStore). `range` is the only request parameter; setting
// it to another value outdates the running loads, so a reply or failure for the old range is dropped.
// It does not load: the page calls load() when it wants fresh figures. Until then the record of the
// previous range stays, and its own `range` says which range it covers.
#include "PelorinKit/LoadableStore.h"

namespace Pelorin {

class RangeStore : public LoadableStore
{
    Q_OBJECT
    Q_PROPERTY(Pelorin::InsightRange range READ range WRITE setRange NOTIFY rangeChanged)

public:
    InsightRange range() const { return m_range; }
    void setRange(InsightRange range);

Q_SIGNALS:
    void rangeChanged();
    // The record was written (also with an equal record) or cleared.
    void dataChanged();

protected:
    using LoadableStore::LoadableStore;

    Slot m_load;

private:
    InsightRange m_range = InsightRange::Month;
};

// One record type over RangeStore; `request` is the store's one cloud call.
template<class Record> class RangeRecordStore : public RangeStore
{
public:
    // The last reply accepted; nothing until then and after reset().
    const std::optional<Record> &record() const { return m_record; }

    QCoro::Task<> load(CloudAPI &api, Handler handle, CancellationToken cancel = {})
    {
        auto make = [this, &api, range = range()](
                        CancellationToken token) { return request(api, range, std::move(token)); };
        auto apply = [this](Record &&record) {
            m_record = std::move(record);
            Q_EMIT dataChanged();
        };
        return runLoad(m_load, std::move(make), std::move(apply), std::move(handle), std::move(cancel));
    }

    // Forgets the record and the error; keeps the range; running loads still apply.
    void reset()
    {
        m_record.reset();
        Q_EMIT dataChanged();
        setError(std::nullopt);
    }

protected:
    using RangeStore::RangeStore;
    virtual CloudTask<Record> request(CloudAPI &api, InsightRange range, CancellationToken cancel) = 0;

private:
    std::optional<Record> m_record;
};

} // namespace Pelorin
