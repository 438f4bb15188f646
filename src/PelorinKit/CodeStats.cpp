/*
 * Folds code activity series into chart buckets, checks the addresses in repository rows, and
 * builds sample statistics. The chart helpers pass the same `days` to DayKeys, so dates, bucket
 * name and values all switch between daily and weekly together. The sample is computed from the
 * day keys outwards: commits per repository and day come first, and the line counts, totals and
 * rows derive from them.
 */
#include "PelorinKit/CodeStats.h"

#include "PelorinKit/DayKeys.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Pelorin {

// Writes `out` only on success, so a failed decode leaves the caller's value as it was.
bool Wire::Address::decode(JSONDecoder &decoder, QUrl &out) const
{
    QString text;
    if (!decoder.readValue(text))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    // A relative URL can be valid to QUrl, so it needs its own test: "github.com/acme" has no
    // scheme and is refused.
    if (!url.isValid() || url.isRelative()) {
        decoder.fail(DecodingError::Kind::DataCorrupted, u"Invalid URL string."_s);
        return false;
    }
    out = url;
    return true;
}

bool CodeStats::isWeekly() const
{
    return DayKeys::isWeekly(days);
}

QString CodeStats::bucketName() const
{
    return DayKeys::bucketName(days);
}

QList<QDateTime> CodeStats::chartDates() const
{
    return DayKeys::chartDates(days);
}

QList<AppDailySeries> CodeStats::chartCommitsByRepo() const
{
    QList<AppDailySeries> result;
    result.reserve(series.commitsByRepo.size());
    // Only the values are folded; id, name and colour carry over, so a series keeps its identity
    // in both daily and weekly charts.
    for (const CodeRepoSeries &repo : series.commitsByRepo)
        result.append(
            AppDailySeries { repo.repoId, repo.name, repo.color, DayKeys::fold(days, repo.values) });
    return result;
}

QList<double> CodeStats::chartAdditions() const
{
    return DayKeys::fold(days, series.additions);
}

QList<double> CodeStats::chartDeletions() const
{
    return DayKeys::fold(days, series.deletions);
}

namespace {

struct SampleRepo
{
    const char *name;
    const char *color;
    double rate;
};

constexpr SampleRepo sampleRepos[] {
    { "storefront", "#3987e5", 6.0 },
    { "api-server", "#d95926", 2.5 },
    { "mobile-app", "#199e70", 1.8 },
    { "infra", "#c98500", 1.2 },
};

const QString sampleOrganisation = u"acme-labs"_s;

bool isWeekend(QDate date)
{
    return date.dayOfWeek() >= 6; // Saturday, Sunday
}

} // namespace

// Uses no random numbers: the same range, `now` and time zone give the same figures.
CodeStats CodeStats::preview(InsightRange range, const QDateTime &now)
{
    const int n = Pelorin::days(range);
    const QDate today = now.toLocalTime().date();
    CodeStats stats;
    stats.range = range;
    // Oldest day first and today last: with n = 7 the offsets run from -6 to 0.
    for (int offset = 1 - n; offset <= 0; ++offset)
        stats.days.append(DayKeys::key(today.addDays(offset)));

    QList<double> dailyCommits(n, 0.0);
    for (int m = 0; m < 4; ++m) {
        const SampleRepo &sample = sampleRepos[m];
        CodeRepoSeries repo { Outside(QString::number(m + 1)), Outside(QString::fromLatin1(sample.name)),
            QString::fromLatin1(sample.color), {} };
        for (int d = 0; d < n; ++d) {
            // The same day as key d, since 1 - n + d is the offset used above; weekends get about
            // a third of the activity.
            const double factor = isWeekend(today.addDays(1 - n + d)) ? 0.35 : 1.0;
            // A sine wave shifted per repository varies the days. For m = 0 and d = 0 the sine is
            // 0, so a weekday gives 6 commits and a weekend day round(2.1) = 2.
            const double value = std::max(
                0.0, std::round((1 + 0.6 * std::sin((7.0 * d + 13.0 * m) / 5.0)) * factor * sample.rate));
            repo.values.append(value);
            dailyCommits[d] += value;
        }
        stats.series.commitsByRepo.append(repo);
    }
    // Fixed lines per commit, the same factors as in the repository rows below, so the rows add up
    // to the totals.
    for (double commits : dailyCommits) {
        stats.series.additions.append(commits * 140);
        stats.series.deletions.append(commits * 55);
    }

    CodeTotals &totals = stats.totals;
    for (qsizetype d = 0; d < dailyCommits.size(); ++d) {
        totals.commits += dailyCommits.at(d);
        totals.additions += stats.series.additions.at(d);
        totals.deletions += stats.series.deletions.at(d);
        // A day counts once, however many repositories had commits on it.
        if (dailyCommits.at(d) > 0)
            totals.activeDays += 1;
    }
    totals.prevCommits = std::round(0.85 * totals.commits);
    totals.botCommits = std::round(0.2 * totals.commits);
    totals.prevAdditions = std::round(0.9 * totals.additions);
    totals.prevDeletions = std::round(1.1 * totals.deletions);
    totals.activeRepos = 4;
    totals.prevActiveRepos = 3;
    totals.contributors = 2;
    totals.prevContributors = 2;

    for (int m = 0; m < 4; ++m) {
        const CodeRepoSeries &series = stats.series.commitsByRepo.at(m);
        CodeRepo repo;
        // The row shares id and colour with its chart series, which lets the two be matched.
        repo.id = series.repoId;
        repo.color = series.color;
        repo.fullName = Outside(sampleOrganisation + u'/' + series.name.wire());
        repo.htmlUrl = QUrl(u"https://github.com/"_s + repo.fullName.wire()); // not shown: a link opened
        repo.isPrivate = m > 0;
        for (double value : series.values)
            repo.commits += value;
        repo.additions = repo.commits * 140;
        repo.deletions = repo.commits * 55;
        // Steps of 90 minutes: the first repository's last commit is 1.5 hours before `now`, the
        // fourth's 6 hours.
        repo.lastCommitAt = now.addSecs(-qint64(m + 1) * 5400);
        stats.repos.append(repo);
    }
    stats.connected = true;
    stats.installations.append(
        CodeInstallation { Outside(u"1"_s), Outside(sampleOrganisation), Outside(u"Organization"_s), false });
    return stats;
}

} // namespace Pelorin
