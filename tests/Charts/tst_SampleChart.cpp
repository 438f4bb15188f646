/*
 * Checks the chart that takes samples one by one: what it keeps once full, how it treats missing
 * numbers, when its waiting text shows, how it follows the colour scheme and whether its time
 * labels stay apart. Samples go in through setSamples(), which replaces everything, or append(),
 * which adds one; keys() and values() read back what is held. The colour scheme is shared by the
 * whole program, so it is reset after each test.
 */
#include "Charts/SampleChart.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"

#include "Charts/CardPlotStyle.h"
#include <QLabel>
#include <QTest>
#include <cmath>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// The caller owns the chart. The order of the series is the index used by values() and
// seriesColor(): 0 is p50 and 2 is p99.
SampleChart *latencyChart()
{
    return new SampleChart(SampleChart::Kind::Lines,
        { { u"p50"_s, NamedColor::Green }, { u"p95"_s, NamedColor::Orange }, { u"p99"_s, NamedColor::Red } },
        u"ms"_s);
}

} // namespace

class tst_SampleChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each test function, failed or not, so a dark scheme cannot leak into
    // the next one.
    void cleanup() { Theme::apply(false); }

    void onePointPerSampleInOrderAndTheOldestDroppedPastCapacity()
    {
        std::unique_ptr<SampleChart> chart(latencyChart());
        chart->setCapacity(4);
        // The first list holds the keys; the second holds one column per series, not one row per
        // sample.
        chart->setSamples({ 10, 11, 12 }, { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } });
        QCOMPARE(chart->keys(), (QList<double> { 10, 11, 12 }));
        chart->append(13, { 10, 20, 30 });
        // The append before this filled the four places. This fifth sample pushes out key 10
        // together with its value in each column, so series 0 goes from 1, 2, 3, 10 to 2, 3, 10,
        // 11.
        chart->append(14, { 11, 21, std::nan("") });
        QCOMPARE(chart->pointCount(), 4);
        QCOMPARE(chart->keys(), (QList<double> { 11, 12, 13, 14 }));
        QCOMPARE(chart->values(0), (QList<double> { 2, 3, 10, 11 }));
        QCOMPARE(chart->values(1), (QList<double> { 5, 6, 20, 21 }));
        QCOMPARE(chart->values(2), (QList<double> { 8, 9, 30, 0 })); // not a number: drawn at zero
        // A longer list than the capacity keeps its newest points.
        chart->setSamples({ 1, 2, 3, 4, 5, 6 }, { { 1, 2, 3, 4, 5, 6 } });
        // The capacity of 4 still holds after the data is replaced, so keys 1 and 2 are cut from
        // the front.
        QCOMPARE(chart->keys(), (QList<double> { 3, 4, 5, 6 }));
        QCOMPARE(chart->values(1), (QList<double> { 0, 0, 0, 0 })); // a missing column reads as zeros
    }

    void barsAndLineShareOnePointPerSample()
    {
        SampleChart chart(SampleChart::Kind::BarsAndLine,
            { { u"Error rate"_s, NamedColor::Red }, { u"Connections"_s, NamedColor::Blue } }, QString());
        chart.append(100, { 2, 40 });
        // Counts samples, not marks: one sample feeding two series is one point.
        QCOMPARE(chart.pointCount(), 1);
        QCOMPARE(chart.values(0), QList<double> { 2 });
        QCOMPARE(chart.values(1), QList<double> { 40 });
        // In Qt 6 alphaF() returns a float, and QCOMPARE wants the same type on both sides, hence
        // 0.6f.
        QCOMPARE(chart.seriesColor(0).alphaF(), 0.6f);
    }

    void waitingOverlayShowsOnlyWithoutSamples()
    {
        SampleChart chart(SampleChart::Kind::Area, { { u"Requests/s"_s, NamedColor::Accent } }, u"req/s"_s);
        chart.resize(400, SampleChart::chartHeight);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QVERIFY(chart.overlay()->isVisible());
        QCOMPARE(chart.overlay()->text(), u"Waiting for samples…"_s);
        QCOMPARE(chart.height(), 180);
        chart.append(5, { 12.5 });
        // Checked without waiting, so append() itself must hide the text.
        QVERIFY(!chart.overlay()->isVisible());
        // Emptying the chart must bring the waiting text back, not only a chart that never had
        // samples.
        chart.setSamples({}, {});
        QVERIFY(chart.overlay()->isVisible());
    }

    void schemeChangeRedrawsInTheNewColours()
    {
        Theme::apply(false);
        // Made under the light scheme and never told of the change, so it has to follow the theme
        // by itself.
        std::unique_ptr<SampleChart> chart(latencyChart());
        const QColor light = Theme::color(NamedColor::Green);
        QCOMPARE(chart->seriesColor(0), light);
        Theme::apply(true);
        const QColor dark = Theme::color(NamedColor::Green);
        // If both schemes had the same green, the next comparison would prove nothing.
        QVERIFY(dark != light);
        QCOMPARE(chart->seriesColor(0), dark);
        QCOMPARE(chart->seriesColor(2), Theme::color(NamedColor::Red));
    }

    // A third of the page beside the sidebar in the smallest window: the times never run together.
    void timeLabelsKeepApartOnANarrowChart()
    {
        std::unique_ptr<SampleChart> chart(latencyChart());
        QList<double> keys;
        QList<double> values;
        // Forty-two samples one second apart, far more than 200 pixels can label.
        for (int second = 0; second < 42; ++second) {
            keys << 1'772'366'400.0 + second;
            values << second;
        }
        chart->setSamples(keys, { values, values, values });
        chart->resize(200, SampleChart::chartHeight);
        chart->show();
        QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
        auto *plot = chart->findChild<QCustomPlot *>();
        QVERIFY(plot);
        const auto apart = [plot] {
            const QFontMetrics metrics(plot->xAxis->tickLabelFont());
            // Lies far left of the chart, so the first label cannot collide with anything.
            double previousEnd = -1e9;
            int shown = 0;
            const QVector<double> ticks = plot->xAxis->tickVector();
            const QVector<QString> labels = plot->xAxis->tickVectorLabels();
            // Stops at the shorter of the two lists, so an uneven pair is never read past its end.
            for (qsizetype i = 0; i < ticks.size() && i < labels.size(); ++i) {
                if (labels[i].isEmpty())
                    continue;
                const double width = metrics.horizontalAdvance(labels[i]);
                const double centre = plot->xAxis->coordToPixel(ticks[i]);
                // Asks for at least 4 pixels between neighbours. A label 40 wide centred on 50
                // ends at 70, so the next one of that width must be centred on 94 or beyond.
                if (centre - width / 2 < previousEnd + 4)
                    return false;
                previousEnd = centre + width / 2;
                ++shown;
            }
            // A chart without labels does not pass, which also keeps the retry going until the
            // axis has been laid out.
            return shown >= 1;
        };
        QTRY_VERIFY(apart());
    }
};

PELORIN_TEST(tst_SampleChart)
#include "tst_SampleChart.moc"
