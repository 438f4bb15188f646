#pragma once
// Findings that test runs on the user's computers found, as the relay lists and details them, with
// their comments, a partial triage change (applied locally at once, sent with the version it was
// made against) and the list filter.
#include "PelorinKit/Relay/HistoryRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pelorin::Relay {

enum class FindingSeverity { Critical, High, Medium, Low, Info };
enum class FindingWorkflowStatus { Open, InProgress, Resolved, WontFix, Duplicate };

} // namespace Pelorin::Relay

template<> struct Pelorin::WireEnum<Pelorin::Relay::FindingSeverity>
{
    using S = Pelorin::Relay::FindingSeverity;
    static constexpr std::array cases { std::pair { S::Critical, "critical" }, std::pair { S::High, "high" },
        std::pair { S::Medium, "medium" }, std::pair { S::Low, "low" }, std::pair { S::Info, "info" } };
};

template<> struct Pelorin::WireEnum<Pelorin::Relay::FindingWorkflowStatus>
{
    using S = Pelorin::Relay::FindingWorkflowStatus;
    static constexpr std::array cases { std::pair { S::Open, "open" },
        std::pair { S::InProgress, "in_progress" }, std::pair { S::Resolved, "resolved" },
        std::pair { S::WontFix, "wont_fix" }, std::pair { S::Duplicate, "duplicate" } };
};

namespace Pelorin::Relay {

// "Critical", "High", ...
QString label(FindingSeverity severity);
// 0 for critical to 4 for info: ascending rank puts the most severe first.
int rank(FindingSeverity severity);

QString label(FindingWorkflowStatus status);
QString systemImage(FindingWorkflowStatus status);
// Resolved, won't fix and duplicate.
bool isDone(FindingWorkflowStatus status);
// The text lower-cased as a whole, then matched against the accepted words; no trimming.
std::optional<FindingWorkflowStatus> findingWorkflowStatus(const QString &loose);

struct RunnerFinding
{
    QString id;
    std::optional<QString> runId;
    std::optional<QString> projectId;
    std::optional<QString> projectName;
    FindingSeverity severity = FindingSeverity::Info;
    std::optional<QString> category;
    QString title = QStringLiteral("Untitled finding");
    std::optional<QString> description;
    std::optional<QString> url;
    QStringList reproductionSteps;
    std::optional<QString> pageContext;
    std::optional<QString> aiReasoning;
    std::optional<QDateTime> discoveredAt;
    qint64 recurrenceCount = 1;
    bool isRegression = false;
    bool confirmed = false;
    std::optional<QString> assigneeId;
    QString workflowStatusRaw = QStringLiteral("open");
    std::optional<QString> prLink;
    qint64 upvotes = 0;
    QStringList labels;
    std::optional<QDateTime> resolvedAt;
    bool slaBreached = false;
    qint64 version = 1;
    QList<RunArtifact> artifacts;
    std::optional<qint64> commentCount;

    static RunnerFinding decode(JSONDecoder &decoder);
    PELORIN_RELAY_DECODE(RunnerFinding)

    // The raw status read loosely; open when it matches no known word.
    FindingWorkflowStatus workflowStatus() const;
    // The first image artifact.
    std::optional<RunArtifact> screenshot() const;
    // "page_error" → "Page Error".
    std::optional<QString> categoryLabel() const;
    // This finding with a missing projectName, an empty artifacts list and a missing commentCount
    // taken from `other`: a newer copy keeps what only the list row carried.
    RunnerFinding carryingListFields(const RunnerFinding &other) const;

    friend bool operator==(const RunnerFinding &, const RunnerFinding &) = default;
};

struct FindingComment
{
    QString id;
    std::optional<QString> findingId;
    std::optional<QString> userId;
    QString userName = QStringLiteral("Pelorin user");
    QString body;
    std::optional<QDateTime> createdAt;

    PELORIN_RELAY_RECORD(FindingComment)
    static constexpr FieldTable fields {
        field("id", &FindingComment::id),
        field("findingId", &FindingComment::findingId, Lenient {}),
        field("userId", &FindingComment::userId, Lenient {}),
        field("userName", &FindingComment::userName, NonBlank {}),
        field("body", &FindingComment::body, Lenient {}),
        field("createdAt", &FindingComment::createdAt, FlexDate {}),
    };
};

// The detail reply: the finding (with "project"'s name, the comment count and the artifacts filled
// in where it lacks them), its comments and artifacts.
struct RunnerFindingDetail
{
    RunnerFinding finding;
    QList<FindingComment> comments;
    QList<RunArtifact> artifacts;

    static RunnerFindingDetail decode(JSONDecoder &decoder);
    PELORIN_RELAY_DECODE(RunnerFindingDetail)

    friend bool operator==(const RunnerFindingDetail &, const RunnerFindingDetail &) = default;
};

// A partial change of a finding's triage fields. A clear flag writes null and wins over the value.
struct FindingTriagePatch
{
    std::optional<bool> confirmed;
    std::optional<QString> assigneeId;
    bool clearAssignee = false;
    std::optional<QString> workflowStatus;
    std::optional<QString> prLink;
    bool clearPRLink = false;
    std::optional<qint64> upvotes;
    std::optional<QStringList> labels;
    std::optional<QDateTime> resolvedAt;
    bool clearResolvedAt = false;
    std::optional<qint64> expectedVersion;

    FindingTriagePatch() = default;
    // A status of open or in progress clears the resolution time; a done status sets it to `now`.
    FindingTriagePatch(std::optional<bool> confirmed, std::optional<QString> assigneeId, bool clearAssignee,
        std::optional<FindingWorkflowStatus> status, std::optional<QString> prLink, bool clearPRLink,
        std::optional<qint64> upvotes, std::optional<QStringList> labels,
        std::optional<qint64> expectedVersion, const QDateTime &now = QDateTime::currentDateTimeUtc());

    // Only the keys set; the resolution time in whole milliseconds since 1970.
    JSONValue encode() const;
    // `finding` with this change applied; its version is kept.
    RunnerFinding appliedTo(const RunnerFinding &finding) const;

    friend bool operator==(const FindingTriagePatch &, const FindingTriagePatch &) = default;
};

struct FindingQuery
{
    std::optional<QString> projectId;
    std::optional<FindingSeverity> severity;
    std::optional<FindingWorkflowStatus> status;
    QString text;

    friend bool operator==(const FindingQuery &, const FindingQuery &) = default;
    friend size_t qHash(const FindingQuery &query, size_t seed = 0)
    {
        return ::qHash(query.text, ::qHash(query.projectId.value_or(QString()), seed))
            ^ ::qHash(int(query.severity ? int(*query.severity) : -1))
            ^ ::qHash(int(query.status ? int(*query.status) + 16 : -1));
    }
};

} // namespace Pelorin::Relay
