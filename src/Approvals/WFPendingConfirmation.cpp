/*
 * Turns what the runner sends, an event or a row of its pending list, into a
 * WFPendingConfirmation, and derives from it the values the queue and the sheet rely on.
 * fromEvent(), fromRow() and replacing() fill the same fields from different sources, and each
 * goes through setPlan(), which keeps the plan and its hash together. That hash, the runner's or a
 * local one, ends up in id(), so a changed plan yields a different identity for the same step.
 * Times are read in two ways: as a length in seconds counted from `since`, and as an absolute
 * deadline.
 */
#include "Approvals/WFPendingConfirmation.h"

#include "Approvals/DesktopConfirmation.h"
#include "Runner/RunnerEventPayloads.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"

#include <QCryptographicHash>
#include <cmath>

namespace Pelorin {

namespace {

// JSON equality holds canonically equivalent texts equal, so the bytes hashed must too. What is
// already in NFC, as nearly every text is, is kept as it is: rebuilt, a plan of megabytes held the
// window for a tenth of a second.
JSONValue normalized(const JSONValue &value, bool *changed)
{
    // `changed` is only ever set to true here, so one flag can collect the result over many
    // siblings; the caller must start it at false. An untouched branch is returned as it came. In
    // ["e" plus a combining acute, 5] the text is rebuilt as one character, 5 is kept, and the
    // array is rebuilt around them.
    switch (value.type()) {
    case JSONValue::Type::String: {
        const QString text = *value.string();
        QString nfc = text.normalized(QString::NormalizationForm_C);
        if (nfc == text)
            return value;
        *changed = true;
        return JSONValue(std::move(nfc));
    }
    case JSONValue::Type::Array: {
        bool any = false;
        QList<JSONValue> elements;
        for (const JSONValue &element : value.elements())
            elements.append(normalized(element, &any));
        if (!any)
            return value;
        *changed = true;
        return JSONValue::array(std::move(elements));
    }
    case JSONValue::Type::Object: {
        bool any = false;
        QList<JSONValue::Member> members;
        for (const auto &[key, member] : value.members()) {
            QString nfc = key.normalized(QString::NormalizationForm_C);
            // The comparison has to come before the next statement, which moves `nfc` away. A
            // changed key alone is enough to rebuild the object.
            any = any || nfc != key;
            members.append({ std::move(nfc), normalized(member, &any) });
        }
        if (!any)
            return value;
        *changed = true;
        return JSONValue::object(std::move(members));
    }
    default:
        return value;
    }
}

// Callers dereference string() right after this test, so it must admit only types for which
// string() gives a text. Null, arrays and objects are turned away.
bool isScalar(const JSONValue &value)
{
    return value.isBool() || value.isNumber() || value.isString();
}

JSONValue matchingCandidate(const JSONValue &plan, bool *found)
{
    const JSONValue candidates = plan["candidates"];
    const JSONValue wanted = plan["next_action"]["target_id"];
    *found = false;
    if (!candidates.isArray())
        return {};
    for (const JSONValue &candidate : candidates.elements()) {
        // The first candidate with the wanted id wins, should the plan list the same id twice.
        if (candidate["id"] == wanted) {
            *found = true;
            return candidate;
        }
    }
    return {};
}

} // namespace

std::optional<QString> nonEmptyText(const JSONValue &value)
{
    auto text = value.string();
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

QString WFPendingConfirmation::hash(const JSONValue &plan)
{
    // A missing plan gets a fixed mark instead of a digest, the same "-" that localPlanHash starts
    // with, so a default item and one given a null plan agree on their id.
    if (plan.isNull())
        return QStringLiteral("-");
    bool changed = false;
    // Sorted keys make the digest independent of member order: {"b":1,"a":2} and {"a":2,"b":1}
    // give the same bytes. The output format is part of the result, so changing any of these
    // options changes each local hash.
    const QByteArray bytes
        = normalized(plan, &changed)
              .serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document)
              .value_or(QByteArray());
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(6).toHex());
}

JSONValue WFPendingConfirmation::targetIn(const JSONValue &plan)
{
    bool found = false;
    return matchingCandidate(plan, &found);
}

double WFPendingConfirmation::timeoutFrom(const JSONValue &json, const QDateTime &since)
{
    if (!json.isObject())
        return 60;
    return timeoutFrom(json["timeoutMs"].doubleValue(), json["expiresAt"].date(), since);
}

double WFPendingConfirmation::timeoutFrom(
    std::optional<double> timeoutMs, const std::optional<QDateTime> &expiresAt, const QDateTime &since)
{
    // timeoutMs wins when it is finite and above zero: 90000 gives 90 seconds. Otherwise the
    // distance from `since` to expiresAt counts, so 45 seconds ahead gives 45, and a date already
    // past gives 1 instead of zero or a negative number. With neither, the answer is 60.
    if (timeoutMs && std::isfinite(*timeoutMs) && *timeoutMs > 0)
        return *timeoutMs / 1000;
    if (!expiresAt)
        return 60;
    return std::max(1.0, double(since.msecsTo(*expiresAt)) / 1000);
}

std::optional<QDateTime> WFPendingConfirmation::deadlineFrom(const JSONValue &json)
{
    return deadlineFrom(json["expiresAt"].doubleValue());
}

std::optional<QDateTime> WFPendingConfirmation::deadlineFrom(std::optional<double> ms)
{
    if (!ms || !std::isfinite(*ms) || *ms <= 0)
        return std::nullopt;
    // Far beyond any real deadline: the latest date the type holds well.
    static const qint64 latest
        = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC).toMSecsSinceEpoch();
    // Saturation comes before the cap, as casting a double beyond the range of qint64 is undefined
    // in C++. A value of 1e300 first becomes the largest qint64 and then the year 9999; a normal
    // one such as 1700000000000 passes unchanged.
    return QDateTime::fromMSecsSinceEpoch(std::min(saturatingInt64(*ms), latest), Qt::UTC);
}

// Keeps one rule: either the runner's hash is set and the local one is empty, or the other way
// round. Assigning `plan` directly would leave a hash, and so an id(), that belongs to the old
// plan. The plan must be stored before hash(plan) reads it.
void WFPendingConfirmation::setPlan(JSONValue newPlan, std::optional<QString> runnerHash)
{
    plan = std::move(newPlan);
    runnerPlanHash = std::move(runnerHash);
    localPlanHash = runnerPlanHash ? std::nullopt : std::optional(hash(plan));
}

WFPendingConfirmation WFPendingConfirmation::fromEvent(
    const QString &runId, const JSONValue &event, const QDateTime &now)
{
    // A payload that does not decode is replaced by an empty one, so an item still comes out, with
    // a null plan and default values.
    auto action = readPayload<AIConfirmationPayload>(event["payload"]).value_or(AIConfirmationPayload {});
    WFPendingConfirmation item;
    item.runId = runId;
    item.stepIndex = event["stepIndex"].intValue().value_or(action.step.value_or(0));
    item.setPlan(std::move(action.plan), std::move(action.planHash));
    item.description = action.description ? std::move(action.description) : std::move(action.goal);
    item.risks = std::move(action.risks);
    // The plan's own list is a fallback for an event that names no risks. It is read from
    // item.plan, since action.plan was moved away above.
    if (item.risks.isEmpty())
        item.risks = item.plan["risks"].stringArray();
    item.target = std::move(action.target);
    item.since = event["timestamp"].date().value_or(now);
    // Needs item.since to be set already, because an expiry date is turned into seconds counted
    // from it.
    item.timeout = timeoutFrom(action.timeoutMs, action.expiresAt, item.since);
    item.deadline = deadlineFrom(action.expiresAtMs);
    return item;
}

WFPendingRow WFPendingRow::decode(JSONDecoder &decoder)
{
    WFPendingRow row;
    row.stepIndex = decoder.optional<qint64>("stepIndex");
    row.plan = decoder.optional<JSONValue>("plan").value_or(JSONValue());
    row.planHash = decoder.optional<Outside>("planHash");
    decoder.readMember("timestamp", row.timestamp, Wire::RunnerDate {});
    row.timeoutMs = decoder.optional<double>("timeoutMs");
    // expiresAt is read twice on purpose. A number also fills expiresAtMs, from which the deadline
    // comes; a date written as text fills only expiresAt, which serves the timeout.
    const JSONValue expires = decoder.value()["expiresAt"];
    if (expires.isNumber())
        row.expiresAtMs = expires.doubleValue();
    decoder.readMember("expiresAt", row.expiresAt, Wire::RunnerDate {});
    return row;
}

WFPendingConfirmation WFPendingConfirmation::fromRow(
    const QString &runId, const WFPendingRow &row, const QDateTime &now)
{
    // A row carries neither a description nor a workflow name, so both stay unset here; the caller
    // adds the name.
    WFPendingConfirmation item;
    item.runId = runId;
    item.stepIndex = row.stepIndex.value_or(0);
    item.setPlan(row.plan, row.givenPlanHash());
    item.risks = item.plan["risks"].stringArray();
    item.target = targetIn(item.plan);
    item.since = row.timestamp.value_or(now);
    item.timeout = timeoutFrom(row.timeoutMs, row.expiresAt, item.since);
    item.deadline = deadlineFrom(row.expiresAtMs);
    return item;
}

WFPendingConfirmation WFPendingConfirmation::replacing(
    const WFPendingConfirmation &item, const WFPendingRow &row, const QDateTime &now)
{
    // Starting from a copy keeps what a row cannot supply: the run, the description and the
    // workflow name. What belongs to the plan is then overwritten, even with nothing: a row
    // without expiresAt clears the old deadline.
    WFPendingConfirmation next = item;
    next.stepIndex = row.stepIndex.value_or(item.stepIndex);
    next.setPlan(row.plan, row.givenPlanHash());
    next.risks = next.plan["risks"].stringArray();
    next.target = targetIn(next.plan);
    next.since = row.timestamp.value_or(item.since);
    next.timeout = timeoutFrom(row.timeoutMs, row.expiresAt, row.timestamp.value_or(now));
    next.deadline = deadlineFrom(row.expiresAtMs);
    next.replanned = true;
    return next;
}

QString WFPendingConfirmation::id() const
{
    // The last choice, hashing on the spot, is for an item that has neither hash. An item for step
    // 2 of run "r1" without a plan has the id "r1:2:-".
    const QString planHash = runnerPlanHash ? *runnerPlanHash : localPlanHash ? *localPlanHash : hash(plan);
    return runId + u':' + QString::number(stepIndex) + u':' + planHash;
}

QString WFPendingConfirmation::actionSummary(qsizetype limit) const
{
    const auto start = [limit](const QString &text) { return OutsideText::exactStart(text, limit); };
    const JSONValue type = plan["next_action"]["type"];
    // A plan without a usable type reads as "act". Underscores become spaces, so "open_page" is
    // shown as two words.
    QString kind = isScalar(type) ? start(*type.string()) : QStringLiteral("act");
    kind.replace(u'_', u' ');
    std::optional<QString> label;
    // The label given with the item comes first; the plan's matching candidate is looked up only
    // when that gives none. With type "click" and label "Save" the result is Click “Save”.
    if (target.isObject() && isScalar(target["label"])) {
        label = target["label"].string();
    } else {
        bool found = false;
        const JSONValue candidate = matchingCandidate(plan, &found);
        if (found && isScalar(candidate["label"]))
            label = candidate["label"].string();
    }
    // What the user approves reads as the one formatter shows it, isolated and whole: the box
    // that shows it bounds it.
    const QString shownKind = OutsideText::shownExactly(TextShape::capitalized(kind));
    if (label)
        return shownKind + QStringView(u" “")
            + OutsideText::isolated(OutsideText::shownExactly(start(*label))) + u'”';
    return description ? OutsideText::shownExactly(start(*description)) : shownKind;
}

// Covers the same members as the defaulted operator==, so equal items hash equal. An empty
// optional hashes like a default value, which can cause a collision but no wrong match. A member
// added to the struct belongs here as well.
size_t qHash(const WFPendingConfirmation &c, size_t seed) noexcept
{
    return qHashMulti(seed, c.runId, c.stepIndex, c.plan, c.runnerPlanHash.value_or(QString()),
        c.localPlanHash.value_or(QString()), c.description.value_or(QString()), c.risks, c.target, c.since,
        c.workflowName.value_or(Outside()), c.timeout, c.deadline.value_or(QDateTime()), c.replanned);
}

} // namespace Pelorin
