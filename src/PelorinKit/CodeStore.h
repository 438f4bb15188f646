/*
 * Ties the generic per-range store to the code activity call: request() supplies the fetch for a
 * range, and stats() exposes the base's record, empty while there is none.
 */
#pragma once
// The code activity page's figures for one range.
#include "PelorinKit/RangeStore.h"

namespace Pelorin {

class CodeStore final : public RangeRecordStore<CodeStats>
{
    Q_OBJECT

public:
    explicit CodeStore(QObject *parent = nullptr)
        : RangeRecordStore(parent)
    { }

    const std::optional<CodeStats> &stats() const { return record(); }

private:
    CloudTask<CodeStats> request(CloudAPI &api, InsightRange range, CancellationToken cancel) override
    {
        return api.codeActivity(range, std::move(cancel));
    }
};

} // namespace Pelorin
