/*
 * Reads test findings from the relay and prepares the edits a user makes to them. A finding keeps
 * its workflow status as raw text, and the status helpers turn it into a known state only when
 * asked, so an unfamiliar word survives in the record. A detail reply decodes its finding first
 * and then fills the gaps in it from the reply's other members. A triage patch holds just the
 * fields to change: encode writes them for the relay and appliedTo makes the same changes to a
 * local copy, so a field added to one belongs in the other as well.
 */
#include "PelorinKit/Relay/FindingRecords.h"

#include <QHash>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

// The label is built from the wire text, so a text of "low" would read "Low" and a new severity
// needs no entry here.
QString label(FindingSeverity severity)
{
    const QString raw = wireText(severity);
    return raw.left(1).toUpper() + raw.mid(1);
}

// The rank is the enumerator's value, so the order of declaration is the order of severity. Moving
// or inserting an enumerator changes how findings compare.
int rank(FindingSeverity severity)
{
    return int(severity);
}

QString label(FindingWorkflowStatus status)
{
    // There is no default case, so a compiler can warn when a state is added without a label. The
    // empty text after the switch covers values outside the enum.
    switch (status) {
    case FindingWorkflowStatus::Open:
        return u"Open"_s;
    case FindingWorkflowStatus::InProgress:
        return u"In progress"_s;
    case FindingWorkflowStatus::Resolved:
        return u"Resolved"_s;
    case FindingWorkflowStatus::WontFix:
        return u"Won't fix"_s;
    case FindingWorkflowStatus::Duplicate:
        return u"Duplicate"_s;
    }
    return {};
}

// The names are SF Symbols, so a view on another platform has to map them to icons of its own.
QString systemImage(FindingWorkflowStatus status)
{
    switch (status) {
    case FindingWorkflowStatus::Open:
        return u"circle"_s;
    case FindingWorkflowStatus::InProgress:
        return u"circle.lefthalf.filled"_s;
    case FindingWorkflowStatus::Resolved:
        return u"checkmark.circle"_s;
    case FindingWorkflowStatus::WontFix:
        return u"minus.circle"_s;
    case FindingWorkflowStatus::Duplicate:
        return u"square.on.square"_s;
    }
    return {};
}

// Works by enum order: a state declared after InProgress counts as finished. Where a new state is
// placed therefore decides whether FindingTriagePatch sets or clears the resolution time for it.
bool isDone(FindingWorkflowStatus status)
{
    return int(status) > int(FindingWorkflowStatus::InProgress);
}

std::optional<FindingWorkflowStatus> findingWorkflowStatus(const QString &loose)
{
    using S = FindingWorkflowStatus;
    // Built once, on the first call. The keys must be lower case because the lookup lowers the
    // text first: "Fixed" is found as "fixed" and gives Resolved. Nothing is trimmed, and a word
    // outside the table gives no state, leaving the fallback to the caller.
    static const QHash<QString, S> words {
        { u"open"_s, S::Open },
        { u"new"_s, S::Open },
        { u"triaged"_s, S::Open },
        { u"in_progress"_s, S::InProgress },
        { u"in-progress"_s, S::InProgress },
        { u"inprogress"_s, S::InProgress },
        { u"assigned"_s, S::InProgress },
        { u"resolved"_s, S::Resolved },
        { u"fixed"_s, S::Resolved },
        { u"verified"_s, S::Resolved },
        { u"done"_s, S::Resolved },
        { u"closed"_s, S::Resolved },
        { u"wont_fix"_s, S::WontFix },
        { u"wontfix"_s, S::WontFix },
        { u"won't fix"_s, S::WontFix },
        { u"duplicate"_s, S::Duplicate },
    };
    const auto it = words.constFind(loose.toLower());
    if (it == words.cend())
        return std::nullopt;
    return *it;
}

namespace {

// Takes a list that may mix plain texts and objects, and keeps their order. Elements of other
// types, and objects without a usable text, are skipped, so there can be fewer steps than
// elements. A value that is no list gives no steps.
QStringList findingSteps(const JSONValue &value)
{
    QStringList steps;
    if (!value.isArray())
        return steps;
    for (const JSONValue &element : value.elements()) {
        if (element.isString()) {
            steps.append(element.string().value_or(QString()));
            continue;
        }
        if (!element.isObject())
            continue;
        // The first key that holds text wins, and the break limits an object to one step: one with
        // "action" and "text" gives only the "action".
        for (const char16_t *key : { u"description", u"action", u"text" }) {
            if (std::optional<QString> text = lenient<QString>(element[QStringView(key)])) {
                steps.append(*text);
                break;
            }
        }
    }
    return steps;
}

// The artifact a finding names only by its thumbnail address: ".../<id>/thumb".
RunArtifact findingThumbArtifact(const QString &thumbUrl, const QString &findingId)
{
    // The id is the last piece but one: "/x/a7/thumb" splits into "x", "a7" and "thumb", which
    // gives "a7". Skipping empty parts keeps a trailing or doubled slash from shifting the
    // position. With fewer than two pieces the whole text serves as the id.
    const QStringList pieces = thumbUrl.split(u'/', Qt::SkipEmptyParts);
    const QString id = pieces.size() >= 2 ? pieces.at(pieces.size() - 2) : thumbUrl;
    RunArtifact artifact;
    artifact.artifactId = id;
    artifact.subjectKind = u"beta_finding"_s;
    artifact.subjectId = findingId;
    artifact.kind = u"screenshot"_s;
    artifact.state = u"thumb"_s;
    artifact.thumbUrl = thumbUrl;
    artifact.fullUrl = u"/api/runner/artifacts/"_s + id + u"/full"_s;
    return artifact;
}

} // namespace

RunnerFinding RunnerFinding::decode(JSONDecoder &decoder)
{
    RunnerFinding finding;
    // The id is the one strict field. Those below fall back to a default or stay absent, so a bad
    // value in one of them doesn't lose the finding.
    finding.id = decoder.required<QString>(u"id");
    if (decoder.failed())
        return finding;
    const JSONValue object = decoder.value();
    finding.runId = lenient<QString>(object[u"runId"]);
    finding.projectId = lenient<QString>(object[u"projectId"]);
    finding.projectName = lenient<QString>(object[u"projectName"]);
    // An unknown severity becomes Info, while an absent one leaves the record's own default
    // untouched. Lower-casing first lets differently cased words match.
    if (const std::optional<QString> severity = lenient<QString>(object[u"severity"]))
        finding.severity = fromWireText<FindingSeverity>(severity->toLower()).value_or(FindingSeverity::Info);
    finding.category = lenient<QString>(object[u"category"]);
    finding.title = lenient<QString>(object[u"title"]).value_or(finding.title);
    finding.description = nilIfBlank(lenient<QString>(object[u"description"]));
    finding.url = nilIfBlank(lenient<QString>(object[u"url"]));
    finding.reproductionSteps = findingSteps(object[u"reproductionSteps"]);
    finding.pageContext = nilIfBlank(lenient<QString>(object[u"pageContext"]));
    finding.aiReasoning = nilIfBlank(lenient<QString>(object[u"aiReasoning"]));
    finding.discoveredAt = flexDate(object[u"discoveredAt"]);
    // The fallbacks differ on purpose of meaning: recurrence and version start at 1 and upvotes at
    // 0, while the comment count further down stays absent, so that later merging can tell an
    // unknown count from zero.
    finding.recurrenceCount = flexWholeNumber(object[u"recurrenceCount"]).value_or(1);
    finding.isRegression = flexBool(object[u"isRegression"]).value_or(false);
    finding.confirmed = flexBool(object[u"confirmed"]).value_or(false);
    finding.assigneeId = nilIfBlank(lenient<QString>(object[u"assigneeId"]));
    finding.workflowStatusRaw
        = lenient<QString>(object[u"workflowStatus"]).value_or(finding.workflowStatusRaw);
    finding.prLink = nilIfBlank(lenient<QString>(object[u"prLink"]));
    finding.upvotes = flexWholeNumber(object[u"upvotes"]).value_or(0);
    finding.labels = lenient<QStringList>(object[u"labels"]).value_or(QStringList());
    // A resolution time out of range is absent here, as every other unreadable date.
    finding.resolvedAt = flexDate(object[u"resolvedAt"]);
    finding.slaBreached = flexBool(object[u"slaBreached"]).value_or(false);
    finding.version = flexWholeNumber(object[u"version"]).value_or(1);
    finding.artifacts = lossyArray<RunArtifact>(object[u"artifacts"]);
    // Placed in front because screenshot() returns the first image it meets, so this one is
    // preferred to images from the list.
    if (std::optional<RunArtifact> screenshot = lenient<RunArtifact>(object[u"screenshot"]))
        finding.artifacts.prepend(std::move(*screenshot));
    // This has to follow both reads above: the artifact made from the thumbnail address is a last
    // resort, used only when neither gave one.
    if (finding.artifacts.isEmpty()) {
        if (const std::optional<QString> thumbUrl = lenient<QString>(object[u"thumbUrl"]))
            finding.artifacts.append(findingThumbArtifact(*thumbUrl, finding.id));
    }
    finding.commentCount = flexWholeNumber(object[u"commentCount"]);
    return finding;
}

FindingWorkflowStatus RunnerFinding::workflowStatus() const
{
    // An unknown word reads as Open, so isDone() doesn't count such a finding as finished, and the
    // raw text stays available.
    return findingWorkflowStatus(workflowStatusRaw).value_or(FindingWorkflowStatus::Open);
}

std::optional<RunArtifact> RunnerFinding::screenshot() const
{
    for (const RunArtifact &artifact : artifacts) {
        if (artifact.isImage())
            return artifact;
    }
    return std::nullopt;
}

std::optional<QString> RunnerFinding::categoryLabel() const
{
    if (!category)
        return std::nullopt;
    // replace() changes the string in place, hence the copy. "BROKEN_link" becomes "Broken Link";
    // a doubled underscore yields an empty word, which the loop leaves alone and join keeps as an
    // extra space.
    QStringList words = QString(*category).replace(u'_', u' ').split(u' ');
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(u' ');
}

// Fills gaps in this record from another one, with its own values taking precedence. The ids
// aren't compared, so the caller must pass the same finding. A comment count of 0 is a present
// value and is kept.
RunnerFinding RunnerFinding::carryingListFields(const RunnerFinding &other) const
{
    RunnerFinding result = *this;
    if (!result.projectName)
        result.projectName = other.projectName;
    if (result.artifacts.isEmpty())
        result.artifacts = other.artifacts;
    if (!result.commentCount)
        result.commentCount = other.commentCount;
    return result;
}

RunnerFindingDetail RunnerFindingDetail::decode(JSONDecoder &decoder)
{
    const JSONValue object = decoder.value();
    RunnerFindingDetail detail;
    // Both lists are read before the required finding, so they are in the returned record even
    // when the finding fails to decode.
    detail.comments = lossyArray<FindingComment>(object[u"comments"]);
    detail.artifacts = lossyArray<RunArtifact>(object[u"artifacts"]);
    detail.finding = decoder.required<RunnerFinding>(u"finding");
    if (decoder.failed())
        return detail;
    if (!detail.finding.projectName) {
        if (const std::optional<AgentJSON> project = lenient<AgentJSON>(object[u"project"])) {
            const std::optional<AgentJSON> name = (*project)[u"name"];
            if (name && name->string())
                detail.finding.projectName = name->string();
        }
    }
    // A count that came with the finding wins. Without one, three decoded comments give 3.
    if (!detail.finding.commentCount)
        detail.finding.commentCount = detail.comments.size();
    // The list is copied, not moved, so the detail's own artifacts stay in place.
    if (detail.finding.artifacts.isEmpty())
        detail.finding.artifacts = detail.artifacts;
    return detail;
}

FindingTriagePatch::FindingTriagePatch(std::optional<bool> confirmed, std::optional<QString> assigneeId,
    bool clearAssignee, std::optional<FindingWorkflowStatus> status, std::optional<QString> prLink,
    bool clearPRLink, std::optional<qint64> upvotes, std::optional<QStringList> labels,
    std::optional<qint64> expectedVersion, const QDateTime &now)
    : confirmed(confirmed)
    , assigneeId(std::move(assigneeId))
    , clearAssignee(clearAssignee)
    , prLink(std::move(prLink))
    , clearPRLink(clearPRLink)
    , upvotes(upvotes)
    , labels(std::move(labels))
    , expectedVersion(expectedVersion)
{
    // A patch without a status must leave the resolution time alone, so neither the time nor its
    // clear flag is set. With a status exactly one of them is: Resolved stamps `now`, while going
    // back to Open clears the old time.
    if (!status)
        return;
    workflowStatus = wireText(*status);
    if (isDone(*status))
        resolvedAt = now;
    else
        clearResolvedAt = true;
}

JSONValue FindingTriagePatch::encode() const
{
    QList<JSONValue::Member> members;
    if (confirmed)
        members.append({ u"confirmed"_s, JSONValue(*confirmed) });
    // A clear flag wins over a value. An untouched field is left out, a cleared one is written as
    // null and a changed one as its value, so removing the assignee sends {"assigneeId": null}.
    if (clearAssignee)
        members.append({ u"assigneeId"_s, JSONValue() });
    else if (assigneeId)
        members.append({ u"assigneeId"_s, JSONValue(*assigneeId) });
    if (workflowStatus)
        members.append({ u"workflowStatus"_s, JSONValue(*workflowStatus) });
    if (clearPRLink)
        members.append({ u"prLink"_s, JSONValue() });
    else if (prLink)
        members.append({ u"prLink"_s, JSONValue(*prLink) });
    if (upvotes)
        members.append({ u"upvotes"_s, JSONValue(*upvotes) });
    if (labels)
        members.append({ u"labels"_s, JSONValue::strings(*labels) });
    // The time travels as milliseconds since the epoch, which Qt defines only for a valid date and
    // time; an invalid one is left out.
    if (clearResolvedAt)
        members.append({ u"resolvedAt"_s, JSONValue() });
    else if (resolvedAt && resolvedAt->isValid())
        members.append({ u"resolvedAt"_s, JSONValue(resolvedAt->toMSecsSinceEpoch()) });
    if (expectedVersion)
        members.append({ u"expectedVersion"_s, JSONValue(*expectedVersion) });
    return JSONValue::object(std::move(members));
}

// Works on a copy, so the caller still has the finding as it was if sending fails. The clear flags
// win here just as in encode. The expected version isn't applied: the copy keeps the version it
// had.
RunnerFinding FindingTriagePatch::appliedTo(const RunnerFinding &finding) const
{
    RunnerFinding result = finding;
    if (confirmed)
        result.confirmed = *confirmed;
    if (clearAssignee)
        result.assigneeId.reset();
    else if (assigneeId)
        result.assigneeId = assigneeId;
    if (workflowStatus)
        result.workflowStatusRaw = *workflowStatus;
    if (clearPRLink)
        result.prLink.reset();
    else if (prLink)
        result.prLink = prLink;
    if (upvotes)
        result.upvotes = *upvotes;
    if (labels)
        result.labels = *labels;
    if (clearResolvedAt)
        result.resolvedAt.reset();
    else if (resolvedAt)
        result.resolvedAt = resolvedAt;
    return result;
}

} // namespace Pelorin::Relay
