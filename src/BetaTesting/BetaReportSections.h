#pragma once
// What the tabs of a beta run's report show, read from the loaded records: the summary's tiles,
// comparison, trend and categories, the pages with their coverage and findings, page stability,
// API security findings and endpoints, from the records the report decoded: a member the runner left
// out takes the default said where it is read. Pure functions; any thread.
#include "BetaTesting/BetaReportRecords.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "Shared/NamedColor.h"
#include "Shared/ShownText.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

namespace Pelorin::BetaReport {

struct Tile
{
    ShownText title;
    ShownText value;
    std::optional<ShownText> detail;
    QString symbol;
    NamedColor tint = NamedColor::Accent;
    friend bool operator==(const Tile &, const Tile &) = default;
};
// Reliability, Findings, Critical, High, Pages, Duration. The counts come from the run; the reviews
// from `findings`, which with `cut` are only the first of more (the detail then says so).
QList<Tile> summaryTiles(const BetaRun &run, const QList<BetaFinding> &findings,
    const std::optional<ReliabilityRecord> &reliability, const QDateTime &now, bool cut = false);

struct DiffSummary
{
    enum class Kind { FirstRun, Loading, Counts };
    Kind kind = Kind::Loading;
    std::optional<Outside> previousRunId; // "Open Comparison" only with one
    qint64 added = 0;
    qint64 resolved = 0;
    qint64 recurring = 0;
    qint64 regressions = 0;
    friend bool operator==(const DiffSummary &, const DiffSummary &) = default;
};
DiffSummary diffSummary(const std::optional<DiffRecord> &diff);

// The severity trend: one category per run, "1. Dec 3", and the whole counts of each severity.
struct Trend
{
    QStringList labels;
    QList<QList<double>> counts; // critical, high, medium, low; one value per label
};
inline const QStringList trendSeverities { QStringLiteral("critical"), QStringLiteral("high"),
    QStringLiteral("medium"), QStringLiteral("low") };
// Nothing with fewer than two points. A point without a date is labelled with `now`.
std::optional<Trend> trend(const QList<TrendPoint> &points, const QLocale &locale, const QDateTime &now);

struct CategoryRow
{
    QString label;
    qint64 count = 0;
    friend bool operator==(const CategoryRow &, const CategoryRow &) = default;
};
// By display label, most first; equal counts in the order their label first occurs.
QList<CategoryRow> categoryRows(const QList<BetaFinding> &findings);

// The percent-encoded path of `url` when it parses, empty without a path; else `url` itself.
QString pagePath(const QString &url);
// The address "Open in Browser" offers: an http or https one only.
std::optional<QUrl> openableUrl(const QString &url);

struct PageRow
{
    Outside title;
    Outside url;
    Outside path; // of `url`
    std::optional<double> coverage; // 0…1
    qint64 actions = 0;
    qint64 findings = 0;
    friend bool operator==(const PageRow &, const PageRow &) = default;
};
// The lookups of the pages card, made once per change of its lists: a page address's first
// coverage record and its number of findings. A row is read from its record through them.
class PageLookup
{
public:
    PageLookup() = default;
    PageLookup(const QList<CoverageRecord> &coverage, const QList<BetaFinding> &findings);
    // A score above 1 is a percentage.
    PageRow row(const PageRecord &page) const;

private:
    QHash<QString, CoverageRecord> m_coverage;
    QHash<QString, qint64> m_findings;
};
// One row per page record, in order.
QList<PageRow> pageRows(const QList<PageRecord> &pages, const QList<CoverageRecord> &coverage,
    const QList<BetaFinding> &findings);

struct StabilityRow
{
    bool stable = false;
    Outside path;
    qint64 findingsTotal = 0;
    qint64 totalVisits = 0;
    friend bool operator==(const StabilityRow &, const StabilityRow &) = default;
};
inline constexpr qsizetype stabilityRowLimit = 30;
QList<StabilityRow> stabilityRows(const QList<StabilityRecord> &stability);

struct ApiFindingRow
{
    Outside severity = Outside(QStringLiteral("info"));
    Outside title;
    Outside probe; // "_" shown as spaces
    Outside description;
    friend bool operator==(const ApiFindingRow &, const ApiFindingRow &) = default;
};
QList<ApiFindingRow> apiFindingRows(const QList<ApiFindingRecord> &apiFindings);

struct EndpointRow
{
    Outside method = Outside(QStringLiteral("GET"));
    Outside urlPattern;
    bool authRequired = false;
    std::optional<qint64> status;
    friend bool operator==(const EndpointRow &, const EndpointRow &) = default;
};
inline constexpr qsizetype endpointRowLimit = 300;
QList<EndpointRow> endpointRows(const QList<EndpointRecord> &endpoints);

// The review word of a finding: "Confirmed", "False positive" or "Unreviewed".
QString reviewLabel(qint64 confirmed);

} // namespace Pelorin::BetaReport
