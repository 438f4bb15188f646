/*
 * Turns page statistics into labels and chart data, and builds sample statistics for a preview.
 * The chart methods hand the same list of days to DayKeys along with one series each, so dates and
 * values are grouped from the same days. The preview generates daily values first, sums them into
 * totals, and derives the page and platform rows from those totals. It uses no random numbers, so
 * equal arguments on the same local date and in the same time zone give equal figures.
 */
#include "PelorinKit/PageStats.h"

#include "PelorinKit/DayKeys.h"
#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Pelorin {

// Page statistics start at a week here, so an hour or a day widens to one. The return after the
// switch serves a value outside the enumerators.
InsightRange insightRange(MetricRange range)
{
    switch (range) {
    case MetricRange::Hour:
    case MetricRange::Day:
    case MetricRange::Week:
        return InsightRange::Week;
    case MetricRange::Month:
        return InsightRange::Month;
    case MetricRange::Quarter:
        return InsightRange::Quarter;
    case MetricRange::Year:
        return InsightRange::Year;
    }
    return InsightRange::Month;
}

QString PageStats::platformLabel(const Outside &platform)
{
    static const QList<std::pair<QString, QString>> names {
        { u"web"_s, u"Web"_s },
        { u"ios"_s, u"iOS"_s },
        { u"macos"_s, u"macOS"_s },
        { u"ipados"_s, u"iPadOS"_s },
        { u"watchos"_s, u"watchOS"_s },
        { u"tvos"_s, u"tvOS"_s },
        { u"visionos"_s, u"visionOS"_s },
        { u"android"_s, u"Android"_s },
    };
    // Case is ignored, so "IOS" also reads "iOS".
    for (const auto &[id, name] : names) {
        if (platform.wire().compare(id, Qt::CaseInsensitive) == 0)
            return name;
    }
    // A missing platform counts as the web.
    if (platform.isEmpty())
        return u"Web"_s;
    // A platform of the cloud's own: a cell asks for it at each paint, so only its bounded start
    // is worked on.
    const QString start = platform.row();
    // Only the first character changes: "linux" becomes "Linux", and capitals further in stay as
    // they came.
    return start.left(1).toUpper() + start.mid(1);
}

QString PageStats::shareLabel(std::optional<double> share)
{
    // A share of 0 is a real value and reads as zero percent; only a missing or non-finite one
    // gives the dash.
    if (!share || !std::isfinite(*share))
        return u"\u2014"_s;
    return PLFormat::wholePercent(*share);
}

QString PagePlatformStat::label() const
{
    return PageStats::platformLabel(platform);
}

QString PagePlatformViews::label() const
{
    return PageStats::platformLabel(platform);
}

QString PageRow::id() const
{
    // The slash before a path keeps a page whose path is "-" apart from one without a path: app
    // "a1" gives "a1|/-" and "a1|-".
    return appId.wire() + u'|' + (path ? u'/' + path->wire() : u"-"_s); // not shown: a row key
}

Outside PageRow::displayPath() const
{
    return path.value_or(Outside(u"(no path)"_s));
}

std::optional<QString> PageRow::platformSummary() const
{
    // A single platform needs no summary; two give text such as "Web · iOS".
    if (platforms.size() < 2)
        return std::nullopt;
    QStringList labels;
    for (const PagePlatformViews &platform : platforms)
        labels.append(platform.label());
    return labels.join(u" \u00B7 "_s);
}

bool PageStats::isWeekly() const
{
    return DayKeys::isWeekly(days);
}

QString PageStats::bucketName() const
{
    return DayKeys::bucketName(days);
}

QList<QDateTime> PageStats::chartDates() const
{
    return DayKeys::chartDates(days);
}

QList<double> PageStats::chartSignedInViews() const
{
    return DayKeys::fold(days, series.signedInViews);
}

QList<double> PageStats::chartAnonymousViews() const
{
    return DayKeys::fold(days, series.anonymousViews);
}

QList<double> PageStats::chartUntrackedViews() const
{
    return DayKeys::fold(days, series.untrackedViews);
}

// Signed-in and anonymous views are listed even when they are all 0, so their order and colours
// stay put. Untracked views come last, and one day other than 0 is enough to add them.
QList<AppDailySeries> PageStats::chartViewsBySegment() const
{
    QList<AppDailySeries> result {
        { Outside(u"signedIn"_s), Outside(u"Signed in"_s), signedInColor, chartSignedInViews() },
        { Outside(u"anonymous"_s), Outside(u"Anonymous"_s), anonymousColor, chartAnonymousViews() },
    };
    // A NaN counts as a value: the chart shows the segment rather than hide a broken day.
    const bool anyUntracked = std::any_of(series.untrackedViews.cbegin(), series.untrackedViews.cend(),
        [](double value) { return !(value == 0); });
    if (anyUntracked)
        result.append(
            { Outside(u"untracked"_s), Outside(u"Untracked"_s), untrackedColor, chartUntrackedViews() });
    return result;
}

// Platforms listed with 0 views do not count, so web with 10 and iOS with 0 is not multi-platform.
bool PageStats::isMultiPlatform() const
{
    return std::count_if(platforms.cbegin(), platforms.cend(), [](const PagePlatformStat &platform) {
        return platform.views > 0;
    }) > 1;
}

namespace {

struct SampleSeries
{
    double base;
    double phase;
};

// A sine wave of about five days moves the value between 0.6 and 1.4 times the base, and weekends
// use 55% of the base. Base 180 with phase 11 on weekday 0 gives 1.153 * 180, rounded to 207.
double sampleValue(SampleSeries sample, int day, bool weekend)
{
    const double base = weekend ? sample.base * 0.55 : sample.base;
    return std::max(0.0, std::round((1 + 0.4 * std::sin(0.25 * (sample.phase + 5.0 * day))) * base));
}

struct SampleRow
{
    const char *path; // nullptr: no path
    // The part of all views that this page gets, whereas signedIn is the part of its tracked views
    // and the split fractions add up to 1.
    double share;
    double signedIn;
    QList<std::pair<QString, double>> split;
};

// The shares add up to 0.95, so the rows cover slightly less than the total. The entry without a
// path exercises the "(no path)" label.
QList<SampleRow> sampleRows()
{
    return {
        { "/", 0.24, 0.38, { { u"web"_s, 0.8 }, { u"ios"_s, 0.2 } } },
        { "/apps", 0.17, 0.92, { { u"web"_s, 0.6 }, { u"ios"_s, 0.25 }, { u"macos"_s, 0.15 } } },
        { "/apps/:id", 0.14, 0.95, { { u"web"_s, 0.7 }, { u"macos"_s, 0.3 } } },
        { "/insights", 0.11, 0.97, { { u"web"_s, 1.0 } } },
        { "/pricing", 0.09, 0.12, { { u"web"_s, 1.0 } } },
        { "/errors", 0.07, 0.98, { { u"web"_s, 0.5 }, { u"ios"_s, 0.5 } } },
        { "/docs", 0.06, 0.31, { { u"web"_s, 1.0 } } },
        { "/sign-in", 0.05, 0.04, { { u"web"_s, 1.0 } } },
        { nullptr, 0.02, 0.5, { { u"web"_s, 1.0 } } },
    };
}

double sum(const QList<double> &values)
{
    // The start value must be 0.0: an integer 0 would make the running sum an integer and cut
    // fractions.
    return std::accumulate(values.cbegin(), values.cend(), 0.0);
}

} // namespace

PageStats PageStats::preview(InsightRange range, const std::optional<QString> &appId, const QString &appName,
    const std::optional<QString> &appColor, const QDateTime &now)
{
    const int n = Pelorin::days(range);
    const QDate today = now.toLocalTime().date();
    // Integer division gives 3 for 30 days but 0 below 10, so the week gets its one day
    // explicitly.
    const int untrackedDays = range == InsightRange::Week ? 1 : n / 10;

    PageStats stats;
    stats.range = range;
    if (appId)
        stats.appId = Outside(*appId);
    for (int i = 0; i < n; ++i) {
        // Runs from the oldest day to today: with n = 7 the offsets go from -6 to 0.
        const QDate date = today.addDays(i + 1 - n);
        // Qt numbers Monday as 1, so 6 and 7 are Saturday and Sunday.
        const bool weekend = date.dayOfWeek() >= 6;
        stats.days.append(DayKeys::key(date));
        stats.series.signedInViews.append(sampleValue({ 180, 11 }, i, weekend));
        stats.series.anonymousViews.append(sampleValue({ 120, 22 }, i, weekend));
        stats.series.visitors.append(sampleValue({ 64, 33 }, i, weekend));
        stats.series.signedInUsers.append(sampleValue({ 38, 44 }, i, weekend));
        // Only the oldest days have untracked views; the zeros after them keep this series as long
        // as the list of days.
        stats.series.untrackedViews.append(i < untrackedDays ? sampleValue({ 260, 55 }, i, weekend) : 0.0);
    }

    const double signedIn = sum(stats.series.signedInViews);
    const double anonymous = sum(stats.series.anonymousViews);
    const double untracked = sum(stats.series.untrackedViews);
    // Signed-in shares are taken of this sum, without the untracked views.
    const double tracked = signedIn + anonymous;
    const double total = tracked + untracked;

    PageTotals &totals = stats.totals;
    totals.views = total;
    totals.prevViews = std::round(total * 0.9);
    totals.signedInViews = signedIn;
    totals.prevSignedInViews = std::round(signedIn * 0.86);
    totals.anonymousViews = anonymous;
    totals.prevAnonymousViews = std::round(anonymous * 0.97);
    totals.untrackedViews = untracked;
    totals.prevUntrackedViews = std::round(untracked * 1.4);
    // Avoids dividing by 0. The earlier share uses unrounded products: 100 signed-in and 100
    // anonymous views give 86 / 183, about 0.47.
    if (tracked > 0) {
        totals.signedInShare = signedIn / tracked;
        totals.prevSignedInShare = (signedIn * 0.86) / (signedIn * 0.86 + anonymous * 0.97);
    }
    // Fixed for every range. Signed-in users and anonymous visitors must add up to the visitors:
    // 320 + 580 = 900, and 281 + 561 = 842 before.
    totals.visitors = 900;
    totals.prevVisitors = 842;
    totals.signedInUsers = 320;
    totals.prevSignedInUsers = 281;
    totals.anonymousVisitors = 580;
    totals.prevAnonymousVisitors = 561;

    // The rows need an app id even when no app was chosen; stats.appId stays unset in that case.
    const Outside rowAppId(appId.value_or(u"app_pelorin"_s));
    for (const SampleRow &sample : sampleRows()) {
        PageRow row;
        row.appId = rowAppId;
        row.appName = Outside(appName);
        row.appColor = appColor;
        if (sample.path)
            row.path = Outside(QString::fromLatin1(sample.path));
        row.views = std::round(sample.share * total);
        // Gives the row its proportional part of the tracked views. With 1000 views, 900 of them
        // tracked, the first row has 240 views, 216 tracked and 82 signed in. The max guards
        // against a total of 0.
        row.trackedViews = std::round(tracked * row.views / std::max(1.0, total));
        row.prevViews = std::round(row.views * 0.88);
        row.signedInViews = std::round(row.trackedViews * sample.signedIn);
        // Without tracked views there is no share to state, so the field keeps its default.
        if (row.trackedViews > 0)
            row.signedInShare = row.signedInViews / row.trackedViews;
        row.visitors = std::round(row.views / 4.2);
        row.signedInUsers = std::round(row.signedInViews / 6.5);
        // Each part is rounded by itself, so the parts may miss the row's views by a little: 5
        // views split in halves give 3 and 3.
        for (const auto &[platform, fraction] : sample.split)
            row.platforms.append({ Outside(platform), std::round(fraction * row.views) });
        stats.pages.append(row);
    }
    totals.pages = double(stats.pages.size());

    // The columns match the totals above: the fractions add up to 1, the visitors to 900 and the
    // signed-in users to 320. Change them together.
    const struct
    {
        const char *platform;
        double fraction;
        double visitors;
        double signedInUsers;
    } platforms[] { { "web", 0.74, 666, 237 }, { "ios", 0.17, 153, 54 }, { "macos", 0.09, 81, 29 } };
    for (const auto &platform : platforms) {
        // Each platform gets the overall signed-in share, since both of its view counts are scaled
        // by the same fraction.
        stats.platforms.append({ Outside(QString::fromLatin1(platform.platform)),
            std::round(total * platform.fraction), std::round(signedIn * platform.fraction),
            totals.signedInShare, platform.visitors, platform.signedInUsers });
    }
    return stats;
}

} // namespace Pelorin
