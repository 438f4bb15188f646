/*
 * Turns the loaded figures into finished strings, tiles, sort keys and table heights, so that the
 * page itself does no arithmetic on them. The headline tiles and the engagement row draw on the
 * same few helpers: usd for money, growth for the change line and stickiness for the ratio.
 * Missing or non-finite input is settled here, by a dash or a lowest sort key, before a number
 * reaches a widget. The row limits in the filter and height functions are shared rules: the page
 * builds its field and tables by them.
 */
#include "Cloud/InsightsText.h"

#include "PelorinKit/PLFormat.h"
#include "Shared/JSONValue.h"
#include "Shared/OutsideText.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace Pelorin::InsightsText {

// The order is that of allCases. The page turns a picker index back into a range through the same
// list, so the two must not be sorted apart.
QStringList rangeOptions()
{
    QStringList options;
    for (InsightRange range : allCases<InsightRange>())
        options.append(wireText(range));
    return options;
}

QString usd(double value)
{
    QString text = PLFormat::money(value, u"USD");
    // The test reads the unrounded value, so 999.99 keeps its cents, and fabs lets -1500 lose them
    // just as 1500 does.
    if (std::fabs(value) >= 1000) {
        static const QRegularExpression cents(QStringLiteral("\\.\\d\\d$"));
        // The digits are cut from the finished text, not rounded away: a text ending in 1,234.99
        // becomes one ending in 1,234.
        text.remove(cents);
    }
    return text;
}

ShownText subtitle(InsightRange range)
{
    return ShownText::ours(QStringLiteral("Every app, de-duplicated by person · %1 vs the %2 before")
                               .arg(label(range).toLower(), QString::number(days(range))));
}

GrowthLine growth(double current, double previous)
{
    // (c − p) / |p| written as a change against |p| itself.
    const double base = std::fabs(previous);
    // For previous -50 and current 25 the base is 50 and the line compares 125 with 50, a rise of
    // 150%. With a positive previous figure the sum is simply current.
    return growthLine(base + (current - previous), base, true);
}

QList<Tile> kpis(const InsightTotals &t)
{
    // For tiles whose second line is a related figure and not a change, hence the neutral colour.
    const auto plain = [](QString text) { return GrowthLine { std::move(text), NamedColor::Secondary }; };
    return {
        { QStringLiteral("Total users · all apps"), PLFormat::compact(t.uniquePeople),
            plain(PLFormat::compact(t.totalUsers) + QStringLiteral(" accounts across apps")),
            QStringLiteral("person.3") },
        { QStringLiteral("New users"), PLFormat::compact(t.newUsers), growth(t.newUsers, t.prevNewUsers),
            QStringLiteral("person.badge.plus") },
        { QStringLiteral("Active users"), PLFormat::compact(t.activeUsers),
            growth(t.activeUsers, t.prevActiveUsers), QStringLiteral("person.2") },
        { QStringLiteral("Revenue"), usd(t.revenue), growth(t.revenue, t.prevRevenue),
            QStringLiteral("dollarsign") },
        { QStringLiteral("Paying users"), PLFormat::compact(t.payingUsers),
            growth(t.payingUsers, t.prevPayingUsers), QStringLiteral("creditcard") },
        { QStringLiteral("ARPU · ARPPU"), usd(t.arpu),
            plain(usd(t.arppu) + QStringLiteral(" per paying user")), QStringLiteral("chart.pie") },
    };
}

QString stickiness(double dau, double mau)
{
    // Written as a negation so that a NaN mau is caught too, which mau <= 0 would let through. A
    // NaN or infinite ratio must stop here, before the conversion to an integer below.
    if (!(mau > 0) || !std::isfinite(dau / mau))
        return QStringLiteral("—");
    // 2 of 3 gives 66.67 and shows as 67%.
    return QString::number(qint64(std::round(100 * dau / mau))) + u'%';
}

QList<Figure> engagement(const Insights &insights)
{
    const InsightTotals &t = insights.totals;
    QList<Figure> figures {
        { ShownText::ours(QStringLiteral("DAU")), ShownText::ours(PLFormat::compact(t.dau)) },
        { ShownText::ours(QStringLiteral("WAU")), ShownText::ours(PLFormat::compact(t.wau)) },
        { ShownText::ours(QStringLiteral("MAU")), ShownText::ours(PLFormat::compact(t.mau)) },
        { ShownText::ours(QStringLiteral("Stickiness (DAU/MAU)")),
            ShownText::ours(stickiness(t.dau, t.mau)) },
        { ShownText::ours(QStringLiteral("Lifetime revenue")), ShownText::ours(usd(t.lifetimeRevenue)) },
    };
    // A missing provider list counts as an empty one and adds no figures. Provider names come from
    // outside, so they go through OutsideText, unlike the fixed labels above.
    for (const SignInProviderStat &provider : insights.signInProviders.value_or(QList<SignInProviderStat>()))
        figures.append({ OutsideText::sentence(QStringLiteral("Signed in with %1"), provider.name),
            ShownText::ours(QStringLiteral("%1 of %2 new")
                                .arg(PLFormat::compact(double(provider.forOtherApps)),
                                    PLFormat::compact(double(provider.newAccounts)))) });
    return figures;
}

double usageDeltaSortKey(const InsightApp &app)
{
    constexpr double lowest = std::numeric_limits<double>::lowest();
    if (app.prevUsage == 0)
        return lowest;
    // 150 after 100 gives 0.5, and a fall to nothing gives -1, still far above lowest. Returning a
    // finite number in place of NaN keeps comparisons between keys consistent.
    const double change = (app.usage - app.prevUsage) / app.prevUsage;
    return std::isfinite(change) ? change : lowest;
}

bool showsFilter(qsizetype apps)
{
    return apps >= 6;
}

QList<InsightApp> matching(const QList<InsightApp> &apps, const QString &filter)
{
    const QString needle = filter.trimmed();
    // The size test uses the unfiltered list. A filter text still held when the list drops below
    // six hides no rows, since the page then has no field in which to clear it.
    if (needle.isEmpty() || !showsFilter(apps.size()))
        return apps;
    QList<InsightApp> kept;
    for (const InsightApp &app : apps) {
        if (app.name.wire().contains(needle, Qt::CaseInsensitive))
            kept.append(app);
    }
    return kept;
}

QString noMatchText(const QString &filter)
{
    // Trimmed as in matching, so the text quoted is the text that was searched for.
    return OutsideText::sentence(QStringLiteral("No apps match “%1”."), filter.trimmed());
}

QString usageNote(InsightRange range)
{
    return QStringLiteral(
               "Usage = every count metric (requests, page views, events). Growth compares with the "
               "previous ")
        + QString::number(days(range)) + QStringLiteral(" days.");
}

int appsTableHeight(qsizetype rows)
{
    // No rows still take the room of one: 0 gives 64, 4 gives 154, and 15 or more give 484.
    return 30 * int(std::clamp<qsizetype>(rows, 1, 15)) + 34;
}

bool appsTableScrolls(qsizetype rows)
{
    // The limit must stay equal to the upper bound in appsTableHeight, or rows would be cut off
    // without a scroll bar.
    return rows > 15;
}

int spendersTableHeight(qsizetype entries)
{
    // 3 entries give 134, 15 or more give 542. There is no lower bound because the page makes this
    // table only when there are entries.
    return 34 * int(std::min<qsizetype>(entries, 15)) + 32;
}

QString orders(double orders)
{
    // NaN has no place in an integer range, so it is answered before the conversion.
    if (std::isnan(orders))
        return QStringLiteral("—");
    return QLocale().toString(saturatingInt64(orders));
}

QString browserSnippet()
{
    return QStringLiteral("pelorin.identify(user.id, { email: user.email, name: user.name, plan: 'pro' });\n"
                          "pelorin.revenue(49.99, { id: order.id, currency: 'USD', product: 'Pro plan' });");
}

QString serverSnippet()
{
    return QStringLiteral(
        "{ \"users\": [{ \"id\": \"u_123\", \"email\": \"ada@example.com\", \"plan\": \"pro\" }],\n"
        "  \"revenue\": [{ \"id\": \"order_981\", \"user_id\": \"u_123\", \"amount\": 49.99, \"currency\": "
        "\"USD\" "
        "}] }");
}

QUrl docsUrl(const QUrl &base)
{
    // The leading slash makes the path absolute: a base whose path is /a/b yields /docs on the
    // same host, not /a/docs.
    return base.resolved(QUrl(QStringLiteral("/docs#4b-users-revenue-and-errors-same-endpoint")));
}

} // namespace Pelorin::InsightsText
