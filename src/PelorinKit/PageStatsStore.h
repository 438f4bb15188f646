#pragma once
// The page analytics of one monitored app, or of all apps, for one range. The app never changes.
#include "PelorinKit/RangeStore.h"

namespace Pelorin {

class PageStatsStore final : public RangeRecordStore<PageStats>
{
    Q_OBJECT

public:
    // Nothing: all apps.
    explicit PageStatsStore(std::optional<QString> appId, QObject *parent = nullptr)
        : RangeRecordStore(parent)
        , m_appId(std::move(appId))
    { }

    const std::optional<QString> &appId() const { return m_appId; }
    const std::optional<PageStats> &stats() const { return record(); }

private:
    CloudTask<PageStats> request(CloudAPI &api, InsightRange range, CancellationToken cancel) override
    {
        return api.pageStats(range, m_appId, std::move(cancel));
    }

    const std::optional<QString> m_appId;
};

} // namespace Pelorin
