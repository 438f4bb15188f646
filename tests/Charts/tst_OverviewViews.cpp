/*
 * Puts the overview page's tiles, charts, code block and small trend widgets into windows and
 * checks where they sit, what they say, their colours and what a click does. The tests show their
 * widget and wait for it to be exposed, because sizes, visibility and plot geometry are read from
 * the live layout. Clicks are aimed with at(), which turns a bucket and a value into a pixel, and
 * cards are compared through cardOf(), which puts them in one coordinate system. Pictures are a
 * side product that no check depends on.
 */
#include "Charts/DashboardComponents.h"
#include "Charts/KPIRow.h"
#include "Charts/OverviewCharts.h"
#include "Charts/TimeChart.h"
#include "Charts/TimeChartPlot.h"
#include "Charts/TrendViews.h"
#include "OverviewSample.h"
#include "TestRegistry.h"
#include "Widgets/Cards.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Saves a picture of `widget` when PELORIN_CHART_PNG names a path prefix.
void keepPicture(QWidget &widget, const QString &name)
{
    // An unset variable reads as an empty string, so a normal run grabs and writes nothing. With
    // the prefix /tmp/a, the name kpi gives /tmp/a-kpi.png.
    const QString path = qEnvironmentVariable("PELORIN_CHART_PNG");
    if (!path.isEmpty())
        widget.grab().save(path + u'-' + name + QStringLiteral(".png"));
}

// A point in the chart surface's coordinates over bucket `index` at value `value`.
QPoint at(const TimeChart &chart, int index, double value)
{
    // The frame and the bucket's position are optionals dereferenced without a check, so the chart
    // must already be laid out with data and contain the bucket.
    const auto &geometry = chart.plot()->geometry();
    const QRectF plot = *geometry.plotFrame();
    const double x = plot.left() + *geometry.positionOf(QString::number(index));
    double low = 0, high = plot.height();
    // Halves the height until it meets the value. Values fall as y grows, so a middle that reads
    // too high moves the upper bound down. Forty halvings leave far less than a pixel; a value
    // outside the axis range ends at the nearer edge.
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (*geometry.valueAt(mid) > value ? low : high) = mid;
    }
    return QPoint(int(std::lround(x)), int(std::lround(plot.top() + low)));
}

// The card around `chart`, in the coordinates of `top`.
QRect cardOf(TimeChart *chart, QWidget *top)
{
    // The chart's direct parent is taken to be its card, and mapTo() needs `top` to be an ancestor
    // of that card.
    const QWidget *card = chart->parentWidget();
    return QRect(card->mapTo(top, QPoint()), card->size());
}

} // namespace

// The class lives in a .cpp file, so its moc output is included at the end. Qt Test runs the
// private slots as tests, and a slot ending in _data supplies the rows for its namesake.
class tst_OverviewViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kpiRowLaysTilesInColumnsWithTheirColours()
    {
        auto overview = Test::overviewSample(3);
        overview.totals.pageViews = 5000;
        // This count comes back as the "of 5 apps" detail of the last tile.
        overview.totals.apps = 5;
        KPIRow row(overview, false);
        // Three columns need 3 × 170 + 2 × 12 = 534 and four would need 716, so tile 3 has to open
        // a second row.
        row.resize(600, 220);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        keepPicture(row, QStringLiteral("kpi"));
        QCOMPARE(row.tiles().size(), 6);
        // 600 wide fits three columns of at least 170 with 12 between them.
        QCOMPARE(row.tiles().at(1)->y(), row.tiles().at(0)->y());
        QCOMPARE(row.tiles().at(2)->y(), row.tiles().at(0)->y());
        QVERIFY(row.tiles().at(3)->y() > row.tiles().at(0)->y());
        QVERIFY(row.tiles().at(0)->width() >= 170);
        const auto *errorRate = row.tiles().at(1);
        QCOMPARE(errorRate->detailLabel()->text(), QStringLiteral("\u25BC 50.0% vs previous"));
        // The arrow points down but the colour is green: a falling error rate is good news.
        QCOMPARE(
            errorRate->detailLabel()->palette().color(QPalette::WindowText), Theme::color(NamedColor::Green));
        QCOMPARE(row.tiles().at(5)->detailLabel()->text(), QStringLiteral("of 5 apps"));
        QCOMPARE(
            row.tiles().at(5)->detailLabel()->palette().color(QPalette::WindowText), Theme::secondaryLabel());
    }

    void errorAndLatencyChartsShareARowFrom760Wide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        // The two widths lie on either side of the 760 limit.
        QTest::newRow("800 wide: side by side") << 800 << true;
        QTest::newRow("700 wide: stacked") << 700 << false;
    }
    void errorAndLatencyChartsShareARowFrom760Wide()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        OverviewCharts charts(Test::overviewSample(9, 24), false);
        charts.resize(width, 800);
        charts.show();
        QVERIFY(QTest::qWaitForWindowExposed(&charts));
        keepPicture(charts, QStringLiteral("overview-%1").arg(width));
        const QRect error = cardOf(charts.errorRate(), &charts);
        const QRect latency = cardOf(charts.latency(), &charts);
        // Comparing the condition with the flag lets one line check both layouts: at 700 wide the
        // tops must differ, and false equals false.
        QCOMPARE(error.top() == latency.top(), sideBySide);
        QCOMPARE(latency.left() > error.right(), sideBySide);
        // The requests card stays above the other two in both layouts.
        QVERIFY(cardOf(charts.requests(), &charts).bottom() < error.top());
        QCOMPARE(charts.requests()->plot()->height(), 220);
        QCOMPARE(charts.errorRate()->plot()->height(), 170);
    }

    void clicksDrillOnlyWithACallback()
    {
        // The callback writes to this list by reference, so it is declared before the charts and
        // outlives them.
        QStringList drilled;
        OverviewCharts withDrill(Test::overviewSample(3), true, [&](const QString &id) { drilled << id; });
        OverviewCharts without(Test::overviewSample(3), true);
        for (auto *charts : { &withDrill, &without }) {
            charts->resize(900, 700);
            charts->show();
            QVERIFY(QTest::qWaitForWindowExposed(charts));
        }
        // The second constructor argument is true here and makes the requests plot 200 high,
        // against 220 where it is false.
        QCOMPARE(withDrill.requests()->plot()->height(), 200);
        // Bucket 0 stacks app0 (100), app1 (200), app2 (300): 250 is inside app1's segment.
        QTest::mouseClick(
            withDrill.requests()->plot()->surface(), Qt::LeftButton, {}, at(*withDrill.requests(), 0, 250));
        QCOMPARE(drilled, QStringList { "app1" });
        QVERIFY(withDrill.latency()->model().drillOffered());
        // The error rate offers no drill even though a callback was given; the requests and
        // latency charts depend on the callback.
        QVERIFY(!withDrill.errorRate()->model().drillOffered());
        QVERIFY(!without.requests()->model().drillOffered());
        QVERIFY(!without.latency()->model().drillOffered());
        // The same click without a callback must add nothing, so the list still holds its single
        // entry.
        QTest::mouseClick(
            without.requests()->plot()->surface(), Qt::LeftButton, {}, at(*without.requests(), 0, 250));
        QCOMPARE(drilled, QStringList { "app1" });
    }

    void emptyRangeShowsTheEmptyTextInEveryCard()
    {
        OverviewCharts charts(Test::overviewSample(3, 0), false);
        charts.resize(800, 700);
        charts.show();
        // isVisible() is true only once the ancestors are shown too, so the checks below need the
        // exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(&charts));
        for (auto *chart : { charts.requests(), charts.errorRate(), charts.latency() }) {
            QVERIFY(chart->emptyText()->isVisible());
            QCOMPARE(chart->emptyText()->text(), QStringLiteral("No data in this range"));
            QVERIFY(!chart->plot()->isVisible());
        }
    }

    // A code line wider than the block scrolls sideways under a scroll bar of its own, and the
    // block grows by the bar, so no line hides under it; with room the bar goes.
    void aLongCodeLineScrollsSideways()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *block
            = new CodeBlock(u"curl -X POST https://cloud.example.com/api/v1/ingest -H \"Authorization: "
                            u"Bearer $PELORIN_INGEST_KEY\" -d '{}'\nsecond line"_s);
        column->addWidget(block);
        // The stretch takes the spare height, so the block keeps the height it asks for and the
        // comparisons below mean something.
        column->addStretch(1);
        window.resize(260, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *scroll = block->findChild<QScrollArea *>(u"codeScroll"_s);
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
        // The bar takes its height from the viewport, so this holds only if the block has grown.
        // It is retried because bar and block settle over several layout passes.
        QTRY_VERIFY(scroll->viewport()->height() >= scroll->widget()->height());
        window.resize(1600, 300);
        QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
        // Equality, not just enough room: the block must also give back the height it added for
        // the bar.
        QTRY_COMPARE(scroll->viewport()->height(), scroll->widget()->height());
    }

    void trendViews()
    {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        // The value in the middle is not a number, and the line must still be drawn around it.
        auto *sparkline = new Sparkline({ 3, 5, 4, 8, std::nan(""), 6, 7, 9 }, QColor("#3987e5"));
        sparkline->setFixedSize(120, 32);
        // From 100 to 150 is a rise of 50%, and with the last argument false a rise is shown in
        // red.
        auto *up = new GrowthBadge(150, 100, false);
        // A previous value of 0 allows no percentage, so the badge explains itself in its tooltip.
        auto *fresh = new GrowthBadge(5, 0, true);
        column->addWidget(sparkline);
        column->addWidget(up);
        column->addWidget(fresh);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        keepPicture(host, QStringLiteral("trend"));
        QCOMPARE(up->text(), QStringLiteral("\u25B2 50%"));
        QCOMPARE(up->palette().color(QPalette::WindowText), Theme::color(NamedColor::Red));
        QCOMPARE(fresh->toolTip(), QStringLiteral("New this period (nothing in the previous one)"));
        // The line is drawn: its colour appears in the picture.
        const QImage image = sparkline->grab().toImage();
        bool lineSeen = false;
        // Looks for one pixel of exactly the line's colour. Blended edge pixels do not count, and
        // the flag ends both loops at the first match.
        for (int x = 0; x < image.width() && !lineSeen; ++x)
            for (int y = 0; y < image.height() && !lineSeen; ++y)
                lineSeen = image.pixelColor(x, y) == QColor("#3987e5");
        QVERIFY(lineSeen);
    }
};

PELORIN_TEST(tst_OverviewViews)
#include "tst_OverviewViews.moc"
