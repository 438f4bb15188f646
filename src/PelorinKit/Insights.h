#pragma once
// The users-and-revenue analytics of all monitored apps over one InsightRange, and what the charts
// draw from it: one bucket per day key, or one per seven days when the reply holds more than
// weeklyAfter day keys. Day keys ("yyyy-MM-dd") are read as local midnights in the computer's current
// time zone, the zone the request names as "tz".
#include "PelorinKit/CloudDecoder.h"
#include "PelorinKit/MonitoredApp.h"
#include "PelorinKit/UnitEconomics.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace Pelorin {

// Shared by the insights, errors, code activity and page analytics requests.
enum class InsightRange { Week, Month, Quarter, HalfYear, Year };

template<> struct WireEnum<InsightRange>
{
    static constexpr std::array cases { std::pair { InsightRange::Week, "7d" },
        std::pair { InsightRange::Month, "30d" }, std::pair { InsightRange::Quarter, "90d" },
        std::pair { InsightRange::HalfYear, "180d" }, std::pair { InsightRange::Year, "1y" } };
};

int days(InsightRange range);
// "Past 30 days"; "Past year" for Year.
QString label(InsightRange range);
// The wire text.
QString shortLabel(InsightRange range);

struct InsightTotals
{
    double totalUsers = 0;
    double uniquePeople = 0;
    double newUsers = 0;
    double prevNewUsers = 0;
    double activeUsers = 0;
    double prevActiveUsers = 0;
    double dau = 0;
    double wau = 0;
    double mau = 0;
    double revenue = 0;
    double prevRevenue = 0;
    double payingUsers = 0;
    double prevPayingUsers = 0;
    double arpu = 0;
    double arppu = 0;
    double lifetimeRevenue = 0;

    // dau / mau; nothing unless mau is above 0.
    std::optional<double> stickiness() const;

    PELORIN_JSON_RECORD(InsightTotals)
    static constexpr FieldTable fields {
        field("totalUsers", &InsightTotals::totalUsers),
        field("uniquePeople", &InsightTotals::uniquePeople),
        field("newUsers", &InsightTotals::newUsers),
        field("prevNewUsers", &InsightTotals::prevNewUsers),
        field("activeUsers", &InsightTotals::activeUsers),
        field("prevActiveUsers", &InsightTotals::prevActiveUsers),
        field("dau", &InsightTotals::dau),
        field("wau", &InsightTotals::wau),
        field("mau", &InsightTotals::mau),
        field("revenue", &InsightTotals::revenue),
        field("prevRevenue", &InsightTotals::prevRevenue),
        field("payingUsers", &InsightTotals::payingUsers),
        field("prevPayingUsers", &InsightTotals::prevPayingUsers),
        field("arpu", &InsightTotals::arpu),
        field("arppu", &InsightTotals::arppu),
        field("lifetimeRevenue", &InsightTotals::lifetimeRevenue),
    };
};

struct AppDailySeries
{
    Outside appId;
    Outside name;
    QString color;
    QList<double> values; // one per day key

    double total() const;

    PELORIN_JSON_RECORD(AppDailySeries)
    static constexpr FieldTable fields {
        field("appId", &AppDailySeries::appId),
        field("name", &AppDailySeries::name),
        field("color", &AppDailySeries::color),
        field("values", &AppDailySeries::values),
    };
};

struct InsightSeries
{
    QList<AppDailySeries> newUsersByApp;
    QList<double> activeUsers;
    QList<AppDailySeries> revenueByApp;

    PELORIN_JSON_RECORD(InsightSeries)
    static constexpr FieldTable fields {
        field("newUsersByApp", &InsightSeries::newUsersByApp),
        field("activeUsers", &InsightSeries::activeUsers),
        field("revenueByApp", &InsightSeries::revenueByApp),
    };
};

struct InsightApp
{
    Outside id;
    Outside name;
    QString color;
    AppEnvironment environment = AppEnvironment::Production;
    double totalUsers = 0;
    double newUsers = 0;
    double prevNewUsers = 0;
    double activeUsers = 0;
    double prevActiveUsers = 0;
    double revenue = 0;
    double prevRevenue = 0;
    double payingUsers = 0;
    double arpu = 0;
    double usage = 0;
    double prevUsage = 0;
    std::optional<double> usageGrowth;
    std::optional<UnitEconomics> economics;

    PELORIN_JSON_RECORD(InsightApp)
    static constexpr FieldTable fields {
        field("id", &InsightApp::id),
        field("name", &InsightApp::name),
        field("color", &InsightApp::color),
        field("environment", &InsightApp::environment),
        field("totalUsers", &InsightApp::totalUsers),
        field("newUsers", &InsightApp::newUsers),
        field("prevNewUsers", &InsightApp::prevNewUsers),
        field("activeUsers", &InsightApp::activeUsers),
        field("prevActiveUsers", &InsightApp::prevActiveUsers),
        field("revenue", &InsightApp::revenue),
        field("prevRevenue", &InsightApp::prevRevenue),
        field("payingUsers", &InsightApp::payingUsers),
        field("arpu", &InsightApp::arpu),
        field("usage", &InsightApp::usage),
        field("prevUsage", &InsightApp::prevUsage),
        field("usageGrowth", &InsightApp::usageGrowth),
        field("economics", &InsightApp::economics),
    };
};

struct TopSpender
{
    Outside personKey;
    std::optional<Outside> email;
    std::optional<Outside> name;
    QList<Outside> apps;
    double spend = 0;
    double orders = 0;
    std::optional<QDateTime> lastSeenAt;

    // The name, else the e-mail, else "Anonymous"; an empty text counts as present.
    Outside displayName() const;

    PELORIN_JSON_RECORD(TopSpender)
    static constexpr FieldTable fields {
        field("personKey", &TopSpender::personKey),
        field("email", &TopSpender::email),
        field("name", &TopSpender::name),
        field("apps", &TopSpender::apps),
        field("spend", &TopSpender::spend),
        field("orders", &TopSpender::orders),
        field("lastSeenAt", &TopSpender::lastSeenAt),
    };
};

struct SignInProviderStat
{
    Outside appId;
    Outside name;
    qint64 newAccounts = 0;
    qint64 forOtherApps = 0;

    PELORIN_JSON_RECORD(SignInProviderStat)
    static constexpr FieldTable fields {
        field("appId", &SignInProviderStat::appId),
        field("name", &SignInProviderStat::name),
        field("newAccounts", &SignInProviderStat::newAccounts),
        field("forOtherApps", &SignInProviderStat::forOtherApps),
    };
};

struct Insights
{
    // Up to this many day keys the charts use one bucket per day.
    static constexpr int weeklyAfter = 120; // DayKeys::weeklyAfter

    InsightRange range = InsightRange::Month;
    QList<Outside> days;
    InsightTotals totals;
    InsightSeries series;
    QList<InsightApp> apps;
    QList<TopSpender> topSpenders;
    std::optional<QList<SignInProviderStat>> signInProviders;
    std::optional<UnitEconomics> economics;

    bool isWeekly() const;
    // "week" or "day".
    QString bucketName() const;
    // The day keys as local midnights (the start of the day where midnight does not exist); a key
    // that does not parse is left out.
    QList<QDateTime> dayDates() const;
    // One date per chart bucket: every day, or the first day of every seven.
    QList<QDateTime> chartDates() const;
    // The series folded to chart buckets: sums per app, and the rounded mean of active users.
    InsightSeries chartSeries() const;
    // " · excludes sign-in apps (A, B)", each name isolated, or empty when there are no sign-in
    // provider apps.
    QString signInExclusionNote() const;

    PELORIN_JSON_RECORD(Insights)
    static constexpr FieldTable fields {
        field("range", &Insights::range),
        field("days", &Insights::days),
        field("totals", &Insights::totals),
        field("series", &Insights::series),
        field("apps", &Insights::apps),
        field("topSpenders", &Insights::topSpenders),
        field("signInProviders", &Insights::signInProviders),
        field("economics", &Insights::economics),
    };
};

} // namespace Pelorin
