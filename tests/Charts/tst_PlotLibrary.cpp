/*
 * Checks that the charts draw through a plot library opened at run time, and that they stay empty
 * but usable when it cannot be opened or lacks the expected factory. The first test uses the
 * shared library; the second puts another in its place for its own duration and takes four kinds
 * of chart through data, display and mouse input.
 */
#include "Charts/PlotLibrary.h"
#include "TestRegistry.h"

#include "Charts/GroupedBarChart.h"
#include "Charts/SampleChart.h"
#include "Charts/StatsCharts.h"
#include "Charts/TimeChart.h"
#include "Charts/TimeChartPlot.h"

#include <QLabel>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Looks through the descendants at any depth and compares the class by name, so no plot type is
// needed here.
bool showsAPlot(const QWidget &widget)
{
    const auto children = widget.findChildren<QWidget *>();
    return std::any_of(
        children.begin(), children.end(), [](QWidget *child) { return child->inherits("QCustomPlot"); });
}

// The series has one value per bucket: 3 on the first day and 5 on the second.
TimeChartInputs twoDays()
{
    TimeChartInputs in;
    const QDateTime start(QDate(2026, 3, 1), QTime(0, 0), QTimeZone::utc());
    in.buckets = { start, start.addDays(1) };
    in.kind = ChartKind::Line;
    in.series = { { u"views"_s, ShownText::ours(u"Views"_s), Qt::blue, { 3.0, 5.0 }, {} } };
    return in;
}

} // namespace

class tst_PlotLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theBuildsLibraryDraws()
    {
        const PlotLibrary &library = PlotLibrary::shared();
        QVERIFY2(PlotLibrary::shared().factory(), qPrintable(library.error()));
        StatsChart chart;
        chart.setBars({ u"a"_s, u"b"_s }, { 1, 2 }, Qt::blue, u"Bucket"_s, u"Runs"_s);
        QCOMPARE(chart.barCount(), 2);
        QVERIFY(showsAPlot(chart));
    }

    void aMissingOrForeignLibraryLeavesChartsEmpty_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << u"/nonexistent/libpelorin-charts-plot.so"_s
                                 << u"/nonexistent/libpelorin-charts-plot.so"_s;
        // A library that opens but has no factory of this build.
        QTest::newRow("not ours") << QLibraryInfo::path(QLibraryInfo::LibrariesPath) + u"/libQt6Core.so.6"_s
                                  << u"pelorin_chart_plots"_s;
    }

    // Every chart is made, fed and shown without its plots: it stays empty, nothing crashes, and one
    // warning says why however many charts there are.
    void aMissingOrForeignLibraryLeavesChartsEmpty()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        // Declared before the substitute and the page, so it is destroyed after both and nothing
        // is left using a library that has gone.
        PlotLibrary library(path);
        const PlotLibrary::Substitute substitute(library);
        // The reason may be a path whose dots would otherwise match any character, so it is
        // escaped.
        const QRegularExpression warning(
            u"^Charts are drawn empty: .*"_s + QRegularExpression::escape(reason));
        // The two calls together mean exactly one warning: the first absorbs one match and fails
        // the test if none arrives, the second fails it on a further match.
        QTest::ignoreMessage(QtWarningMsg, warning);
        QTest::failOnWarning(QRegularExpression(u"^Charts are drawn empty"_s));

        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *bars = new GroupedBarChart;
        bars->setData({ u"Mon"_s }, { { u"Cost"_s, Qt::blue, { 4.0 } } }, u"Cost"_s);
        auto *samples = new SampleChart(
            SampleChart::Kind::BarsAndLine, { { u"Requests"_s }, { u"Errors"_s } }, u"req/s"_s);
        samples->setSamples({ 1.0, 2.0 }, { { 1, 2 }, { 0, 1 } });
        // Adds to a chart that has no plot behind it; the point count must still read 0 below.
        samples->append(3, { 3, 0 });
        auto *stats = new StatsChart;
        stats->setStackedBars({ u"< 1 day"_s }, { { u"High"_s, Qt::red, { 2 } } }, u"Findings"_s);
        // Selects a column in a chart that has drawn none.
        stats->setSelectedCategory(0);
        auto *time = new TimeChart;
        time->setInputs(twoDays());
        // Adding the charts to the layout makes them children of the page, which then deletes
        // them.
        for (QWidget *chart : std::initializer_list<QWidget *> { bars, samples, stats, time })
            column->addWidget(chart);
        page.resize(640, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QVERIFY(!library.factory());
        QVERIFY2(library.error().contains(reason), qPrintable(library.error()));
        QVERIFY(!showsAPlot(page));
        QCOMPARE(bars->barCount(), 0);
        QCOMPARE(samples->pointCount(), 0);
        QVERIFY(samples->overlay()->isVisible());
        QCOMPARE(stats->barCount(), 0);
        // With no column to locate, the answer is a default point.
        QCOMPARE(stats->categoryCenter(0), QPoint());
        // The surface exists without a plot, so mouse events still have a target.
        QWidget *surface = time->plot()->surface();
        QVERIFY(surface);
        QVERIFY(!time->plot()->geometry().plotFrame());
        // Hover and click reach a chart that has no plot frame, so the handlers must cope with the
        // missing geometry.
        QTest::mouseMove(surface, surface->rect().center());
        QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
        QVERIFY(!time->plot()->calloutShown());
    }
};

PELORIN_TEST(tst_PlotLibrary)
#include "tst_PlotLibrary.moc"
