#pragma once
// One AI output the runner put aside for a person: the output, an excerpt of its prompt, the
// confidence and content filter that held it, where it came from, and its review status.
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct AIReviewItem
{
    QString id; // a new upper-case UUID when the runner gave none
    QString output;
    QString prompt;
    QString status = QStringLiteral("pending");
    QString filter;
    QString runId;
    QString corrected;
    std::optional<double> confidence;
    std::optional<QDateTime> createdAt;
    std::optional<qint64> stepIndex;

    // One element of the runner's list; anything unreadable takes its default. Never fails.
    static AIReviewItem fromJSON(const JSONValue &value);

    bool isPending() const { return status == u"pending"; }
    // The run-status word of the shared badge: pending, passed, failed or completed.
    QString badgeStatus() const;
    // "Run abcdefgh · step 2", or nothing without a run id.
    std::optional<QString> runReference() const;

    friend bool operator==(const AIReviewItem &, const AIReviewItem &) = default;
};

} // namespace Pelorin
