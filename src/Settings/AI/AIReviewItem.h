#pragma once
// One AI output the runner put aside for a person: the output, an excerpt of its prompt, the
// confidence and content filter that held it, where it came from, and its review status.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct AIReviewItem
{
    Outside id; // the row's: the runner's id, or a new upper-case UUID when it sent none
    std::optional<Outside> runnerId; // the runner's id: the only one a request names
    Outside output;
    Outside prompt;
    Outside status; // required: it decides what the row offers
    Outside filter; // the name of the user's content filter, as the runner sends it
    Outside runId;
    Outside corrected;
    std::optional<double> confidence;
    std::optional<QDateTime> createdAt;
    std::optional<qint64> stepIndex;

    // One element of the runner's list: "status" required, a member of the wrong type fails it.
    static AIReviewItem decode(JSONDecoder &decoder);

    bool isPending() const { return status == u"pending"; }
    // The run-status word of the shared badge: pending, passed, failed or completed.
    QString badgeStatus() const;
    // "Run abcdefgh · step 2", or nothing without a run id.
    std::optional<ShownText> runReference() const;

    friend bool operator==(const AIReviewItem &, const AIReviewItem &) = default;
};

} // namespace Pelorin
