/*
 * Checks the values behind the overview before anything is painted: comparison lines, tiles, the
 * three chart cards, per-app stacks, growth badges and sparkline geometry. Most overview slots
 * take a sample, change a few of its fields and pass it to kpiTiles or overviewCards, then compare
 * the plain structs that come back. Tiles and cards are read by position, so their order is part
 * of what is checked. A thread through the slots is the difference between zero, absent and not
 * finite: a missing count may be 0, but a missing rate or latency has to stay a gap.
 */
#include "Charts/ChartPalette.h"
#include "Charts/KPITiles.h"
#include "Charts/OverviewSeries.h"
#include "Charts/SparklineShape.h"
#include "OverviewSample.h"
#include "PelorinKit/GrowthLabel.h"
#include "PelorinKit/SeriesFolding.h"
#include "TestRegistry.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace Pelorin;
using Opt = std::optional<double>;

namespace {

// NaN is not equal to itself, so the tables use it only as input and expect an empty optional
// where it should turn into a gap.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Puts a readable "Other" in place of the reserved key, so the expected lists don't depend on how
// that key is spelled.
QStringList keys(const QList<ChartSeriesData> &series)
{
    QStringList result;
    for (const auto &s : series)
        result << (s.key == SeriesFolding::otherKey ? QStringLiteral("Other") : s.key);
    return result;
}

// A tile's detail as the tiles make it: our words in their colour.
KPIDetail kpiDetail(const QString &text, NamedColor color = NamedColor::Secondary)
{
    return { ShownText::ours(text), color };
}

QStringList titles(const QList<KPITile> &tiles)
{
    QStringList result;
    for (const auto &tile : tiles)
        result << tile.title;
    return result;
}

// The label is the id in upper case, which lets stackByApp tell whether label and key were mixed
// up.
AppDailySeries daily(
    const QString &id, QList<double> values, const QString &color = QStringLiteral("#199e70"))
{
    return { Outside(id), Outside(id.toUpper()), color, std::move(values) };
}

} // namespace

class tst_Overview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void comparison_data()
    {
        // Opt() is a figure that is absent, which is not the same input as Opt(0), though as the
        // previous figure both lead to "No prior data".
        QTest::addColumn<Opt>("current");
        QTest::addColumn<Opt>("previous");
        QTest::addColumn<bool>("upIsGood");
        QTest::addColumn<QString>("text");
        QTest::addColumn<NamedColor>("color");
        const QString none = QStringLiteral("No prior data");
        const QString flat = QStringLiteral("\u2014 no change vs previous");
        QTest::newRow("previous 0 is no prior data, not a rise")
            << Opt(120) << Opt(0) << true << none << NamedColor::Secondary;
        QTest::newRow("previous absent") << Opt(5) << Opt() << true << none << NamedColor::Secondary;
        QTest::newRow("current absent") << Opt() << Opt(5) << false << none << NamedColor::Secondary;
        QTest::newRow("infinite change") << Opt(kInf) << Opt(5) << true << none << NamedColor::Secondary;
        // (1010 − 1000) / 1000 is 1.0%. With the next row, where 0.4% reads as flat, this places
        // the limit for "no change" above 0.4% and no higher than 1%.
        QTest::newRow("1% rise of a good measure is green")
            << Opt(1010) << Opt(1000) << true << QStringLiteral("\u25B2 1.0% vs previous")
            << NamedColor::Green;
        QTest::newRow("0.4% rise is no change")
            << Opt(1004) << Opt(1000) << true << flat << NamedColor::Secondary;
        // (0.01 − 0.02) / 0.02 is −50%. The arrow follows the sign, and the colour follows the
        // sign together with upIsGood.
        QTest::newRow("fall of a bad measure is green")
            << Opt(0.01) << Opt(0.02) << false << QStringLiteral("\u25BC 50.0% vs previous")
            << NamedColor::Green;
        QTest::newRow("rise of a bad measure is red")
            << Opt(0.03) << Opt(0.02) << false << QStringLiteral("\u25B2 50.0% vs previous")
            << NamedColor::Red;
        QTest::newRow("fall of a good measure is red")
            << Opt(900) << Opt(1000) << true << QStringLiteral("\u25BC 10.0% vs previous") << NamedColor::Red;
        // (−50 − (−100)) / −100 is −0.5, so a value that went up shows as a fall. Dividing by the
        // absolute previous value would turn both the arrow and the colour around.
        QTest::newRow("divides by a negative previous itself")
            << Opt(-50) << Opt(-100) << true << QStringLiteral("\u25BC 50.0% vs previous") << NamedColor::Red;
    }
    void comparison()
    {
        QFETCH(Opt, current);
        QFETCH(Opt, previous);
        QFETCH(bool, upIsGood);
        QFETCH(QString, text);
        QFETCH(NamedColor, color);
        QCOMPARE(kpiComparison(current, previous, upIsGood), kpiDetail(text, color));
    }

    void growthLineNamesItsOwnTextForNoPriorFigure()
    {
        const QString none = QStringLiteral("No prior visitors");
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The caller's own text is used only where there is no prior figure.
        QCOMPARE(growthLine(5, 0, true, none), (GrowthLine { none, NamedColor::Secondary }));
        QCOMPARE(growthLine(1125, 1000, true, none),
            (GrowthLine { QStringLiteral("\u25B2 12.5% vs previous"), NamedColor::Green }));
    }

    void tileSet_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("pageViews");
        QTest::addColumn<QStringList>("expected");
        // Apps may peak at different moments, so a sum of peaks can be higher than the number of
        // users active at any one time. The single-app title says "peak" instead.
        const QString users = QStringLiteral("Active users (sum of app peaks)");
        QTest::newRow("all apps with page views")
            << false << true
            << QStringList { "Requests \u00B7 all apps", "Error rate \u00B7 all apps",
                   "p95 latency \u00B7 all apps", users, "Page views", "Apps reporting" };
        QTest::newRow("all apps without page views")
            << false << false
            << QStringList { "Requests \u00B7 all apps", "Error rate \u00B7 all apps",
                   "p95 latency \u00B7 all apps", users, "Apps reporting" };
        QTest::newRow("single app with page views")
            << true << true
            << QStringList { "Requests", "Error rate", "p95 latency", "Active users (peak)", "Page views" };
        QTest::newRow("single app without page views")
            << true << false
            << QStringList { "Requests", "Error rate", "p95 latency", "Active users (peak)" };
    }
    void tileSet()
    {
        QFETCH(bool, single);
        QFETCH(bool, pageViews);
        QFETCH(QStringList, expected);
        auto overview = Test::overviewSample(3);
        // The sample is left without page views otherwise, and the tile is then missing altogether
        // rather than showing a dash.
        if (pageViews)
            overview.totals.pageViews = 5000;
        const auto tiles = kpiTiles(overview, single);
        QCOMPARE(titles(tiles), expected);
        // Only the first four tiles are in every variant and at the same place; those after them
        // depend on the two flags.
        const QStringList symbols { "arrow.left.arrow.right", "exclamationmark.triangle", "speedometer",
            "person.2" };
        for (int i = 0; i < symbols.size(); ++i)
            QCOMPARE(tiles.at(i).symbol, symbols.at(i));
    }

    void tileValuesAndDetails()
    {
        auto overview = Test::overviewSample(3);
        // Page views must be set here: their tile takes index 4 and puts the apps tile at 5, which
        // the checks below count on.
        overview.totals.pageViews = 5000;
        overview.previous.pageViews = 0;
        overview.totals.apps = 5;
        const auto tiles = kpiTiles(overview, false);
        // A tile without a detail gives "none", so a missing one fails the comparison instead of
        // reading an empty optional.
        const auto detail
            = [&](int i) { return tiles.at(i).detail.value_or(kpiDetail(QStringLiteral("none"))); };
        QCOMPARE(tiles.at(0).value, QStringLiteral("1.2K"));
        QCOMPARE(detail(0), kpiDetail(QStringLiteral("\u25B2 20.0% vs previous"), NamedColor::Green));
        QCOMPARE(tiles.at(1).value, QStringLiteral("1.0%"));
        // For error rate and latency a fall is the good direction, hence green with a downward
        // arrow.
        QCOMPARE(detail(1), kpiDetail(QStringLiteral("\u25BC 50.0% vs previous"), NamedColor::Green));
        QCOMPARE(tiles.at(2).value, QStringLiteral("180ms"));
        QCOMPARE(detail(2), kpiDetail(QStringLiteral("\u25BC 10.0% vs previous"), NamedColor::Green));
        QCOMPARE(detail(3).text, QStringLiteral("\u2014 no change vs previous"));
        QCOMPARE(tiles.at(4).value, QStringLiteral("5K"));
        QCOMPARE(detail(4), kpiDetail(QStringLiteral("No prior data"), NamedColor::Secondary));
        QCOMPARE(tiles.at(5).value, QStringLiteral("3")); // no appsReporting: the count of apps
        QCOMPARE(detail(5), kpiDetail(QStringLiteral("of 5 apps"), NamedColor::Secondary));

        // A reported count now takes precedence over the number of apps in the list, 3. With the
        // total gone there is nothing to put after "of", so the tile loses its detail.
        overview.totals.appsReporting = 2;
        overview.totals.apps.reset();
        // Without a previous latency only the comparison goes; the current value still shows.
        overview.previous.p95LatencyMs.reset();
        auto changed = kpiTiles(overview, false);
        QCOMPARE(changed.at(5).value, QStringLiteral("2"));
        QVERIFY(!changed.at(5).detail);
        QCOMPARE(changed.at(2).value, QStringLiteral("180ms"));
        QCOMPARE(changed.at(2).detail->text, QStringLiteral("No prior data"));

        // The other way round: the value becomes a dash, and the detail stays "No prior data"
        // although a previous figure exists.
        overview.totals.p95LatencyMs.reset();
        overview.previous.p95LatencyMs = 200;
        changed = kpiTiles(overview, false);
        QCOMPARE(changed.at(2).value, QStringLiteral("\u2014"));
        QCOMPARE(changed.at(2).detail->text, QStringLiteral("No prior data"));
    }

    void requestSeriesFoldFromNineApps_data()
    {
        QTest::addColumn<int>("apps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("8 apps: 8 series, no Other")
            << 8 << QStringList { "app0", "app1", "app2", "app3", "app4", "app5", "app6", "app7" };
        // The ninth app folds two at once, app7 and app8, so the chart goes from eight series to
        // seven and Other, and never has more than eight.
        QTest::newRow("9 apps: 7 series and Other")
            << 9 << QStringList { "app0", "app1", "app2", "app3", "app4", "app5", "app6", "Other" };
        QTest::newRow("no apps: no series") << 0 << QStringList {};
    }
    void requestSeriesFoldFromNineApps()
    {
        QFETCH(int, apps);
        QFETCH(QStringList, expected);
        // The cards come as requests, error rate and latency. The empty last argument means no
        // drilling.
        const auto cards = overviewCards(Test::overviewSample(apps), false, {});
        QCOMPARE(cards.size(), 3);
        QCOMPARE(keys(cards.at(0).chart.series), expected);
        // Percentiles of separate apps can't be added up to a joint one, so the latency card shows
        // the same kept apps and simply leaves out the folded ones.
        expected.removeAll(QStringLiteral("Other"));
        QCOMPARE(keys(cards.at(2).chart.series), expected); // latency never has Other
        for (const auto &s : cards.at(2).chart.series)
            QCOMPARE(s.appId, std::optional(s.key));
    }

    void otherSumsFoldedAppsAndTiesKeepTheEarlierApp()
    {
        // Only the app's total changes, and the ranking goes by that. The bucket entries keep
        // app8's 900, which is why Other starts at 800 + 900 = 1700.
        auto overview = Test::overviewSample(9);
        // app6 and app8 tie for the seventh place: the earlier one stays.
        overview.apps[8].requests = overview.apps[6].requests;
        const auto cards = overviewCards(overview, false, {});
        const auto &series = cards.at(0).chart.series;
        QCOMPARE(keys(series).at(6), QStringLiteral("app6"));
        const auto &other = series.last();
        QCOMPARE(other.label, QStringLiteral("Other (2 apps)"));
        QCOMPARE(other.color, ChartPalette::fromHex(SeriesFolding::otherColor));
        // Other stands for several apps, so it has no single one to open.
        QVERIFY(!other.appId);
        // Bucket 0: app7 (800) + app8 (900); bucket 2 has no entries at all.
        QCOMPARE(other.values, (QList<Opt> { 1700, 1702, 0, 1706 }));
    }

    void missingEntriesAreZeroForRequestsAndGapsForLatencyAndErrorRate()
    {
        // Five apps stay below the folding limit, so each has a series at its own index.
        const auto cards = overviewCards(Test::overviewSample(5), true, {});
        const auto &app1 = cards.at(0).chart.series.at(1);
        // No entry means no requests were counted, so the bar is 0. For the same two buckets the
        // latency below is unknown and has to break the line; a 0 there would read as an instant
        // response.
        QCOMPARE(app1.values, (QList<Opt> { 200, 0, 0, 203 }));
        QCOMPARE(app1.color, ChartPalette::fromHex(u"#d95926"));
        QCOMPARE(cards.at(0).chart.series.at(4).color, ChartPalette::accent()); // "red" does not parse
        QCOMPARE(cards.at(2).chart.series.at(1).values, (QList<Opt> { 51, std::nullopt, std::nullopt, 54 }));
        // app0 has an entry in bucket 3 but no p95 there.
        QCOMPARE(cards.at(2).chart.series.at(0).values, (QList<Opt> { 50, 51, std::nullopt, std::nullopt }));
        // One line for all apps, as a ratio of sums: bucket 0 gives 10 / 1500, about 0.0067.
        // Averaging the five apps' own rates would give about 0.0054, because small apps would
        // weigh as much as large ones.
        const auto &rate = cards.at(1).chart.series;
        QCOMPARE(rate.size(), 1);
        QCOMPARE(rate.first().label, QStringLiteral("Error rate"));
        // Bucket 0: errors 0+1+2+3+4 over requests 100+200+...+500.
        QCOMPARE(rate.first().values.at(0), Opt(10.0 / 1500));
        QCOMPARE(rate.first().values.at(2), Opt()); // no requests: a gap
    }

    void cardTexts_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("drill");
        QTest::addColumn<QStringList>("expected"); // title|subtitle|height per card
        // Only the Requests card has a different height in the two rows, 220 against 200; the
        // other two stay at 170.
        QTest::newRow("all apps, drilling")
            << false << true
            << QStringList { "Requests by app|Count per interval \u00B7 click a bar to drill in|220",
                   "Error rate|errors \u00F7 requests, all apps combined|170",
                   "p95 latency by app|latency_ms distribution|170" };
        QTest::newRow("one app, no drilling")
            << true << false
            << QStringList { "Requests|Count per interval|200", "Error rate|errors \u00F7 requests|170",
                   "p95 latency|latency_ms distribution|170" };
    }
    void cardTexts()
    {
        QFETCH(bool, single);
        QFETCH(bool, drill);
        QFETCH(QStringList, expected);
        QStringList drilled;
        // Both branches need the same type, so the second is an explicit empty std::function,
        // which converts to false. The lambda holds drilled by reference and must not outlive this
        // slot.
        const auto onDrill = drill ? std::function([&](const QString &id) { drilled << id; })
                                   : std::function<void(const QString &)>();
        const auto cards = overviewCards(Test::overviewSample(3), single, onDrill);
        QStringList texts;
        for (const auto &card : cards)
            texts << card.title + u'|' + card.subtitle + u'|' + QString::number(card.chart.height);
        QCOMPARE(texts, expected);
        QCOMPARE(cards.at(0).chart.kind, ChartKind::StackedBar);
        QCOMPARE(cards.at(1).chart.kind, ChartKind::Line);
        QCOMPARE(cards.at(2).chart.kind, ChartKind::Line);
        QCOMPARE(bool(cards.at(0).chart.onDrill), drill);
        // The error rate combines all apps, so a click on it could not name one; it has no handler
        // even when drilling is on.
        QVERIFY(!cards.at(1).chart.onDrill);
        QCOMPARE(bool(cards.at(2).chart.onDrill), drill);
        // The same 1234 goes to two cards: a count becomes 1.2K, and milliseconds become 1.23s.
        // The error rate takes a fraction, so 0.05 is 5.0%.
        QCOMPARE(cards.at(0).chart.format(1234), QStringLiteral("1.2K"));
        QCOMPARE(cards.at(1).chart.format(0.05), QStringLiteral("5.0%"));
        QCOMPARE(cards.at(2).chart.format(1234), QStringLiteral("1.23s"));
        for (const auto &card : cards) {
            QCOMPARE(card.chart.buckets.size(), 4);
            QCOMPARE(card.chart.bucketSeconds, 3600);
            QVERIFY(!card.chart.summary);
        }
    }

    void emptyRangeShowsTheEmptyText()
    {
        // With 0 as its second argument the sample has no buckets. The cards are still made, and
        // the model is what reports them as empty.
        for (const auto &card : overviewCards(Test::overviewSample(3, 0), false, {})) {
            TimeChartModel model;
            model.setInputs(card.chart);
            QVERIFY(model.isEmpty());
            QCOMPARE(model.inputs().emptyLabel, QStringLiteral("No data in this range"));
        }
    }

    void stackByApp_data()
    {
        QTest::addColumn<QList<AppDailySeries>>("input");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<Opt>>("lastValues");
        QList<AppDailySeries> ten;
        // The totals run from 11 for s0 down to 2 for s9, so the input is already in ranking
        // order.
        for (int i = 0; i < 10; ++i)
            ten << daily(QStringLiteral("s%1").arg(i), { double(10 - i), 1 });
        // Other sums s7, s8 and s9 day by day: 3 + 2 + 1 = 6, then 1 + 1 + 1 = 3.
        QTest::newRow("ten series: seven and Other (3)")
            << ten << QStringList { "s0", "s1", "s2", "s3", "s4", "s5", "s6", "Other (3)" }
            << QList<Opt> { 6, 3 };
        auto zeroFolded = ten;
        for (int i = 7; i < 10; ++i)
            zeroFolded[i].values = { 0, 0 };
        QTest::newRow("folded series all zero: no Other")
            << zeroFolded << QStringList { "s0", "s1", "s2", "s3", "s4", "s5", "s6" } << QList<Opt> { 4, 1 };
        // The total decides, not the single days: c has −1 and 1, which cancel to 0, so it goes
        // the way of b.
        QTest::newRow("kept series with total 0 is dropped, not folded")
            << QList { daily("a", { 5 }), daily("b", { 0 }), daily("c", { -1, 1 }), daily("d", { 3 }) }
            << QStringList { "a", "d" } << QList<Opt> { 3 };
        QTest::newRow("NaN in a shown series is a gap, and it is still shown")
            << QList { daily("a", { 1, kNaN, kInf, 2 }) } << QStringList { "a" }
            << QList<Opt> { 1, std::nullopt, std::nullopt, 2 };
        auto uneven = ten.mid(0, 9);
        // s6, s7 and s8 now all total 5, and the earliest keeps the seventh place. In Other the
        // shorter list counts as 0 past its end, so the last two days are s8's 2 and 3 alone.
        uneven[7].values = { 1, 1, 1, 1, 1 };
        uneven[8].values = { 0, 0, 0, 0, 0, 2, 3 }; // ties with s6, which is earlier
        QTest::newRow("folded lengths 5 and 7: Other has 7")
            << uneven << QStringList { "s0", "s1", "s2", "s3", "s4", "s5", "s6", "Other (2)" }
            << QList<Opt> { 1, 1, 1, 1, 1, 2, 3 };
        // Eight series fold here into seven and "Other (1)", whereas the request card still shows
        // eight apps unfolded. Adding NaN gives NaN, so that day is a gap and not a partial sum.
        auto nanFolded = ten.mid(0, 8);
        nanFolded[7].values = { 1, kNaN };
        QTest::newRow("NaN sum in Other is a gap")
            << nanFolded << QStringList { "s0", "s1", "s2", "s3", "s4", "s5", "s6", "Other (1)" }
            << QList<Opt> { 1, std::nullopt };
    }
    void stackByApp()
    {
        QFETCH(QList<AppDailySeries>, input);
        QFETCH(QStringList, expected);
        QFETCH(QList<Opt>, lastValues);
        const auto output = InsightChartSeries::stackByApp(input);
        QStringList labels;
        // Other goes in by its label, so the count in its brackets is checked too.
        for (const auto &s : output)
            labels << (s.key == SeriesFolding::otherKey ? s.label : s.key);
        QCOMPARE(labels, expected);
        // last() needs a list that isn't empty, so each row has to expect at least one series. The
        // comparison above has already ended the slot if the labels differ.
        QCOMPARE(output.last().values, lastValues);
        for (const auto &s : output) {
            QCOMPARE(bool(s.appId), s.key != SeriesFolding::otherKey);
            if (s.key != SeriesFolding::otherKey)
                QCOMPARE(s.label, s.key.toUpper());
        }
    }

    void stackByAppColours()
    {
        const auto output
            = InsightChartSeries::stackByApp({ daily("a", { 1 }, " #FFAA00 "), daily("b", { 1 }, "red") });
        // Spaces around the hex value and its letter case don't matter; a colour name does not
        // parse and gives the accent.
        QCOMPARE(output.at(0).color, QColor(0xff, 0xaa, 0x00));
        QCOMPARE(output.at(1).color, ChartPalette::accent());
    }

    void growthBadge_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("previous");
        QTest::addColumn<bool>("upIsGood");
        QTest::addColumn<QString>("text");
        QTest::addColumn<NamedColor>("color");
        QTest::addColumn<QString>("toolTip");
        // A previous 0 has no percentage. Whether the current figure is 0 as well decides between
        // "new" and the dash of the next row.
        QTest::newRow("new") << 5.0 << 0.0 << true << "new" << NamedColor::Secondary
                             << "New this period (nothing in the previous one)";
        QTest::newRow("none") << 0.0 << 0.0 << true << "\u2014" << NamedColor::Secondary
                              << "No activity in either period";
        // 0.2% counts as flat. The badge rounds to whole percents, where the comparison lines keep
        // one decimal.
        QTest::newRow("flat") << 100.2 << 100.0 << true << "\u00B10%" << NamedColor::Secondary
                              << "No change vs previous";
        QTest::newRow("good rise") << 150.0 << 100.0 << true << "\u25B2 50%" << NamedColor::Green
                                   << "vs previous period";
        QTest::newRow("bad rise") << 150.0 << 100.0 << false << "\u25B2 50%" << NamedColor::Red
                                  << "vs previous period";
        QTest::newRow("good fall") << 50.0 << 100.0 << false << "\u25BC 50%" << NamedColor::Green
                                   << "vs previous period";
    }
    void growthBadge()
    {
        QFETCH(double, current);
        QFETCH(double, previous);
        QFETCH(bool, upIsGood);
        QFETCH(QString, text);
        QFETCH(NamedColor, color);
        QFETCH(QString, toolTip);
        QCOMPARE(growthBadgeStyle(current, previous, upIsGood), (GrowthBadgeStyle { text, color, toolTip }));
    }

    void sparklineShape_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<QPolygonF>>("runs");
        QTest::addColumn<double>("baseline");
        // Five values over a width of 40 stand 10 apart, and 10 is the highest, so y is 10 minus
        // the value. The NaN at x = 20 ends the first run, and the next starts at 30: the missing
        // place is kept, not closed up.
        QTest::newRow("breaks at NaN, zero on the bottom")
            << QList<double> { 0, 10, kNaN, 5, 5 }
            << QList<QPolygonF> { QPolygonF({ { 0, 10 }, { 10, 0 } }), QPolygonF({ { 30, 5 }, { 40, 5 } }) }
            << 10.0;
        // The range is now −5 to 5, so zero lies halfway up at y = 5, and the baseline goes with
        // it.
        QTest::newRow("negative values lift the base")
            << QList<double> { -5, 5 } << QList<QPolygonF> { QPolygonF({ { 0, 10 }, { 40, 0 } }) } << 5.0;
        // A single value has no spacing to divide the width by, so it is placed at x = 20. As the
        // highest value of the range 0 to 3 it touches the top.
        QTest::newRow("one value sits in the middle")
            << QList<double> { 3 } << QList<QPolygonF> { QPolygonF({ { 20, 0 } }) } << 10.0;
        // Highest and lowest are both 0, so scaling by their difference would divide by zero; the
        // line lies at the bottom instead.
        QTest::newRow("all zero lies on the bottom")
            << QList<double> { 0, 0 } << QList<QPolygonF> { QPolygonF({ { 0, 10 }, { 40, 10 } }) } << 10.0;
        QTest::newRow("nothing finite draws nothing")
            << QList<double> { kInf, kNaN } << QList<QPolygonF> {} << 10.0;
    }
    void sparklineShape()
    {
        QFETCH(QList<double>, values);
        QFETCH(QList<QPolygonF>, runs);
        QFETCH(double, baseline);
        // The y axis points down: 0 is the top of this rectangle and 10 its bottom.
        const auto shape = SparklineShape::fit(values, QRectF(0, 0, 40, 10));
        QCOMPARE(shape.runs, runs);
        QCOMPARE(shape.baseline, baseline);
    }
};

PELORIN_TEST(tst_Overview)
#include "tst_Overview.moc"
