/*
 * Feeds small hand-made inputs to a chart model and checks the answers, with no widget or real
 * plot behind it. A test builds series with the helpers below, wraps them with a kind and a number
 * of buckets, passes them to setInputs, and then reads legend rows, points or flags. Tests that go
 * from a position to a bucket or value also pass a fake geometry, whose simple arithmetic lets the
 * expected results be worked out by hand. Models are local to their test, so hidden series and
 * hover don't carry over from one test to the next. Most tables hold plain ints for enums and cast
 * them back before use.
 */
#include "Charts/TimeChartModel.h"
#include "TestRegistry.h"

#include <QTest>
#include <cmath>

using namespace Pelorin;

namespace {
using Values = QList<std::optional<double>>;
// Marks a missing value, which the tests keep apart from 0: it breaks a line, stays out of a mean
// and sorts last.
constexpr auto none = std::nullopt;

// The label differs from the key, so a check on keys can't pass by reading labels. Without an
// appId the series has nothing to drill into.
ChartSeriesData series(const QString &key, Values values, std::optional<QString> appId = {})
{
    return ChartSeriesData { key, ShownText::ours(key + QStringLiteral(" label")), Qt::blue,
        std::move(values), std::move(appId) };
}

// The number of buckets is set apart from the length of the values, so a test can make a series
// too short or too long for its chart.
TimeChartInputs inputs(QList<ChartSeriesData> s, ChartKind kind, int buckets)
{
    TimeChartInputs in;
    // Buckets are consecutive days in UTC, so no clock change can make them uneven. With 0 the
    // list stays empty.
    for (int i = 0; i < buckets; ++i)
        in.buckets << QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC).addDays(i);
    in.series = std::move(s);
    in.kind = kind;
    return in;
}

// Keeps the row order, so comparing the result checks the sorting as well as the content.
QStringList legendKeys(const TimeChartModel &model)
{
    QStringList keys;
    for (const auto &row : model.legendRows())
        keys << row.series->key;
    return keys;
}

// QSet iterates in no fixed order, so the keys are sorted before they are compared. Expected lists
// must therefore be written in alphabetical order.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Positions: bucket i sits at x = 10 * i; the category is answered only when `categories` is set.
class FakeGeometry final : public ChartGeometry
{
public:
    // When off, categoryAt gives no answer and the bucket has to be found from positionOf instead.
    bool categories = false;
    double valueScale = 1; // y value = y / valueScale
    std::optional<QRectF> plotFrame() const override { return QRectF(0, 0, 100, 100); }
    std::optional<QString> categoryAt(double x) const override
    {
        if (!categories)
            return std::nullopt;
        // Rounds to the nearest bucket without checking that it exists: x = 31 gives "3", and x =
        // 200 gives "20" even when the chart has five buckets.
        return QString::number(int(std::lround(x / 10)));
    }
    std::optional<double> positionOf(const QString &category) const override
    {
        // Reads the category as a bucket index in decimal, so "2" sits at x = 20. Text that isn't
        // a number would land at 0.
        return category.toInt() * 10.0;
    }
    // The value grows with y, unlike screen coordinates, so at scale 1 a test can write the value
    // it means as y.
    std::optional<double> valueAt(double y) const override { return y / valueScale; }
};
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class tst_TimeChartModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void legendSortsByValueStableWithAbsentLast()
    {
        TimeChartModel model;
        model.setInputs(
            inputs({ series("A", { 5 }), series("B", { none }), series("C", { 9 }), series("D", { 5 }) },
                ChartKind::StackedBar, 1));
        // A and D tie at 5 and keep their input order.
        QCOMPARE(legendKeys(model), QStringList({ "C", "A", "D", "B" }));
        // A value of 0 would also have sorted last, so this checks that B's value is really
        // missing.
        QVERIFY(!model.legendRows().last().value);
    }

    void legendSummary_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("summary"); // -1: absent
        QTest::addColumn<double>("expected");
        QTest::newRow("bars default to the sum") << int(ChartKind::StackedBar) << -1 << 6.0;
        // The values 2, none, 0, 4 add up to 6 over three present entries, which gives 2. Counting
        // the gap would give 1.5, and dropping the zero would give 3.
        QTest::newRow("lines default to the mean of present values, zeros included")
            << int(ChartKind::Line) << -1 << 2.0;
        QTest::newRow("a given summary overrides the kind")
            << int(ChartKind::Line) << int(ChartSummaryMode::Sum) << 6.0;
    }
    void legendSummary()
    {
        QFETCH(int, kind);
        QFETCH(int, summary);
        QFETCH(double, expected);
        auto in = inputs({ series("A", { 2, none, 0, 4 }) }, ChartKind(kind), 4);
        // With -1 the summary is left unset, so the kind decides.
        if (summary >= 0)
            in.summary = ChartSummaryMode(summary);
        TimeChartModel model;
        model.setInputs(in);
        QCOMPARE(model.legendRows().first().value, std::optional(expected));
    }

    // A adds up to infinity and B to NaN. Neither can be shown as a number, so both rows must come
    // back without a value.
    void infiniteSummaryHasNoValue()
    {
        TimeChartModel model;
        model.setInputs(
            inputs({ series("A", { INFINITY, 1 }), series("B", { NAN }) }, ChartKind::StackedBar, 2));
        QVERIFY(!model.legendRows().at(0).value);
        QVERIFY(!model.legendRows().at(1).value);
    }

    void toggleAndIsolate_data()
    {
        QTest::addColumn<QStringList>("script"); // "key" toggles, "+key" isolates
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("toggle hides") << QStringList { "A" } << QStringList { "A" };
        QTest::newRow("toggle twice shows") << QStringList { "A", "A" } << QStringList {};
        // With A and C hidden, hiding B would leave an empty chart, so the hidden set is cleared
        // instead.
        QTest::newRow("hiding the last shown shows all") << QStringList { "A", "C", "B" } << QStringList {};
        QTest::newRow("isolate hides the others") << QStringList { "+B" } << QStringList { "A", "C" };
        QTest::newRow("isolate again shows all") << QStringList { "+B", "+B" } << QStringList {};
        // Isolating looks at what ends up shown, not at the state before: B comes back and the
        // other two go.
        QTest::newRow("isolating a hidden series shows it alone")
            << QStringList { "B", "+B" } << QStringList { "A", "C" };
    }
    void toggleAndIsolate()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, hidden);
        TimeChartModel model;
        model.setInputs(
            inputs({ series("A", { 1 }), series("B", { 2 }), series("C", { 3 }) }, ChartKind::StackedBar, 1));
        // The steps act on one model in turn, so each starts from the hidden set the last one
        // left. The second argument selects isolating.
        for (const auto &step : script)
            model.toggle(step.startsWith('+') ? step.mid(1) : step, step.startsWith('+'));
        QCOMPARE(sorted(model.hidden()), hidden);
        QCOMPARE(model.visible().size(), 3 - hidden.size());
    }

    void newKeysRepairTheHiddenSetAndClearHover()
    {
        TimeChartModel model;
        model.setInputs(
            inputs({ series("A", { 1 }), series("B", { 2 }), series("C", { 3 }) }, ChartKind::StackedBar, 1));
        model.toggle("A", false);
        model.toggle("B", false);
        model.setHover(0);
        // The same three keys in a new order. Hidden series are remembered by key, so A and B stay
        // hidden at their new places, but the change of order clears the hover.
        model.setInputs(
            inputs({ series("B", { 1 }), series("C", { 2 }), series("A", { 5 }) }, ChartKind::StackedBar, 1));
        QCOMPARE(sorted(model.hidden()), QStringList({ "A", "B" }));
        QVERIFY(!model.hover());

        model.setHover(0);
        model.setInputs(
            inputs({ series("B", { 7 }), series("C", { 8 }), series("A", { 9 }) }, ChartKind::StackedBar, 1));
        QCOMPARE(model.hover(), std::optional(0)); // same keys and buckets: nothing changes
        QCOMPARE(model.hidden().size(), 2);

        // C, the one series still shown, is gone. A and B were both hidden, so keeping the set
        // would leave nothing to see.
        model.setInputs(inputs({ series("A", { 1 }), series("B", { 2 }) }, ChartKind::StackedBar, 1));
        QVERIFY(model.hidden().isEmpty()); // every key hidden: all shown
        model.setHover(0);
        // The keys are unchanged here. Going from one bucket to three is enough to drop the hover,
        // whose index belonged to the old buckets.
        model.setInputs(inputs({ series("A", { 1 }), series("B", { 2 }) }, ChartKind::StackedBar, 3));
        QVERIFY(!model.hover());
    }

    void points_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("buckets");
        // A point lists its bucket, series key, value, segment number and whether it is drawn as a
        // lone dot.
        QTest::addColumn<QList<TimeChartModel::Point>>("points");
        using P = TimeChartModel::Point;
        // The 1 stands alone in segment 0. The gap at bucket 1 opens segment 1, which joins 2 and
        // 3.
        QTest::newRow("line broken at a gap, lone value is a dot")
            << int(ChartKind::Line) << Values { 1, none, 2, 3 } << 4
            << QList<P> { { 0, u"A", 1, 0, true }, { 2, u"A", 2, 1, false }, { 3, u"A", 3, 1, false } };
        // Only the 4 is left, yet it stays in segment 0 and isn't marked as a dot, which is for
        // lines.
        QTest::newRow("bars skip zeros without a new segment")
            << int(ChartKind::StackedBar) << Values { 0, 4, 0 } << 3 << QList<P> { { 1, u"A", 4, 0, false } };
        QTest::newRow("lines draw zeros")
            << int(ChartKind::Line) << Values { 0, 4, 0 } << 3
            << QList<P> { { 0, u"A", 0, 0, false }, { 1, u"A", 4, 0, false }, { 2, u"A", 0, 0, false } };
        QTest::newRow("short values are absent past their end")
            << int(ChartKind::Line) << Values { 1 } << 3 << QList<P> { { 0, u"A", 1, 0, true } };
        // The drawn 1 is not a dot, unlike in the row above, because another value follows it in
        // the list even though that value has no bucket.
        QTest::newRow("values past the buckets are never drawn")
            << int(ChartKind::Line) << Values { 1, 2, 3 } << 1 << QList<P> { { 0, u"A", 1, 0, false } };
        QTest::newRow("no buckets, no points") << int(ChartKind::Line) << Values { 1, 2 } << 0 << QList<P> {};
    }
    void points()
    {
        QFETCH(int, kind);
        QFETCH(Values, values);
        QFETCH(int, buckets);
        QFETCH(QList<TimeChartModel::Point>, points);
        TimeChartModel model;
        model.setInputs(inputs({ series("A", values) }, ChartKind(kind), buckets));
        QCOMPARE(model.points(), points);
    }

    void emptiness_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("buckets");
        QTest::addColumn<bool>("empty");
        QTest::newRow("all zero bars") << int(ChartKind::StackedBar) << Values { 0, none } << 2 << true;
        QTest::newRow("all zero lines") << int(ChartKind::Line) << Values { 0, 0 } << 2 << true;
        // NaN isn't zero, so the chart doesn't count as empty although there is no usable number
        // in it.
        QTest::newRow("NaN counts as data") << int(ChartKind::Line) << Values { NAN } << 1 << false;
        // The 5 has no bucket and would not be drawn, but it still keeps the chart from being
        // empty.
        QTest::newRow("entries past the buckets count")
            << int(ChartKind::Line) << Values { 0, 5 } << 1 << false;
        QTest::newRow("no buckets") << int(ChartKind::Line) << Values { 5 } << 0 << true;
    }
    void emptiness()
    {
        QFETCH(int, kind);
        QFETCH(Values, values);
        QFETCH(int, buckets);
        QFETCH(bool, empty);
        TimeChartModel model;
        model.setInputs(inputs({ series("A", values) }, ChartKind(kind), buckets));
        QCOMPARE(model.isEmpty(), empty);
    }

    // Emptiness looks only at shown series, and B's zero doesn't count as data. The legend has to
    // stay, or there would be no way to bring A back.
    void hidingTheOnlySeriesWithDataIsEmptyWithLegend()
    {
        TimeChartModel model;
        model.setInputs(inputs({ series("A", { 3 }), series("B", { 0 }) }, ChartKind::StackedBar, 1));
        QVERIFY(!model.isEmpty());
        model.toggle("A", false);
        QVERIFY(model.isEmpty());
        QVERIFY(model.legendShown());
    }

    // The rows fit a step of buckets / 6 rounded up, which keeps the ticks to six at most: 7
    // buckets give a step of 2, 24 a step of 4 and 31 a step of 6.
    void ticks_data()
    {
        QTest::addColumn<int>("buckets");
        QTest::addColumn<QList<int>>("ticks");
        QTest::newRow("none") << 0 << QList<int> {};
        QTest::newRow("1") << 1 << QList<int> { 0 };
        QTest::newRow("6") << 6 << QList<int> { 0, 1, 2, 3, 4, 5 };
        QTest::newRow("7") << 7 << QList<int> { 0, 2, 4, 6 };
        QTest::newRow("24") << 24 << QList<int> { 0, 4, 8, 12, 16, 20 };
        QTest::newRow("31") << 31 << QList<int> { 0, 6, 12, 18, 24, 30 };
    }
    void ticks()
    {
        QFETCH(int, buckets);
        QFETCH(QList<int>, ticks);
        QCOMPARE(TimeChartModel::ticksFor(buckets), ticks);
    }

    void indexAtX_data()
    {
        QTest::addColumn<bool>("categories");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("expected"); // -1: none
        QTest::newRow("category answered") << true << 31.0 << 3;
        // The geometry answers "20", which is not among the five buckets, so the nearest position
        // wins: 40, at index 4.
        QTest::newRow("category out of range falls back to nearest") << true << 200.0 << 4;
        // 15 is equally far from 10 and 20, so the earlier bucket is taken.
        QTest::newRow("halfway picks the lower index") << false << 15.0 << 1;
        QTest::newRow("nearest position") << false << 17.0 << 2;
    }
    void indexAtX()
    {
        QFETCH(bool, categories);
        QFETCH(double, x);
        QFETCH(int, expected);
        TimeChartModel model;
        model.setInputs(inputs({ series("A", { 1 }) }, ChartKind::Line, 5));
        FakeGeometry geometry;
        geometry.categories = categories;
        const auto index = model.indexAtX(x, geometry);
        QCOMPARE(index.value_or(-1), expected);
    }

    // No inputs were set, so there are no buckets to choose from, whatever the geometry could
    // answer.
    void noBucketsNoIndex()
    {
        TimeChartModel model;
        FakeGeometry geometry;
        QVERIFY(!model.indexAtX(0, geometry));
    }

    // The rows fit a callout 220 wide, kept 12 away from x. On the right, left = x + 12, so 600
    // gives 612. On the left, left = x - 12 - 220, so 600.5 gives 368.5.
    void calloutPlacement_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("left");
        QTest::newRow("at 0.6 W goes right") << 600.0 << 1000.0 << 612.0;
        QTest::newRow("beyond 0.6 W goes left") << 600.5 << 1000.0 << 368.5;
        // 300 is exactly 0.6 of 500, so it goes right to 312. It would end at 532, so it is moved
        // back to 500 - 220 = 280.
        QTest::newRow("right side pushed in to end at the edge") << 300.0 << 500.0 << 280.0;
        QTest::newRow("narrow overlay starts at 0") << 50.0 << 150.0 << 0.0;
        // 190 is beyond 0.6 of 200, so it goes left, to 190 - 232 = -42, which is raised to 0.
        QTest::newRow("left side clamps at 0") << 190.0 << 200.0 << 0.0;
    }
    void calloutPlacement()
    {
        QFETCH(double, x);
        QFETCH(double, width);
        QFETCH(double, left);
        QCOMPARE(TimeChartModel::calloutLeft(x, width), left);
    }

    // A has an explicit gap and C has no entry for the bucket at all. Both count as absent and
    // keep their input order after the sorted values.
    void calloutRowsSortWithAbsentLast()
    {
        TimeChartModel model;
        model.setInputs(
            inputs({ series("A", { none }), series("B", { 2 }), series("C", {}), series("D", { 5 }) },
                ChartKind::StackedBar, 1));
        QStringList keys;
        for (const auto &row : model.calloutRows(0))
            keys << row.series->key;
        QCOMPARE(keys, QStringList({ "D", "B", "A", "C" }));
    }

    void drill_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("hit");
        // A covers 0 to 3 and B is stacked on it from 3 to 8. The shared edge at 3 belongs to the
        // lower one.
        QTest::newRow("stack: top of first is inclusive") << int(ChartKind::StackedBar) << 3.0 << "app-a";
        QTest::newRow("stack: just above hits second") << int(ChartKind::StackedBar) << 3.1 << "app-b";
        QTest::newRow("stack: above the stack hits nothing") << int(ChartKind::StackedBar) << 8.5 << "";
        QTest::newRow("stack: at zero hits the first") << int(ChartKind::StackedBar) << 0.0 << "app-a";
        // 4 is 1 away from both 3 and 5. Lines are not stacked, so the distance is taken to each
        // series' own value.
        QTest::newRow("line: tie goes to the earlier series") << int(ChartKind::Line) << 4.0 << "app-a";
        QTest::newRow("line: nearest value") << int(ChartKind::Line) << 4.5 << "app-b";
    }
    void drill()
    {
        QFETCH(int, kind);
        QFETCH(double, y);
        QFETCH(QString, hit);
        auto in = inputs(
            { series("A", { 3 }, "app-a"), series("B", { 5 }, "app-b"), series("C", { none }, "app-c") },
            ChartKind(kind), 1);
        QStringList drilled;
        in.onDrill = [&](const QString &app) { drilled << app; };
        TimeChartModel model;
        model.setInputs(in);
        FakeGeometry geometry;
        model.drill(QPointF(0, y), QRectF(0, 0, 100, 100), geometry);
        // Comparing the whole list also catches a callback made twice, or one made where the row
        // expects no hit.
        QCOMPARE(drilled, hit.isEmpty() ? QStringList() : QStringList { hit });
    }

    // Bars with a line over them: each series drawn, summed and hit by its own kind.
    void seriesOfMixedKinds()
    {
        auto bars = series("A", { 2, 0, 4 }, "app-a");
        auto line = series("L", { 35, 0, none }, "app-l");
        // Overrides the chart's StackedBar for this series alone.
        line.kind = ChartKind::Line;
        auto in = inputs({ bars, line }, ChartKind::StackedBar, 3);
        QStringList drilled;
        in.onDrill = [&](const QString &app) { drilled << app; };
        TimeChartModel model;
        model.setInputs(in);
        using P = TimeChartModel::Point;
        // Points come series by series, not bucket by bucket. At bucket 1 the bars' zero is
        // skipped while the line's zero is drawn.
        QCOMPARE(model.points(),
            (QList<P> { { 0, u"A", 2, 0, false }, { 2, u"A", 4, 0, false }, { 0, u"L", 35, 0, false },
                { 1, u"L", 0, 0, false } }));
        QCOMPARE(model.legendRows().at(0).series->key, QStringLiteral("L"));
        // (35 + 0) / 2, with the gap left out. The rows are ordered by these summaries, so 17.5
        // comes before 6 although they are worked out differently.
        QCOMPARE(model.legendRows().at(0).value, std::optional(17.5)); // a line's mean
        QCOMPARE(model.legendRows().at(1).value, std::optional(6.0)); // the bars' sum
        FakeGeometry geometry;
        model.drill(QPointF(0, 1), QRectF(0, 0, 100, 100), geometry); // inside the bar
        // The bar ends at 2, so 30 misses it and the line's value of 35 is taken.
        model.drill(QPointF(0, 30), QRectF(0, 0, 100, 100), geometry); // above it: the nearest line
        // x = 20 is bucket 2, where the bar ends at 4 and the line has a gap, so no third entry is
        // added.
        model.drill(QPointF(20, 9), QRectF(0, 0, 100, 100), geometry); // no bar reaches, no line there
        QCOMPARE(drilled, QStringList({ "app-a", "app-l" }));
    }

    void callerDecidesEmptinessAndLegend()
    {
        auto in = inputs({ series("A", { 0, 0 }), series("B", { 0, 0 }) }, ChartKind::StackedBar, 2);
        TimeChartModel model;
        model.setInputs(in);
        QVERIFY(model.isEmpty());
        QVERIFY(model.legendShown());
        // Set by the caller, this wins over what the values say, in both directions: zeros are
        // shown here, and the fives below are still reported as empty.
        in.empty = false; // zero days are still days
        in.legend = false;
        model.setInputs(in);
        QVERIFY(!model.isEmpty());
        QVERIFY(!model.legendShown());
        // Hiding a series must not bring back a legend the caller turned off.
        model.toggle("A", false);
        QVERIFY(!model.legendShown());
        in.empty = true;
        in.series[0].values = { 5, 5 };
        model.setInputs(in);
        QVERIFY(model.isEmpty());
    }

    void drillOnSeriesWithoutAppDoesNothing()
    {
        auto in = inputs({ series("A", { 3 }), series("B", { 5 }, "app-b") }, ChartKind::StackedBar, 1);
        int calls = 0;
        in.onDrill = [&](const QString &) { ++calls; };
        TimeChartModel model;
        model.setInputs(in);
        FakeGeometry geometry;
        // y = 1 falls within A, which has no app. The click must not pass on to B above it.
        model.drill(QPointF(0, 1), QRectF(0, 0, 100, 100), geometry);
        QCOMPARE(calls, 0);
        // The offer is for the chart as a whole, so it stands although A leads nowhere. It goes
        // once the callback is removed.
        QVERIFY(model.drillOffered());
        in.onDrill = {};
        model.setInputs(in);
        QVERIFY(!model.drillOffered());
    }
};

PELORIN_TEST(tst_TimeChartModel)
#include "tst_TimeChartModel.moc"
