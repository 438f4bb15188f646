#pragma once
// Page views of the monitored apps per page path and platform over one InsightRange, each total
// beside the previous range of equal length, with the chart helpers of the page analytics section.
// Views are tracked (with a visitor id: signed in or anonymous) or untracked; a share is signed-in
// views over tracked views, 0 to 1.
#include "PelorinKit/CloudDecoder.h"
#include "PelorinKit/Insights.h"
#include "PelorinKit/TrafficOverview.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pelorin {

// The page analytics range that matches a traffic range: the hour and the day show the week.
InsightRange insightRange(MetricRange range);

struct PageTotals
{
    double views = 0;
    double prevViews = 0;
    double signedInViews = 0;
    double prevSignedInViews = 0;
    double anonymousViews = 0;
    double prevAnonymousViews = 0;
    double untrackedViews = 0;
    double prevUntrackedViews = 0;
    std::optional<double> signedInShare;
    std::optional<double> prevSignedInShare;
    double visitors = 0;
    double prevVisitors = 0;
    double signedInUsers = 0;
    double prevSignedInUsers = 0;
    double anonymousVisitors = 0;
    double prevAnonymousVisitors = 0;
    double pages = 0;

    PELORIN_JSON_RECORD(PageTotals)
    static constexpr FieldTable fields {
        field("views", &PageTotals::views),
        field("prevViews", &PageTotals::prevViews),
        field("signedInViews", &PageTotals::signedInViews),
        field("prevSignedInViews", &PageTotals::prevSignedInViews),
        field("anonymousViews", &PageTotals::anonymousViews),
        field("prevAnonymousViews", &PageTotals::prevAnonymousViews),
        field("untrackedViews", &PageTotals::untrackedViews),
        field("prevUntrackedViews", &PageTotals::prevUntrackedViews),
        field("signedInShare", &PageTotals::signedInShare),
        field("prevSignedInShare", &PageTotals::prevSignedInShare),
        field("visitors", &PageTotals::visitors),
        field("prevVisitors", &PageTotals::prevVisitors),
        field("signedInUsers", &PageTotals::signedInUsers),
        field("prevSignedInUsers", &PageTotals::prevSignedInUsers),
        field("anonymousVisitors", &PageTotals::anonymousVisitors),
        field("prevAnonymousVisitors", &PageTotals::prevAnonymousVisitors),
        field("pages", &PageTotals::pages),
    };
};

struct PageSeries
{
    QList<double> signedInViews;
    QList<double> anonymousViews;
    QList<double> untrackedViews;
    QList<double> visitors;
    QList<double> signedInUsers;

    PELORIN_JSON_RECORD(PageSeries)
    static constexpr FieldTable fields {
        field("signedInViews", &PageSeries::signedInViews),
        field("anonymousViews", &PageSeries::anonymousViews),
        field("untrackedViews", &PageSeries::untrackedViews),
        field("visitors", &PageSeries::visitors),
        field("signedInUsers", &PageSeries::signedInUsers),
    };
};

struct PagePlatformStat
{
    Outside platform; // identity: "web", "ios", ...
    double views = 0;
    double signedInViews = 0;
    std::optional<double> signedInShare;
    double visitors = 0;
    double signedInUsers = 0;

    QString label() const;

    PELORIN_JSON_RECORD(PagePlatformStat)
    static constexpr FieldTable fields {
        field("platform", &PagePlatformStat::platform),
        field("views", &PagePlatformStat::views),
        field("signedInViews", &PagePlatformStat::signedInViews),
        field("signedInShare", &PagePlatformStat::signedInShare),
        field("visitors", &PagePlatformStat::visitors),
        field("signedInUsers", &PagePlatformStat::signedInUsers),
    };
};

struct PagePlatformViews
{
    Outside platform; // identity
    double views = 0;

    QString label() const;

    PELORIN_JSON_RECORD(PagePlatformViews)
    static constexpr FieldTable fields {
        field("platform", &PagePlatformViews::platform),
        field("views", &PagePlatformViews::views),
    };
};

struct PageRow
{
    Outside appId;
    Outside appName;
    std::optional<QString> appColor;
    std::optional<Outside> path; // absent: views reported without a path
    double views = 0;
    double prevViews = 0;
    double signedInViews = 0;
    double trackedViews = 0;
    std::optional<double> signedInShare;
    double visitors = 0;
    double signedInUsers = 0;
    QList<PagePlatformViews> platforms;

    // appId, "|", then "/" and the path, or "-" without one. Never shown.
    QString id() const;
    // The path, or "(no path)".
    Outside displayPath() const;
    // "Web · iOS"; nothing for fewer than two platforms.
    std::optional<QString> platformSummary() const;

    PELORIN_JSON_RECORD(PageRow)
    static constexpr FieldTable fields {
        field("appId", &PageRow::appId),
        field("appName", &PageRow::appName),
        field("appColor", &PageRow::appColor),
        field("path", &PageRow::path),
        field("views", &PageRow::views),
        field("prevViews", &PageRow::prevViews),
        field("signedInViews", &PageRow::signedInViews),
        field("trackedViews", &PageRow::trackedViews),
        field("signedInShare", &PageRow::signedInShare),
        field("visitors", &PageRow::visitors),
        field("signedInUsers", &PageRow::signedInUsers),
        field("platforms", &PageRow::platforms),
    };
};

struct PageStats
{
    static inline const QString signedInColor = QStringLiteral("#3987e5");
    static inline const QString anonymousColor = QStringLiteral("#9b6ef3");
    static inline const QString untrackedColor = QStringLiteral("#a1a1aa");

    InsightRange range = InsightRange::Month;
    std::optional<Outside> appId; // absent: all apps
    QList<Outside> days;
    PageTotals totals;
    PageSeries series;
    QList<PagePlatformStat> platforms;
    QList<PageRow> pages;

    // "iOS" for "ios" in any case, "Web" for an empty id, else the id with its first letter raised.
    static QString platformLabel(const Outside &platform);
    // The share as a whole percent in the current locale; "—" when absent or not finite.
    static QString shareLabel(std::optional<double> share);

    bool isWeekly() const;
    QString bucketName() const;
    QList<QDateTime> chartDates() const;
    QList<double> chartSignedInViews() const;
    QList<double> chartAnonymousViews() const;
    QList<double> chartUntrackedViews() const;
    // The stacked views chart: signed in, anonymous, and untracked when any day has some.
    QList<AppDailySeries> chartViewsBySegment() const;
    // More than one platform with views.
    bool isMultiPlatform() const;

    // Sample data for previews: `range`'s days ending with the local day of `now`.
    static PageStats preview(InsightRange range, const std::optional<QString> &appId, const QString &appName,
        const std::optional<QString> &appColor, const QDateTime &now);

    PELORIN_JSON_RECORD(PageStats)
    static constexpr FieldTable fields {
        field("range", &PageStats::range),
        field("appId", &PageStats::appId),
        field("days", &PageStats::days),
        field("totals", &PageStats::totals),
        field("series", &PageStats::series),
        field("platforms", &PageStats::platforms),
        field("pages", &PageStats::pages),
    };
};

} // namespace Pelorin
