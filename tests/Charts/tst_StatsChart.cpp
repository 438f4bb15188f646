/*
 * Checks the bar and line charts of the statistics pages: clicks and selection on stacked columns,
 * coloured points, the legend's place, and axis marks at round steps. Much of it is judged from
 * the outside, by clicking on the shown chart and reading pixels from a picture of it; the rest
 * asks the plot inside for its axes and legend. One chart is often given new data or another kind
 * of bars, so what survives a change and what is reset is covered too.
 */
#include "Charts/StatsCharts.h"
#include "TestRegistry.h"

#include "Charts/CardPlotStyle.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_StatsChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Three columns of two series each; a click names its column, a click beside them -1; a
    // selected column keeps its colour while the others fade, and the selection survives new data
    // only while its column is still there.
    void stackedBarsByCategory()
    {
        StatsChart chart;
        chart.resize(600, 300);
        const QStringList categories { u"< 1 day"_s, u"1–7 days"_s, u"> 90 days"_s };
        const QColor red(220, 30, 30);
        chart.setStackedBars(categories,
            { { u"Critical"_s, red, { 4, 4, 4 } }, { u"High"_s, QColor(255, 150, 0), { 1, 0 } } },
            u"Findings"_s);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        // Three columns times two series. High's zero and the third value it leaves out are
        // counted as well.
        QCOMPARE(chart.barCount(), 6);

        // The spy must be connected before the first click or that signal is lost.
        QSignalSpy clicked(&chart, &StatsChart::categoryClicked);
        // The lower half of each column is the red series.
        const auto lowOn = [&chart](int index) { return chart.categoryCenter(index) + QPoint(0, 30); };
        // Mouse events must go to the widget that handles them, so the innermost child under the
        // point is looked up and the point is moved into that child's coordinates.
        QTest::mouseClick(
            chart.childAt(lowOn(1)), Qt::LeftButton, {}, chart.childAt(lowOn(1))->mapFrom(&chart, lowOn(1)));
        QCOMPARE(clicked.count(), 1);
        // takeFirst() removes the recorded signal, so the next read sees the next click.
        QCOMPARE(clicked.takeFirst().first().toInt(), 1);
        // Halfway between two column centres lies the gap, where the click hits no column.
        const QPoint between = (chart.categoryCenter(0) + chart.categoryCenter(1)) / 2;
        QTest::mouseClick(
            chart.childAt(between), Qt::LeftButton, {}, chart.childAt(between)->mapFrom(&chart, between));
        QCOMPARE(clicked.takeFirst().first().toInt(), -1);

        // Grabs anew on each call, so it shows the state after the latest change. The widget's
        // point is used directly as an image pixel, which assumes one image pixel per widget
        // pixel.
        const auto colourAt = [&chart](const QPoint &at) { return chart.grab().toImage().pixelColor(at); };
        // With nothing selected no column is faded, so the first and last match. That makes the
        // difference found below the effect of the selection.
        QCOMPARE(colourAt(lowOn(0)), colourAt(lowOn(2)));
        chart.setSelectedCategory(2);
        QCOMPARE(chart.selectedCategory(), 2);
        const QColor selected = colourAt(lowOn(2));
        const QColor faded = colourAt(lowOn(0));
        QCOMPARE(selected, red);
        // Mixing red with a light background raises green and blue but leaves the red channel
        // high, so above 200 means faded towards the card and not darkened.
        QVERIFY2(faded != red && faded.red() > 200, qPrintable(faded.name())); // lighter on a light card

        // first(3) is the full list: the series and values change but column 2 remains, and so
        // does the selection.
        chart.setStackedBars(categories.first(3), { { u"Critical"_s, red, { 1, 2, 3 } } }, u"Findings"_s);
        QCOMPARE(chart.selectedCategory(), 2);
        // Only columns 0 and 1 are left, so the selected index 2 no longer exists and falls back
        // to -1.
        chart.setStackedBars(categories.first(2), { { u"Critical"_s, red, { 1, 2 } } }, u"Findings"_s);
        QCOMPARE(chart.selectedCategory(), -1);
    }

    // A line whose points each have their colour, over value marks at the given places only.
    void dayLinePointColoursAndFixedMarks()
    {
        StatsChart chart;
        chart.resize(600, 300);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1'780'000'000, QTimeZone::utc());
        // Points 0 and 2 are red and point 1 is green, none of them the blue of the series itself.
        const QList<QColor> colours { QColor(220, 30, 30), QColor(20, 160, 60), QColor(220, 30, 30) };
        StatsChart::DaySeries series { u"Pass rate"_s, QColor(0, 120, 255),
            { { start, 0.5 }, { start.addDays(1), 0.95 }, { start.addDays(2), 0.2 } } };
        series.pointColors = colours;
        // The window reaches a day past the points on both sides, so no disc is cut by the edge of
        // the plot.
        chart.setDayLine(series, { start.addDays(-1), start.addDays(3), false }, u"Pass rate"_s, 1.0,
            { { 0, u"0%"_s }, { 0.5, u"50%"_s }, { 0.9, u"90%"_s }, { 1, u"100%"_s } });
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        auto *plot = chart.findChild<QCustomPlot *>();
        QVERIFY(plot);
        // The cast gives null for another kind of ticker, so this also proves that the marks are
        // fixed ones.
        auto ticker = plot->yAxis->ticker().dynamicCast<QCPAxisTickerText>();
        QVERIFY(ticker);
        // The ticks are a map sorted by key, so they compare in rising order, and an extra mark
        // would fail the test.
        QCOMPARE(ticker->ticks().keys(), (QList<double> { 0, 0.5, 0.9, 1 }));
        QCOMPARE(ticker->ticks().value(0.9), u"90%"_s);
        const QImage image = chart.grab().toImage();
        for (int i = 0; i < 3; ++i) {
            // The time axis counts in seconds since the epoch, so the day is converted before it
            // is turned into a pixel.
            const QPointF at(plot->xAxis->coordToPixel(double(start.addDays(i).toSecsSinceEpoch())),
                plot->yAxis->coordToPixel(series.points[i].second));
            // The axes answer in the plot's coordinates, but the picture is of the whole chart.
            const QPoint pixel = plot->mapTo(&chart, at.toPoint());
            // Anti-aliasing shades the disc: its hue tells whose colour it has.
            const QColor shown = image.pixelColor(pixel);
            // Red has 220 against twice 30, green has 160 against twice 20. The bare background,
            // nearly equal in both channels, passes neither.
            QVERIFY2(
                colours[i] == colours[0] ? shown.red() > 2 * shown.green() : shown.green() > 2 * shown.red(),
                qPrintable(shown.name() + u" at "_s + QString::number(i) + u" "_s + QString::number(pixel.x())
                    + u","_s + QString::number(pixel.y())));
        }
    }

    // The legend sits under the plot, so the tallest bar, first or last, never runs under it; a
    // chart that shows no legend gives its row back to the plot.
    void theLegendHasARowOfItsOwn()
    {
        StatsChart chart;
        chart.resize(420, 190);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1'780'000'000, QTimeZone::utc());
        const StatsChart::Window window { start, start.addDays(3), true };
        chart.setDayBars({ { u"Completed"_s, QColor(20, 160, 60), { { start, 9 }, { start.addDays(2), 1 } } },
                             { u"Failed"_s, QColor(220, 30, 30), { { start, 3 } } },
                             { u"Other"_s, QColor(120, 120, 120), { { start.addDays(2), 1 } } } },
            window, u"Runs"_s);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        auto *plot = chart.findChild<QCustomPlot *>();
        QVERIFY(plot->legend->visible());
        const QRect plotArea = plot->axisRect()->rect();
        // y grows downwards, so a legend top at or past the plot's bottom edge means that the two
        // do not overlap.
        QVERIFY2(plot->legend->outerRect().top() >= plotArea.bottom(),
            qPrintable(u"legend top %1, plot bottom %2"_s.arg(plot->legend->outerRect().top())
                           .arg(plotArea.bottom())));
        // Kept to show that the plot gains height once the legend has gone.
        const int withLegend = plotArea.height();

        chart.setBars({ u"<1s"_s, u"1-5s"_s }, { 4, 9 }, QColor(0, 120, 255), u"Bucket"_s, u"Runs"_s);
        QTRY_VERIFY(!plot->legend->visible());
        // The plot works out its layout during a replot, so without this the axis area could still
        // have its old height.
        plot->replot();
        QVERIFY(plot->axisRect()->rect().height() > withLegend);

        // The way back: the same chart gets two series again, and the legend must return in its
        // own row.
        chart.setStackedBars({ u"< 1 day"_s, u"> 90 days"_s },
            { { u"Critical"_s, QColor(220, 30, 30), { 4, 1 } },
                { u"High"_s, QColor(255, 150, 0), { 1, 0 } } },
            u"Findings"_s);
        plot->replot();
        QVERIFY(plot->legend->visible());
        QVERIFY(plot->legend->outerRect().top() >= plot->axisRect()->rect().bottom());
    }

    // The expected step is 1, 2 or 5 times a power of ten, the first that is not below the rough
    // step, and never under the least one.
    void niceTickSteps_data()
    {
        QTest::addColumn<double>("rough");
        QTest::addColumn<double>("least");
        QTest::addColumn<double>("step");
        QTest::newRow("669 runs a tick: 1000") << 669.0 << 1.0 << 1000.0;
        // 2000 is already 2 × 1000, so it is kept and not pushed on to 5000.
        QTest::newRow("a power of ten stays") << 2000.0 << 1.0 << 2000.0;
        QTest::newRow("3 goes to 5") << 3.0 << 1.0 << 5.0;
        QTest::newRow("12 goes to 20") << 12.0 << 1.0 << 20.0;
        // By itself 0.25 would go to 0.5; the least step lifts it to 1, because counts are whole.
        QTest::newRow("a fraction of a run: 1") << 0.25 << 1.0 << 1.0;
        // Zero gives no scale to round to, so the least step is the answer.
        QTest::newRow("no runs: 1") << 0.0 << 1.0 << 1.0;
        QTest::newRow("a fraction where fractions read") << 0.3 << 0.0 << 0.5;
    }

    void niceTickSteps()
    {
        QFETCH(double, rough);
        QFETCH(double, least);
        QFETCH(double, step);
        QCOMPARE(niceTickStep(rough, least), step);
    }

    // Two days of bars: each date labels once however wide the chart, and the counts' marks are
    // round numbers.
    void dayBarsLabelEachDayOnceOnRoundCounts()
    {
        StatsChart chart;
        // Far wider than two days need, which is where a date could be repeated.
        chart.resize(900, 300);
        const QDateTime start(QDate(2026, 12, 27), QTime(0, 0), QTimeZone::utc());
        chart.setDayBars(
            { { u"Runs"_s, QColor(0, 120, 255), { { start, 2676 }, { start.addDays(1), 1200 } } } },
            { start, start.addDays(2), true }, u"Runs"_s);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        auto *plot = chart.findChild<QCustomPlot *>();
        QVERIFY(plot);
        // Blank labels are ticks without text and are left out.
        const auto shown = [](QCPAxis *axis) {
            QStringList labels;
            for (const QString &label : axis->tickVectorLabels())
                if (!label.isEmpty())
                    labels << label;
            return labels;
        };
        // Waits for the axis to have labels; an empty list would pass the check for repeats
        // without proving anything.
        QTRY_VERIFY(!shown(plot->xAxis).isEmpty());
        const QStringList days = shown(plot->xAxis);
        // A set drops repeats, so the sizes agree only if no date appears twice.
        QCOMPARE(QSet<QString>(days.begin(), days.end()).size(), days.size());
        QVERIFY2(days.contains(u"Dec 27"_s), qPrintable(days.join(u", ")));
        const QStringList counts = shown(plot->yAxis);
        // With a top count of 2676 the marks at 1000 and 2000 must be there; others, such as zero,
        // are allowed.
        QVERIFY2(counts.contains(u"1000"_s) && counts.contains(u"2000"_s), qPrintable(counts.join(u", ")));
    }
};

PELORIN_TEST(tst_StatsChart)
#include "tst_StatsChart.moc"
