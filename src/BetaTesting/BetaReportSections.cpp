/*
 * Turns a run, its findings and the decoded section records into the tiles, rows and chart series
 * that a report shows. The functions fetch nothing and change none of their inputs; the current
 * time is passed in where a duration or a missing date needs it. The records keep an absent field
 * absent, so it is here that each one gets its dash, zero, default word or empty optional. Page
 * rows go through PageLookup, which indexes coverage and findings by page URL once and then
 * answers for one page at a time.
 */
#include "BetaTesting/BetaReportSections.h"

#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"
#include "TestingKit/TestingRules.h"

#include <QHash>
#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>

namespace Pelorin::BetaReport {

// The Findings headline is the run's own count, while confirmed and false are tallied from the
// list passed in. With a cut list the two cover different sets, so the detail then names the
// list's length: 3000 over "12 confirmed · 4 false in the first 1,000".
QList<Tile> summaryTiles(const BetaRun &run, const QList<BetaFinding> &findings,
    const std::optional<ReliabilityRecord> &reliability, const QDateTime &now, bool cut)
{
    qint64 confirmed = 0;
    qint64 falsePositives = 0;
    for (const BetaFinding &f : findings) {
        confirmed += f.confirmed == 1;
        falsePositives += f.confirmed == -1;
    }
    // An unread section and a read one without a grade or score take the same path: a dash for the
    // grade and no score line.
    const ReliabilityRecord read = reliability.value_or(ReliabilityRecord());
    const ShownText grade
        = read.grade ? read.grade->shown(OutsideText::shownLimit, 1) : ShownText::ours(QStringLiteral("—"));
    std::optional<ShownText> score;
    if (read.score)
        score = ShownText::ours(QStringLiteral("Score %1 · last 20 runs").arg(*read.score));
    // Counts, our dates and durations, and labels of our own.
    return {
        { ShownText::ours(QStringLiteral("Reliability")), grade, score,
            QStringLiteral("gauge.with.dots.needle.67percent"),
            TestingGrade::color(read.grade ? read.grade->wire() : grade.text()) },
        { ShownText::ours(QStringLiteral("Findings")),
            ShownText::ours(run.findingsCount ? QString::number(*run.findingsCount) : QStringLiteral("—")),
            ShownText::ours(QStringLiteral("%1 confirmed · %2 false%3")
                                .arg(QString::number(confirmed), QString::number(falsePositives),
                                    cut ? QStringLiteral(" in the first %1")
                                              .arg(QLocale().toString(qint64(findings.size())))
                                        : QString())),
            QStringLiteral("ladybug"), NamedColor::Orange },
        { ShownText::ours(QStringLiteral("Critical")),
            ShownText::ours(BetaTesting::countText(run.criticalCount)), std::nullopt,
            QStringLiteral("exclamationmark.octagon.fill"), NamedColor::Red },
        { ShownText::ours(QStringLiteral("High")), ShownText::ours(BetaTesting::countText(run.highCount)),
            std::nullopt, QStringLiteral("exclamationmark.triangle.fill"), NamedColor::Orange },
        { ShownText::ours(QStringLiteral("Pages")), ShownText::ours(QString::number(run.pagesVisited)),
            ShownText::ours(counted(run.interactionsTested, u"interaction", u"interactions")),
            QStringLiteral("doc.on.doc"), NamedColor::Accent },
        { ShownText::ours(QStringLiteral("Duration")),
            ShownText::ours(Fmt::duration(run.effectiveDurationMs(now))), std::nullopt,
            QStringLiteral("timer"), NamedColor::Accent },
    };
}

// Three outcomes: no record or no counts returns the summary with its initial kind, a first run is
// marked as such, and only a decoded "diff" yields Counts. A caller must check the kind before
// showing the numbers.
DiffSummary diffSummary(const std::optional<DiffRecord> &diff)
{
    DiffSummary summary;
    if (!diff)
        return summary;
    // Copied before the kind is settled, so the id is kept even when the counts are not there.
    summary.previousRunId = diff->previousRunId;
    // Only false: a missing one is no first run.
    if (diff->hasPrevious == false) {
        summary.kind = DiffSummary::Kind::FirstRun;
        return summary;
    }
    if (!diff->diff)
        return summary; // not read: no counts to show
    summary.kind = DiffSummary::Kind::Counts;
    summary.added = diff->diff->newFindings.size();
    summary.resolved = diff->diff->resolvedFindings.size();
    summary.recurring = diff->diff->recurringFindings.size();
    summary.regressions = diff->diff->regressions.size();
    return summary;
}

// Needs at least two runs, since one point makes no trend. Labels and every series get one entry
// per point, so index i means the same run in all of them. A missing date is labelled with now,
// and a missing count is plotted as 0.
std::optional<Trend> trend(const QList<TrendPoint> &points, const QLocale &locale, const QDateTime &now)
{
    if (points.size() < 2)
        return std::nullopt;
    Trend chart;
    // Sized before the loop because the series are appended to by index.
    chart.counts.resize(trendSeverities.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const TrendPoint &point = points[i];
        const QDateTime date = point.date.value_or(now);
        // The position keeps two runs of one day apart.
        chart.labels.append(
            QString::number(i + 1) + u". " + locale.toString(date.toLocalTime(), QStringLiteral("MMM d")));
        // The order here must match trendSeverities, which picks the series by the same index;
        // reordering one alone would plot counts under the wrong severity.
        const std::array counts { point.critical, point.high, point.medium, point.low };
        for (qsizetype s = 0; s < trendSeverities.size(); ++s)
            chart.counts[s].append(double(counts[std::size_t(s)].value_or(0)));
    }
    return chart;
}

// Labels A, B, B, C first give rows A 1, B 2, C 1 and, once sorted, B 2, A 1, C 1: ties keep the
// order in which the categories were first met.
QList<CategoryRow> categoryRows(const QList<BetaFinding> &findings)
{
    QList<CategoryRow> rows;
    QHash<QString, qsizetype> rowOfLabel;
    for (const BetaFinding &f : findings) {
        const QString label = f.categoryLabel();
        const auto found = rowOfLabel.constFind(label);
        if (found != rowOfLabel.cend()) {
            ++rows[*found].count;
            continue;
        }
        // The size before the append is the index of the row about to be added. An index stays
        // right when the list reallocates, but not after the sort, so the hash is used only in
        // this loop.
        rowOfLabel.insert(label, rows.size());
        rows.append({ label, 1 });
    }
    std::stable_sort(rows.begin(), rows.end(),
        [](const CategoryRow &a, const CategoryRow &b) { return a.count > b.count; });
    return rows;
}

// Drops scheme, host, query and fragment and keeps percent-encoding as it is. Text that strict
// parsing rejects comes back whole, so the row still shows something.
QString pagePath(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() ? parsed.path(QUrl::FullyEncoded) : url;
}

// Strict parsing, a host and a web scheme are all required, so relative paths and file or script
// URLs give nothing to open.
std::optional<QUrl> openableUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return parsed;
}

// Keys are compared as exact text: the same page with and without a trailing slash counts as two.
PageLookup::PageLookup(const QList<CoverageRecord> &coverage, const QList<BetaFinding> &findings)
{
    m_coverage.reserve(coverage.size());
    for (const CoverageRecord &record : coverage) {
        const QString key = record.pageUrl.value_or(QString());
        if (!m_coverage.contains(key)) // the first record of a page stays
            m_coverage.insert(key, record);
    }
    for (const BetaFinding &f : findings)
        ++m_findings[f.url.wire()];
}

PageRow PageLookup::row(const PageRecord &page) const
{
    PageRow row;
    row.url = page.url.value_or(Outside());
    row.title = page.pageTitle.value_or(row.url);
    row.path = Outside(pagePath(row.url.wire()));
    row.actions = page.interactionCount.value_or(0);
    row.findings = m_findings.value(row.url.wire());
    const auto found = m_coverage.constFind(row.url.wire());
    if (found != m_coverage.cend()) {
        // Scores arrive as a fraction or a percentage and leave as a fraction: 85 becomes 0.85,
        // while 0.85 and 1 stay. A score that isn't finite is treated like a missing one.
        const std::optional<double> score = found->score;
        if (score && std::isfinite(*score))
            row.coverage = *score > 1 ? *score / 100 : *score;
    }
    return row;
}

QList<PageRow> pageRows(
    const QList<PageRecord> &pages, const QList<CoverageRecord> &coverage, const QList<BetaFinding> &findings)
{
    // Built once for the whole list, so each row costs hash lookups instead of a scan of all
    // findings.
    const PageLookup lookup(coverage, findings);
    QList<PageRow> rows;
    rows.reserve(pages.size());
    for (const PageRecord &record : pages)
        rows.append(lookup.row(record));
    return rows;
}

QList<StabilityRow> stabilityRows(const QList<StabilityRecord> &stability)
{
    QList<StabilityRow> rows;
    // QList::first requires a length within the list, hence the min for lists shorter than the
    // limit.
    for (const StabilityRecord &record : stability.first(std::min(stability.size(), stabilityRowLimit))) {
        rows.append(
            { record.isStable.value_or(false), Outside(pagePath(record.url.value_or(Outside()).wire())),
                record.findingsTotal.value_or(0), record.totalVisits.value_or(0) });
    }
    return rows;
}

QList<ApiFindingRow> apiFindingRows(const QList<ApiFindingRecord> &apiFindings)
{
    QList<ApiFindingRow> rows;
    rows.reserve(apiFindings.size());
    for (const ApiFindingRecord &record : apiFindings) {
        // A probe type such as "rate_limit" is shown as "rate limit"; a missing severity counts as
        // "info".
        rows.append(
            { record.severity.value_or(Outside(QStringLiteral("info"))), record.title.value_or(Outside()),
                Outside(QString(record.probeType.value_or(Outside()).wire()).replace(u'_', u' ')),
                record.description.value_or(Outside()) });
    }
    return rows;
}

QList<EndpointRow> endpointRows(const QList<EndpointRecord> &endpoints)
{
    QList<EndpointRow> rows;
    for (const EndpointRecord &record : endpoints.first(std::min(endpoints.size(), endpointRowLimit))) {
        // The status stays optional, so a missing one isn't turned into a number; a missing
        // authRequired reads as false.
        rows.append(
            { record.method.value_or(Outside(QStringLiteral("GET"))), record.urlPattern.value_or(Outside()),
                record.authRequired.value_or(false), record.responseStatus });
    }
    return rows;
}

// Uses the same codes as the tally in summaryTiles; any value other than 1 and -1 reads as
// unreviewed.
QString reviewLabel(qint64 confirmed)
{
    if (confirmed == -1)
        return QStringLiteral("False positive");
    return confirmed == 1 ? QStringLiteral("Confirmed") : QStringLiteral("Unreviewed");
}

} // namespace Pelorin::BetaReport
