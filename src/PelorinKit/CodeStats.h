#pragma once
// Commit activity of the GitHub repositories the account's GitHub App installation can see, over one
// InsightRange: totals beside the previous period, per-day series parallel to `days`, the repository
// rows, and the chart helpers that fold long ranges into seven-day buckets (DayKeys).
#include "PelorinKit/CloudDecoder.h"
#include "PelorinKit/Insights.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace Pelorin {

namespace Wire {
// An absolute address written as text; text that is no valid URL fails the decoding.
struct Address
{
    bool decode(JSONDecoder &decoder, QUrl &out) const;
    JSONValue encode(const QUrl &url) const { return JSONValue(url.toString(QUrl::FullyEncoded)); }
};
} // namespace Wire

struct CodeInstallation
{
    Outside id;
    Outside account;
    Outside type;
    bool suspended = false;

    PELORIN_JSON_RECORD(CodeInstallation)
    static constexpr FieldTable fields {
        field("id", &CodeInstallation::id),
        field("account", &CodeInstallation::account),
        field("type", &CodeInstallation::type),
        field("suspended", &CodeInstallation::suspended),
    };
};

struct CodeTotals
{
    double commits = 0;
    double prevCommits = 0;
    double botCommits = 0;
    double additions = 0;
    double prevAdditions = 0;
    double deletions = 0;
    double prevDeletions = 0;
    double activeRepos = 0;
    double prevActiveRepos = 0;
    double contributors = 0;
    double prevContributors = 0;
    double activeDays = 0;

    // Negative when more lines were removed than added.
    double netLines() const { return additions - deletions; }

    PELORIN_JSON_RECORD(CodeTotals)
    static constexpr FieldTable fields {
        field("commits", &CodeTotals::commits),
        field("prevCommits", &CodeTotals::prevCommits),
        field("botCommits", &CodeTotals::botCommits),
        field("additions", &CodeTotals::additions),
        field("prevAdditions", &CodeTotals::prevAdditions),
        field("deletions", &CodeTotals::deletions),
        field("prevDeletions", &CodeTotals::prevDeletions),
        field("activeRepos", &CodeTotals::activeRepos),
        field("prevActiveRepos", &CodeTotals::prevActiveRepos),
        field("contributors", &CodeTotals::contributors),
        field("prevContributors", &CodeTotals::prevContributors),
        field("activeDays", &CodeTotals::activeDays),
    };
};

struct CodeRepoSeries
{
    Outside repoId; // identity
    Outside name;
    QString color; // "#rrggbb"
    QList<double> values; // commits per day key

    PELORIN_JSON_RECORD(CodeRepoSeries)
    static constexpr FieldTable fields {
        field("repoId", &CodeRepoSeries::repoId),
        field("name", &CodeRepoSeries::name),
        field("color", &CodeRepoSeries::color),
        field("values", &CodeRepoSeries::values),
    };
};

struct CodeSeries
{
    QList<CodeRepoSeries> commitsByRepo;
    QList<double> additions;
    QList<double> deletions;

    PELORIN_JSON_RECORD(CodeSeries)
    static constexpr FieldTable fields {
        field("commitsByRepo", &CodeSeries::commitsByRepo),
        field("additions", &CodeSeries::additions),
        field("deletions", &CodeSeries::deletions),
    };
};

struct CodeRepo
{
    Outside id; // identity
    Outside fullName; // "owner/name"
    QUrl htmlUrl;
    bool isPrivate = false; // "private"
    std::optional<Outside> appId;
    std::optional<Outside> appName;
    QString color;
    double commits = 0;
    double additions = 0;
    double deletions = 0;
    std::optional<QDateTime> lastCommitAt;
    bool backfilling = false;
    std::optional<Outside> syncError;

    PELORIN_JSON_RECORD(CodeRepo)
    static constexpr FieldTable fields {
        field("id", &CodeRepo::id),
        field("fullName", &CodeRepo::fullName),
        field("htmlUrl", &CodeRepo::htmlUrl, Wire::Address {}),
        field("private", &CodeRepo::isPrivate),
        field("appId", &CodeRepo::appId),
        field("appName", &CodeRepo::appName),
        field("color", &CodeRepo::color),
        field("commits", &CodeRepo::commits),
        field("additions", &CodeRepo::additions),
        field("deletions", &CodeRepo::deletions),
        field("lastCommitAt", &CodeRepo::lastCommitAt),
        field("backfilling", &CodeRepo::backfilling),
        field("syncError", &CodeRepo::syncError),
    };
};

struct CodeStats
{
    InsightRange range = InsightRange::Month;
    QList<Outside> days;
    bool connected = false;
    QList<CodeInstallation> installations;
    CodeTotals totals;
    CodeSeries series;
    QList<CodeRepo> repos;

    bool isWeekly() const;
    // "week" or "day".
    QString bucketName() const;
    // The first day of each chart bucket; keys that are not dates are left out.
    QList<QDateTime> chartDates() const;
    // One chart series per repository, in order, with the repository id as appId.
    QList<AppDailySeries> chartCommitsByRepo() const;
    QList<double> chartAdditions() const;
    QList<double> chartDeletions() const;

    // Sample statistics for previews: `range`'s days ending with the local day of `now`.
    static CodeStats preview(InsightRange range, const QDateTime &now);

    PELORIN_JSON_RECORD(CodeStats)
    static constexpr FieldTable fields {
        field("range", &CodeStats::range),
        field("days", &CodeStats::days),
        field("connected", &CodeStats::connected),
        field("installations", &CodeStats::installations),
        field("totals", &CodeStats::totals),
        field("series", &CodeStats::series),
        field("repos", &CodeStats::repos),
    };
};

} // namespace Pelorin
