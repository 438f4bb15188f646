#include "PelorinKit/Insights.h"

#include "PelorinKit/CloudEncoder.h"

#include <cmath>

namespace Pelorin {

namespace {

constexpr qsizetype weekLength = 7;

QList<double> weeklySums(const QList<double> &values)
{
    QList<double> result;
    for (qsizetype start = 0; start < values.size(); start += weekLength) {
        double sum = 0;
        for (qsizetype i = start; i < std::min(start + weekLength, values.size()); ++i)
            sum += values.at(i);
        result.append(sum);
    }
    return result;
}

// Each chunk's mean over its own length, so a short last week is not diluted.
QList<double> weeklyRoundedMeans(const QList<double> &values)
{
    QList<double> result;
    for (qsizetype start = 0; start < values.size(); start += weekLength) {
        const qsizetype end = std::min(start + weekLength, values.size());
        double sum = 0;
        for (qsizetype i = start; i < end; ++i)
            sum += values.at(i);
        result.append(std::round(sum / double(end - start)));
    }
    return result;
}

QList<AppDailySeries> weeklySeries(const QList<AppDailySeries> &series)
{
    QList<AppDailySeries> result;
    result.reserve(series.size());
    for (const AppDailySeries &app : series)
        result.append(AppDailySeries { app.appId, app.name, app.color, weeklySums(app.values) });
    return result;
}

} // namespace

int days(InsightRange range)
{
    switch (range) {
    case InsightRange::Week:
        return 7;
    case InsightRange::Month:
        return 30;
    case InsightRange::Quarter:
        return 90;
    case InsightRange::HalfYear:
        return 180;
    case InsightRange::Year:
        return 365;
    }
    return 0;
}

QString label(InsightRange range)
{
    if (range == InsightRange::Year)
        return QStringLiteral("Past year");
    return QStringLiteral("Past %1 days").arg(days(range));
}

QString shortLabel(InsightRange range)
{
    return wireText(range);
}

std::optional<double> InsightTotals::stickiness() const
{
    if (mau > 0)
        return dau / mau;
    return std::nullopt;
}

InsightTotals InsightTotals::decode(CloudDecoder &d)
{
    InsightTotals t;
    t.totalUsers = d.required<double>(QStringLiteral("totalUsers"));
    t.uniquePeople = d.required<double>(QStringLiteral("uniquePeople"));
    t.newUsers = d.required<double>(QStringLiteral("newUsers"));
    t.prevNewUsers = d.required<double>(QStringLiteral("prevNewUsers"));
    t.activeUsers = d.required<double>(QStringLiteral("activeUsers"));
    t.prevActiveUsers = d.required<double>(QStringLiteral("prevActiveUsers"));
    t.dau = d.required<double>(QStringLiteral("dau"));
    t.wau = d.required<double>(QStringLiteral("wau"));
    t.mau = d.required<double>(QStringLiteral("mau"));
    t.revenue = d.required<double>(QStringLiteral("revenue"));
    t.prevRevenue = d.required<double>(QStringLiteral("prevRevenue"));
    t.payingUsers = d.required<double>(QStringLiteral("payingUsers"));
    t.prevPayingUsers = d.required<double>(QStringLiteral("prevPayingUsers"));
    t.arpu = d.required<double>(QStringLiteral("arpu"));
    t.arppu = d.required<double>(QStringLiteral("arppu"));
    t.lifetimeRevenue = d.required<double>(QStringLiteral("lifetimeRevenue"));
    return t;
}

JSONValue InsightTotals::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("totalUsers"), totalUsers)
        .field(QStringLiteral("uniquePeople"), uniquePeople)
        .field(QStringLiteral("newUsers"), newUsers)
        .field(QStringLiteral("prevNewUsers"), prevNewUsers)
        .field(QStringLiteral("activeUsers"), activeUsers)
        .field(QStringLiteral("prevActiveUsers"), prevActiveUsers)
        .field(QStringLiteral("dau"), dau)
        .field(QStringLiteral("wau"), wau)
        .field(QStringLiteral("mau"), mau)
        .field(QStringLiteral("revenue"), revenue)
        .field(QStringLiteral("prevRevenue"), prevRevenue)
        .field(QStringLiteral("payingUsers"), payingUsers)
        .field(QStringLiteral("prevPayingUsers"), prevPayingUsers)
        .field(QStringLiteral("arpu"), arpu)
        .field(QStringLiteral("arppu"), arppu)
        .field(QStringLiteral("lifetimeRevenue"), lifetimeRevenue)
        .object();
}

size_t qHash(const InsightTotals &t, size_t seed)
{
    return Internal::hashFields(seed, t.totalUsers, t.uniquePeople, t.newUsers, t.prevNewUsers, t.activeUsers,
        t.prevActiveUsers, t.dau, t.wau, t.mau, t.revenue, t.prevRevenue, t.payingUsers, t.prevPayingUsers,
        t.arpu, t.arppu, t.lifetimeRevenue);
}

double AppDailySeries::total() const
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum;
}

AppDailySeries AppDailySeries::decode(CloudDecoder &d)
{
    AppDailySeries s;
    s.appId = d.required<QString>(QStringLiteral("appId"));
    s.name = d.required<QString>(QStringLiteral("name"));
    s.color = d.required<QString>(QStringLiteral("color"));
    s.values = d.requiredArray<double>(QStringLiteral("values"));
    return s;
}

JSONValue AppDailySeries::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("appId"), appId)
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("color"), color)
        .field(QStringLiteral("values"), values)
        .object();
}

size_t qHash(const AppDailySeries &s, size_t seed)
{
    return Internal::hashFields(seed, s.appId, s.name, s.color, s.values);
}

InsightSeries InsightSeries::decode(CloudDecoder &d)
{
    InsightSeries s;
    s.newUsersByApp = d.requiredArray<AppDailySeries>(QStringLiteral("newUsersByApp"));
    s.activeUsers = d.requiredArray<double>(QStringLiteral("activeUsers"));
    s.revenueByApp = d.requiredArray<AppDailySeries>(QStringLiteral("revenueByApp"));
    return s;
}

JSONValue InsightSeries::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("newUsersByApp"), newUsersByApp)
        .field(QStringLiteral("activeUsers"), activeUsers)
        .field(QStringLiteral("revenueByApp"), revenueByApp)
        .object();
}

size_t qHash(const InsightSeries &s, size_t seed)
{
    return Internal::hashFields(seed, s.newUsersByApp, s.activeUsers, s.revenueByApp);
}

InsightApp InsightApp::decode(CloudDecoder &d)
{
    InsightApp a;
    a.id = d.required<QString>(QStringLiteral("id"));
    a.name = d.required<QString>(QStringLiteral("name"));
    a.color = d.required<QString>(QStringLiteral("color"));
    a.environment = d.required<AppEnvironment>(QStringLiteral("environment"));
    a.totalUsers = d.required<double>(QStringLiteral("totalUsers"));
    a.newUsers = d.required<double>(QStringLiteral("newUsers"));
    a.prevNewUsers = d.required<double>(QStringLiteral("prevNewUsers"));
    a.activeUsers = d.required<double>(QStringLiteral("activeUsers"));
    a.prevActiveUsers = d.required<double>(QStringLiteral("prevActiveUsers"));
    a.revenue = d.required<double>(QStringLiteral("revenue"));
    a.prevRevenue = d.required<double>(QStringLiteral("prevRevenue"));
    a.payingUsers = d.required<double>(QStringLiteral("payingUsers"));
    a.arpu = d.required<double>(QStringLiteral("arpu"));
    a.usage = d.required<double>(QStringLiteral("usage"));
    a.prevUsage = d.required<double>(QStringLiteral("prevUsage"));
    a.usageGrowth = d.optional<double>(QStringLiteral("usageGrowth"));
    a.economics = d.optional<UnitEconomics>(QStringLiteral("economics"));
    return a;
}

JSONValue InsightApp::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("color"), color)
        .field(QStringLiteral("environment"), environment)
        .field(QStringLiteral("totalUsers"), totalUsers)
        .field(QStringLiteral("newUsers"), newUsers)
        .field(QStringLiteral("prevNewUsers"), prevNewUsers)
        .field(QStringLiteral("activeUsers"), activeUsers)
        .field(QStringLiteral("prevActiveUsers"), prevActiveUsers)
        .field(QStringLiteral("revenue"), revenue)
        .field(QStringLiteral("prevRevenue"), prevRevenue)
        .field(QStringLiteral("payingUsers"), payingUsers)
        .field(QStringLiteral("arpu"), arpu)
        .field(QStringLiteral("usage"), usage)
        .field(QStringLiteral("prevUsage"), prevUsage)
        .field(QStringLiteral("usageGrowth"), usageGrowth)
        .field(QStringLiteral("economics"), economics)
        .object();
}

size_t qHash(const InsightApp &a, size_t seed)
{
    return Internal::hashFields(seed, a.id, a.name, a.color, a.environment, a.totalUsers, a.newUsers,
        a.prevNewUsers, a.activeUsers, a.prevActiveUsers, a.revenue, a.prevRevenue, a.payingUsers, a.arpu,
        a.usage, a.prevUsage, a.usageGrowth, a.economics);
}

QString TopSpender::displayName() const
{
    if (name)
        return *name;
    if (email)
        return *email;
    return QStringLiteral("Anonymous");
}

TopSpender TopSpender::decode(CloudDecoder &d)
{
    TopSpender s;
    s.personKey = d.required<QString>(QStringLiteral("personKey"));
    s.email = d.optional<QString>(QStringLiteral("email"));
    s.name = d.optional<QString>(QStringLiteral("name"));
    s.apps = d.required<QStringList>(QStringLiteral("apps"));
    s.spend = d.required<double>(QStringLiteral("spend"));
    s.orders = d.required<double>(QStringLiteral("orders"));
    s.lastSeenAt = d.optional<QDateTime>(QStringLiteral("lastSeenAt"));
    return s;
}

JSONValue TopSpender::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("personKey"), personKey)
        .field(QStringLiteral("email"), email)
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("apps"), apps)
        .field(QStringLiteral("spend"), spend)
        .field(QStringLiteral("orders"), orders)
        .field(QStringLiteral("lastSeenAt"), lastSeenAt)
        .object();
}

size_t qHash(const TopSpender &s, size_t seed)
{
    return Internal::hashFields(seed, s.personKey, s.email, s.name, s.apps, s.spend, s.orders, s.lastSeenAt);
}

SignInProviderStat SignInProviderStat::decode(CloudDecoder &d)
{
    SignInProviderStat s;
    s.appId = d.required<QString>(QStringLiteral("appId"));
    s.name = d.required<QString>(QStringLiteral("name"));
    s.newAccounts = d.required<qint64>(QStringLiteral("newAccounts"));
    s.forOtherApps = d.required<qint64>(QStringLiteral("forOtherApps"));
    return s;
}

JSONValue SignInProviderStat::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("appId"), appId)
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("newAccounts"), newAccounts)
        .field(QStringLiteral("forOtherApps"), forOtherApps)
        .object();
}

size_t qHash(const SignInProviderStat &s, size_t seed)
{
    return Internal::hashFields(seed, s.appId, s.name, s.newAccounts, s.forOtherApps);
}

bool Insights::isWeekly() const
{
    return days.size() > weeklyAfter;
}

QString Insights::bucketName() const
{
    return isWeekly() ? QStringLiteral("week") : QStringLiteral("day");
}

QList<QDateTime> Insights::dayDates() const
{
    QList<QDateTime> result;
    result.reserve(days.size());
    for (const QString &key : days) {
        const QDate date = QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            result.append(date.startOfDay());
    }
    return result;
}

QList<QDateTime> Insights::chartDates() const
{
    const QList<QDateTime> dates = dayDates();
    if (!isWeekly())
        return dates;
    QList<QDateTime> result;
    for (qsizetype i = 0; i < dates.size(); i += weekLength)
        result.append(dates.at(i));
    return result;
}

InsightSeries Insights::chartSeries() const
{
    if (!isWeekly())
        return series;
    return InsightSeries { weeklySeries(series.newUsersByApp), weeklyRoundedMeans(series.activeUsers),
        weeklySeries(series.revenueByApp) };
}

QString Insights::signInExclusionNote() const
{
    QStringList names;
    for (const SignInProviderStat &provider : signInProviders.value_or(QList<SignInProviderStat>()))
        names.append(provider.name);
    if (names.isEmpty())
        return {};
    return QStringLiteral(" \u00B7 excludes sign-in apps (") + names.join(QStringLiteral(", "))
        + QStringLiteral(")");
}

Insights Insights::decode(CloudDecoder &d)
{
    Insights i;
    i.range = d.required<InsightRange>(QStringLiteral("range"));
    i.days = d.required<QStringList>(QStringLiteral("days"));
    i.totals = d.required<InsightTotals>(QStringLiteral("totals"));
    i.series = d.required<InsightSeries>(QStringLiteral("series"));
    i.apps = d.requiredArray<InsightApp>(QStringLiteral("apps"));
    i.topSpenders = d.requiredArray<TopSpender>(QStringLiteral("topSpenders"));
    i.signInProviders = d.optionalArray<SignInProviderStat>(QStringLiteral("signInProviders"));
    i.economics = d.optional<UnitEconomics>(QStringLiteral("economics"));
    return i;
}

PELORIN_DEFINE_CLOUD_DECODE(Insights)

JSONValue Insights::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("range"), range)
        .field(QStringLiteral("days"), days)
        .field(QStringLiteral("totals"), totals)
        .field(QStringLiteral("series"), series)
        .field(QStringLiteral("apps"), apps)
        .field(QStringLiteral("topSpenders"), topSpenders)
        .field(QStringLiteral("signInProviders"), signInProviders)
        .field(QStringLiteral("economics"), economics)
        .object();
}

} // namespace Pelorin
