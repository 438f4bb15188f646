#pragma once
// One AI step of a workflow run that waits for a person's decision: the run and step, the AI's
// plan, the runner's and the local plan hash, when the wait began and how long it may last. Built
// from an ai_confirmation_required event, from a row of the runner's pending list, or from a row
// that replaces an item's plan. A value; `localPlanHash` follows `plan` where the runner gave no hash.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

// One row of the runner's list of steps waiting for approval, decoded strictly: a member of the
// wrong type fails the row, and so the list. The plan is the AI's, free-form, as the runner sent it.
struct WFPendingRow
{
    std::optional<qint64> stepIndex; // every row of a list names one
    JSONValue plan; // null when the runner sent none
    std::optional<Outside> planHash; // as sent: an empty text stands for none
    // planHash unless empty, as sent: it is compared and sent back, never shown.
    std::optional<QString> givenPlanHash() const
    {
        return planHash && !planHash->isEmpty() ? std::optional(planHash->wire()) : std::nullopt;
    }
    std::optional<QDateTime> timestamp;
    std::optional<double> timeoutMs;
    // "expiresAt": a date, written as a text or as milliseconds since 1970.
    std::optional<QDateTime> expiresAt;
    std::optional<double> expiresAtMs; // when written as a number

    static WFPendingRow decode(JSONDecoder &decoder);
    friend bool operator==(const WFPendingRow &, const WFPendingRow &) = default;
};

struct WFPendingConfirmation
{
    QString runId;
    qint64 stepIndex = 0; // zero-based
    JSONValue plan;
    std::optional<QString> runnerPlanHash; // never empty
    // hash(plan) when the runner gave none: worked out only then, as a plan can be megabytes.
    std::optional<QString> localPlanHash = QStringLiteral("-");
    std::optional<QString> description;
    QStringList risks;
    JSONValue target;
    QDateTime since;
    std::optional<Outside> workflowName;
    double timeout = 60; // seconds from `since`
    std::optional<QDateTime> deadline;
    bool replanned = false;

    // `event` is the whole event object; its "payload" member holds the plan.
    static WFPendingConfirmation fromEvent(
        const QString &runId, const JSONValue &event, const QDateTime &now);
    // One row of the runner's pending list for `runId`.
    static WFPendingConfirmation fromRow(const QString &runId, const WFPendingRow &row, const QDateTime &now);
    // `item` with the runner's newer plan from `row`; marked replanned.
    static WFPendingConfirmation replacing(
        const WFPendingConfirmation &item, const WFPendingRow &row, const QDateTime &now);

    // The plan and the runner's hash of it, which stands in for the local one.
    void setPlan(JSONValue newPlan, std::optional<QString> runnerHash);

    // runId:stepIndex:hash, the runner's hash when it gave one.
    QString id() const;
    // "Click “Save”", else the description, else the kind; the plan's texts as the one formatter
    // shows them (OutsideText::shownExactly). With a `limit`, only the start of each text that a
    // box showing `limit` characters needs (OutsideText::exactStart) is formatted.
    QString actionSummary(qsizetype limit = -1) const;

    // First 12 hex digits of SHA-256 over the plan written pretty with sorted keys, texts in NFC;
    // "-" for null. Equal plans give equal hashes.
    static QString hash(const JSONValue &plan);
    // The candidate the plan's next action points at; null when none matches.
    static JSONValue targetIn(const JSONValue &plan);
    // Seconds allowed from `since`: timeoutMs, else expiresAt as a date (at least 1), else 60.
    static double timeoutFrom(const JSONValue &json, const QDateTime &since);
    // expiresAt as milliseconds since 1970, when a finite number above 0.
    static std::optional<QDateTime> deadlineFrom(const JSONValue &json);
    // The same of a row's members.
    static double timeoutFrom(
        std::optional<double> timeoutMs, const std::optional<QDateTime> &expiresAt, const QDateTime &since);
    static std::optional<QDateTime> deadlineFrom(std::optional<double> expiresAtMs);

    friend bool operator==(const WFPendingConfirmation &, const WFPendingConfirmation &) = default;
};

size_t qHash(const WFPendingConfirmation &value, size_t seed = 0) noexcept;

// "<planHash>" of the row when a non-empty text.
std::optional<QString> nonEmptyText(const JSONValue &value);

} // namespace Pelorin
