#pragma once
// What the runner reports about beta testing: webapps, runs, findings, named tests and comments.
// Each is decoded strictly (JSONDecoder): a value that is not an object, or a member of the wrong
// type, fails the record and so its whole reply; a member the runner may leave out takes the
// default below. A record without "id" gets an id of ours for its row, which no request names
// (RowId); a run needs its status. A named test's empty id marks one the runner has not stored yet
// (BetaTestRecord.h). Plain values; any thread.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/JSONValue.h"
#include "Shared/NamedColor.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

enum class BetaAuthType { Password, Sso, ApiKey, TestMode, Descope, StorageState };

namespace BetaAuthTypes {
const QList<BetaAuthType> &all(); // in picker order
QString rawValue(BetaAuthType type); // "password", "sso", "api_key", …
std::optional<BetaAuthType> fromRawValue(const QString &raw); // exact match
QString label(BetaAuthType type); // "Username & password", …
} // namespace BetaAuthTypes

namespace BetaTesting {
// The date every undated record sorts by: before any real date.
QDateTime distantPast();
QString newId();
// A count as shown: "—" for one the runner left out, never 0.
QString countText(std::optional<qint64> count);
// A list of outside texts as sent, for an editor or a request; and the texts an editor gave back.
QStringList wireTexts(const QList<Outside> &texts);
QList<Outside> outsideTexts(const QStringList &texts);
// "Showing the first 1,000 of 3,000 findings" when a findings load that asked for at most `limit`
// got that many and the run counts `total` ("of" only when it counts more: a count below the limit
// is stale); empty when nothing was cut.
QString findingsCutText(qsizetype loaded, qsizetype limit, qint64 total);
// The first 8 characters of a run id for a suggested file name; an id from a link may hold "/",
// which becomes "-" so the name picks no folder.
QString fileNamePart(const QString &runId);
// A score's whole-number part, its fraction cut off (87.6 shows 87); nothing when there is none to show.
std::optional<qint64> wholeScore(std::optional<double> score);
} // namespace BetaTesting

struct BetaProject
{
    RowId id;
    Outside name = Outside(QStringLiteral("Untitled"));
    Outside url;
    std::optional<Outside> description;
    std::optional<Outside> objective;
    std::optional<Outside> authType;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> lastTestedAt;
    qint64 totalRuns = 0;
    std::optional<double> reliabilityScore;
    bool scheduleEnabled = false;
    std::optional<Outside> scheduleCron;
    bool notifyOnCritical = true;
    bool hasSlackWebhook = false; // only whether the runner holds one, never the secret
    std::optional<Outside> githubRepo;
    bool hasGithubToken = false;
    bool hasCredentials = false;
    bool hasWebhookSecret = false;
    QList<Outside> includePatterns;
    QList<Outside> excludePatterns;
    QList<Outside> testScenarios;
    QMap<QString, Outside> envVars;
    std::optional<Outside> githubProjectOwner;
    std::optional<qint64> githubProjectNumber;

    static BetaProject decode(JSONDecoder &decoder);
    QString authLabel() const;
    QDateTime lastTestedSortKey() const { return lastTestedAt.value_or(BetaTesting::distantPast()); }
    // The host of `url`; the whole text when it has none.
    Outside host() const;

    friend bool operator==(const BetaProject &, const BetaProject &) = default;
};

struct BetaRun
{
    RowId id;
    Outside projectId;
    Outside status = Outside(QStringLiteral("pending"));
    std::optional<Outside> phaseDetail;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<double> durationMs;
    std::optional<Outside> error;
    qint64 pagesVisited = 0;
    qint64 interactionsTested = 0;
    std::optional<qint64> findingsCount; // none when the runner left it out: unknown, never 0
    std::optional<qint64> criticalCount; // each none when the runner left it out
    std::optional<qint64> highCount;
    std::optional<qint64> mediumCount;
    std::optional<qint64> lowCount;
    std::optional<Outside> browserEngine;
    std::optional<Outside> branch;
    std::optional<Outside> testId;
    std::optional<Outside> parentRunId;
    std::optional<Outside> liveViewMode;

    static BetaRun decode(JSONDecoder &decoder);
    // Merges a progress payload; `now` fills a missing end once the status is finished.
    void applyProgress(const JSONValue &payload, const QDateTime &now);
    double effectiveDurationMs(const QDateTime &now) const;
    std::optional<QString> worstSeverity() const;
    QDateTime startedSortKey() const { return startedAt.value_or(BetaTesting::distantPast()); }

    friend bool operator==(const BetaRun &, const BetaRun &) = default;
};

// A finding's evidence entries: one that is no object takes every default.
struct BetaNetworkError
{
    static constexpr bool anyValue = true;
    static BetaNetworkError decode(JSONDecoder &decoder);
    Outside method { QStringLiteral("GET") };
    Outside url;
    qint64 status = 0;
    friend bool operator==(const BetaNetworkError &, const BetaNetworkError &) = default;
};

struct BetaAxeViolation
{
    static constexpr bool anyValue = true;
    static BetaAxeViolation decode(JSONDecoder &decoder);
    Outside id;
    Outside impact;
    Outside description;
    qint64 nodes = 0;
    friend bool operator==(const BetaAxeViolation &, const BetaAxeViolation &) = default;
};

struct BetaFinding
{
    RowId id;
    Outside severity = Outside(QStringLiteral("info"));
    Outside category = Outside(QStringLiteral("functional"));
    Outside title = Outside(QStringLiteral("Finding"));
    Outside description;
    Outside url;
    QList<Outside> reproductionSteps;
    std::optional<QString> screenshotPath; // fetched, never shown
    std::optional<QString> visualDiffPath;
    QList<Outside> consoleErrors;
    std::optional<QDateTime> discoveredAt;
    std::optional<Outside> aiReasoning;
    bool isRegression = false;
    qint64 recurrenceCount = 0;
    Outside workflowStatus = Outside(QStringLiteral("open"));
    std::optional<Outside> pageContext;
    std::optional<Outside> reproductionScript;
    Outside runId;
    Outside projectId;
    qint64 confirmed = 0; // 1 confirmed, -1 false positive, 0 not reviewed
    std::optional<Outside> assigneeId;
    std::optional<Outside> prLink;
    qint64 upvotes = 0;
    QList<Outside> labels;
    bool slaBreached = false;
    std::optional<QDateTime> resolvedAt;
    std::optional<qint64> githubIssueNumber;
    std::optional<Outside> elementContext;
    QList<BetaNetworkError> networkErrors;
    QList<BetaAxeViolation> axeViolations;

    static BetaFinding decode(JSONDecoder &decoder);
    int severityRank() const;
    QDateTime discoveredSortKey() const { return discoveredAt.value_or(BetaTesting::distantPast()); }
    qint64 upvoteSortKey() const { return upvotes; }
    QString categoryLabel() const; // "broken_link" → "Broken Link", "js_error" → "JS Error"
    QString path() const; // the encoded path of `url`; "/" when empty or unreadable
    qint64 ageDays(const QDateTime &now) const;

    // Equal when what a table row shows of the triage is equal; the other fields are ignored.
    friend bool operator==(const BetaFinding &a, const BetaFinding &b);
};

struct BetaComment
{
    RowId id;
    Outside userName = Outside(QStringLiteral("Someone"));
    Outside body;
    std::optional<QDateTime> createdAt;

    static BetaComment decode(JSONDecoder &decoder);
    friend bool operator==(const BetaComment &, const BetaComment &) = default;
};

namespace BetaWorkflow {
const QStringList &statuses(); // the order of the status menus
NamedColor color(const QString &status);
// "in-progress" → "In progress", "wont-fix" → "Won't fix", any other word title-cased.
QString label(const QString &status);
} // namespace BetaWorkflow

// The replies the pages read, each whole or not at all.
using BetaProjectsReply = ListUnder<"projects", BetaProject>;
using BetaRunsReply = ListUnder<"runs", BetaRun>;

// A run read for its id: it must name that id.
using BetaRunReply = RecordUnder<"run", BetaRun>;

using BetaFindingsReply = ListUnder<"findings", BetaFinding>;
using BetaCommentsReply = ListUnder<"comments", BetaComment>;
using BetaCommentReply = RecordUnder<"comment", BetaComment>;

size_t qHash(const BetaProject &project, size_t seed = 0);
size_t qHash(const BetaRun &run, size_t seed = 0);
size_t qHash(const BetaFinding &finding, size_t seed = 0); // the id alone
size_t qHash(const BetaComment &comment, size_t seed = 0);

} // namespace Pelorin
