#pragma once
// The users and revenue overview of all monitored apps for one range.
#include "PelorinKit/RangeStore.h"

namespace Pelorin {

class InsightsStore final : public RangeRecordStore<Insights>
{
    Q_OBJECT
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY dataChanged)

public:
    explicit InsightsStore(QObject *parent = nullptr)
        : RangeRecordStore(parent)
    { }

    const std::optional<Insights> &insights() const { return record(); }
    // A reply with no users and no lifetime revenue at all: the page shows how to start tracking.
    bool isEmpty() const;

private:
    CloudTask<Insights> request(CloudAPI &api, InsightRange range, CancellationToken cancel) override
    {
        return api.insights(range, std::move(cancel));
    }
};

} // namespace Pelorin
