#include "BetaTesting/BetaReportSections.h"

#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"
#include "TestingKit/TestingRules.h"

#include <QHash>
#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace Pelorin::BetaReport {

namespace {

qint64 whole(const JSONValue &value)
{
    return value.intValue().value_or(0);
}

QString text(const JSONValue &record, const char *key, const QString &fallback = {})
{
    return record[key].string().value_or(fallback);
}

qint64 countOf(const JSONValue &list)
{
    return list.isArray() ? list.count() : 0;
}

} // namespace

QList<Tile> summaryTiles(const BetaRun &run, const QList<BetaFinding> &findings, const JSONValue &reliability,
    const QDateTime &now, bool cut)
{
    qint64 confirmed = 0;
    qint64 falsePositives = 0;
    for (const BetaFinding &f : findings) {
        confirmed += f.confirmed == 1;
        falsePositives += f.confirmed == -1;
    }
    const QString grade = reliability["grade"].string().value_or(QStringLiteral("—"));
    std::optional<QString> score;
    if (const std::optional<qint64> value = BetaTesting::wholeScore(reliability["score"].doubleValue()))
        score = u"Score " + QString::number(*value) + u" · last 20 runs";
    return {
        { QStringLiteral("Reliability"), grade, score, QStringLiteral("gauge.with.dots.needle.67percent"),
            TestingGrade::color(grade) },
        { QStringLiteral("Findings"), QString::number(run.findingsCount),
            QString::number(confirmed) + u" confirmed · " + QString::number(falsePositives) + u" false"
                + (cut ? u" in the first " + QLocale().toString(qint64(findings.size())) : QString()),
            QStringLiteral("ladybug"), NamedColor::Orange },
        { QStringLiteral("Critical"), QString::number(run.criticalCount), std::nullopt,
            QStringLiteral("exclamationmark.octagon.fill"), NamedColor::Red },
        { QStringLiteral("High"), QString::number(run.highCount), std::nullopt,
            QStringLiteral("exclamationmark.triangle.fill"), NamedColor::Orange },
        { QStringLiteral("Pages"), QString::number(run.pagesVisited),
            counted(run.interactionsTested, u"interaction", u"interactions"), QStringLiteral("doc.on.doc"),
            NamedColor::Accent },
        { QStringLiteral("Duration"), Fmt::duration(run.effectiveDurationMs(now)), std::nullopt,
            QStringLiteral("timer"), NamedColor::Accent },
    };
}

DiffSummary diffSummary(const JSONValue &diff)
{
    DiffSummary summary;
    summary.previousRunId = diff["previousRunId"].string();
    // Only a value that reads as false: a missing or unreadable one is no first run.
    if (const std::optional<bool> hasPrevious = diff["hasPrevious"].boolValue();
        hasPrevious && !*hasPrevious) {
        summary.kind = DiffSummary::Kind::FirstRun;
        return summary;
    }
    if (diff.isNull())
        return summary;
    summary.kind = DiffSummary::Kind::Counts;
    const JSONValue counts = diff["diff"];
    summary.added = countOf(counts["newFindings"]);
    summary.resolved = countOf(counts["resolvedFindings"]);
    summary.recurring = countOf(counts["recurringFindings"]);
    summary.regressions = countOf(counts["regressions"]);
    return summary;
}

std::optional<Trend> trend(const QList<JSONValue> &points, const QLocale &locale, const QDateTime &now)
{
    if (points.size() < 2)
        return std::nullopt;
    Trend chart;
    chart.counts.resize(trendSeverities.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const JSONValue &point = points[i];
        const QDateTime date = point["date"].date().value_or(now);
        // The position keeps two runs of one day apart.
        chart.labels.append(
            QString::number(i + 1) + u". " + locale.toString(date.toLocalTime(), QStringLiteral("MMM d")));
        for (qsizetype s = 0; s < trendSeverities.size(); ++s)
            chart.counts[s].append(double(whole(point[trendSeverities[s]])));
    }
    return chart;
}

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
        rowOfLabel.insert(label, rows.size());
        rows.append({ label, 1 });
    }
    std::stable_sort(rows.begin(), rows.end(),
        [](const CategoryRow &a, const CategoryRow &b) { return a.count > b.count; });
    return rows;
}

QString pagePath(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() ? parsed.path(QUrl::FullyEncoded) : url;
}

std::optional<QUrl> openableUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return parsed;
}

PageLookup::PageLookup(const QList<JSONValue> &coverage, const QList<BetaFinding> &findings)
{
    m_coverage.reserve(coverage.size());
    for (const JSONValue &record : coverage) {
        const QString key = text(record, "pageUrl");
        if (!m_coverage.contains(key)) // the first record of a page stays
            m_coverage.insert(key, record);
    }
    for (const BetaFinding &f : findings)
        ++m_findings[f.url];
}

PageRow PageLookup::row(const JSONValue &page) const
{
    PageRow row;
    row.url = text(page, "url");
    row.title = text(page, "pageTitle", row.url);
    row.path = pagePath(row.url);
    row.actions = whole(page["interactionCount"]);
    row.findings = m_findings.value(row.url);
    const auto found = m_coverage.constFind(row.url);
    if (found != m_coverage.cend()) {
        const std::optional<double> score = (*found)["score"].doubleValue();
        if (score && std::isfinite(*score))
            row.coverage = *score > 1 ? *score / 100 : *score;
    }
    return row;
}

QList<PageRow> pageRows(
    const QList<JSONValue> &pages, const QList<JSONValue> &coverage, const QList<BetaFinding> &findings)
{
    const PageLookup lookup(coverage, findings);
    QList<PageRow> rows;
    rows.reserve(pages.size());
    for (const JSONValue &record : pages)
        rows.append(lookup.row(record));
    return rows;
}

QList<StabilityRow> stabilityRows(const QList<JSONValue> &stability)
{
    QList<StabilityRow> rows;
    for (const JSONValue &record : stability.first(std::min(stability.size(), stabilityRowLimit))) {
        rows.append({ record["isStable"].boolValue().value_or(false), pagePath(text(record, "url")),
            whole(record["findingsTotal"]), whole(record["totalVisits"]) });
    }
    return rows;
}

QList<ApiFindingRow> apiFindingRows(const QList<JSONValue> &apiFindings)
{
    QList<ApiFindingRow> rows;
    rows.reserve(apiFindings.size());
    for (const JSONValue &record : apiFindings) {
        rows.append({ text(record, "severity", QStringLiteral("info")), text(record, "title"),
            text(record, "probeType").replace(u'_', u' '), text(record, "description") });
    }
    return rows;
}

QList<EndpointRow> endpointRows(const QList<JSONValue> &endpoints)
{
    QList<EndpointRow> rows;
    for (const JSONValue &record : endpoints.first(std::min(endpoints.size(), endpointRowLimit))) {
        rows.append({ text(record, "method", QStringLiteral("GET")), text(record, "urlPattern"),
            record["authRequired"].boolValue().value_or(false), record["responseStatus"].intValue() });
    }
    return rows;
}

QString reviewLabel(qint64 confirmed)
{
    if (confirmed == -1)
        return QStringLiteral("False positive");
    return confirmed == 1 ? QStringLiteral("Confirmed") : QStringLiteral("Unreviewed");
}

} // namespace Pelorin::BetaReport
