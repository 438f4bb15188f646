/*
 * Drives the time chart as a user would and checks its hover, callout, clicks, legend, empty state
 * and drawing at high density; the kit's other charts join in for wheel scrolling and axis labels.
 * Most tests go through Fixture, which fills a chart from sample(), shows it, records drills and
 * turns a bucket and value into a pixel on the drawing surface. Results are read from three sides:
 * the model for hover and hidden series, the plot for geometry and callout, and grabbed pictures
 * for what is really painted. State that settles through the event loop is awaited with the QTRY
 * macros.
 */
#include "Charts/CardPlotStyle.h"
#include "Charts/ChartCard.h"
#include "Charts/ChartPalette.h"
#include "Charts/GroupedBarChart.h"
#include "Charts/LegendEntry.h"
#include "Charts/SampleChart.h"
#include "Charts/StatsCharts.h"
#include "Charts/TimeChart.h"
#include "Charts/TimeChartPlot.h"
#include "TestRegistry.h"
#include "WheelTurn.h"

#include <QLabel>
#include <QMenu>
#include <QPen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {
// Builds three daily series whose values never overlap: Checkout runs from 30 to 38, Search from
// 20 to 28, Profile from 10 to 18. Tests can therefore rely on the stacking order and on no value
// being zero.
TimeChartInputs sample(ChartKind kind, int buckets = 14)
{
    TimeChartInputs in;
    const QDateTime start(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < buckets; ++i)
        in.buckets << start.addDays(i);
    in.bucketSeconds = 86400;
    in.kind = kind;
    in.emptyLabel = QStringLiteral("No page views in this range");
    const QStringList names { QStringLiteral("Checkout"), QStringLiteral("Search"),
        QStringLiteral("Profile") };
    for (int s = 0; s < names.size(); ++s) {
        // The key is the name in lower case, and what a drill reports is that key with -app added:
        // Search has the key search and drills search-app.
        ChartSeriesData series { names[s].toLower(), ShownText::ours(names[s]), ChartPalette::color(s), {},
            names[s].toLower() + "-app" };
        // Bucket 3 of Search gives 10 × 2 + (21 + 3) % 9 = 26. Bucket 5 of Profile is left without
        // a value, so there is a gap in the data whenever there are more than five buckets.
        for (int i = 0; i < buckets; ++i)
            series.values << (i == 5 && s == 2 ? std::nullopt
                                               : std::optional<double>(10 * (3 - s) + (i * 7 + s * 3) % 9));
        in.series << series;
    }
    return in;
}

// Holds a shown chart together with the list of apps it drilled into. The callback captures this
// object, so it has to stay where it was built.
struct Fixture
{
    TimeChart chart;
    QStringList drilled;
    explicit Fixture(TimeChartInputs in)
    {
        // Replaces whatever callback the inputs had, and must be set before they are moved into
        // the chart.
        in.onDrill = [this](const QString &app) { drilled << app; };
        chart.setInputs(std::move(in));
        chart.resize(640, 280);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
    }
    // Mouse and leave events have to be sent here, not to the chart around it.
    QWidget *surface() const { return chart.plot()->surface(); }
    // A point in the surface's coordinates over bucket `index` at value `value`.
    QPoint at(int index, double value) const
    {
        // Works only on a chart that shows its plot: in the empty state there may be no frame to
        // dereference.
        const auto &geometry = chart.plot()->geometry();
        const QRectF plot = *geometry.plotFrame();
        const double x = plot.left() + *geometry.positionOf(QString::number(index));
        double low = 0, high = plot.height(); // valueAt falls as y grows
        // On a plot 200 high with an axis from 0 to 40, the value 30 is sought like this: y 100
        // reads 20, which is too low, so the search goes on in the upper half and closes in on y
        // 50.
        for (int i = 0; i < 40; ++i) {
            const double mid = (low + high) / 2;
            (*geometry.valueAt(mid) > value ? low : high) = mid;
        }
        return QPoint(int(std::lround(x)), int(std::lround(plot.top() + low)));
    }
};

// Entries are found by object name, and the result is null if the legend has none for the key.
LegendEntry *entry(const TimeChart &chart, const QString &key)
{
    return chart.findChild<LegendEntry *>(QStringLiteral("legend:") + key);
}
} // namespace

class tst_TimeChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The charts of the kit do not zoom: a wheel turned over one scrolls the page it sits on, which
    // on a dashboard made mostly of charts is nearly everywhere.
    void wheelOverAChartScrollsItsPage_data()
    {
        // The number only picks the branch that builds the chart.
        QTest::addColumn<int>("kind");
        QTest::newRow("time chart") << 0;
        QTest::newRow("stats chart") << 1;
        QTest::newRow("grouped bars") << 2;
        QTest::newRow("sample chart") << 3;
    }

    void wheelOverAChartScrollsItsPage()
    {
        QFETCH(int, kind);
        QScrollArea page;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        QWidget *chart = nullptr;
        if (kind == 0) {
            auto *time = new TimeChart;
            time->setInputs(sample(ChartKind::Line));
            chart = time;
        } else if (kind == 1) {
            // This chart and the two below get no data, so an empty chart must let the wheel
            // through as well.
            chart = new StatsChart;
        } else if (kind == 2) {
            chart = new GroupedBarChart;
        } else {
            chart = new SampleChart(
                SampleChart::Kind::Area, { { QStringLiteral("Requests") } }, QStringLiteral("req/s"));
        }
        // The chart has to keep some height, or its centre would be no fair place to turn the
        // wheel.
        chart->setMinimumHeight(240);
        column->addWidget(chart);
        // Makes the content much taller than the 400 pixel page, so there is something to scroll.
        column->addSpacing(2000);
        page.setWidget(content);
        page.setWidgetResizable(true);
        page.resize(640, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // The object returned must be a QCustomPlot: the turn has to meet the plot itself for the
        // scrolling checked next to mean anything.
        QVERIFY(Test::turnWheelDown(*chart, chart->rect().center())->inherits("QCustomPlot"));
        // The page starts at 0, so a positive value means that the wheel got through to it.
        QVERIFY(page.verticalScrollBar()->value() > 0);
    }

    // The wheel scrolls the chart away from under a pointer that stays put, and no Leave comes: its
    // callout goes with the wheel, and the next move brings it back where the pointer is.
    void wheelHidesTheCallout()
    {
        QScrollArea page;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *chart = new TimeChart;
        chart->setInputs(sample(ChartKind::Line));
        chart->setMinimumHeight(240);
        column->addWidget(chart);
        column->addSpacing(2000);
        page.setWidget(content);
        page.setWidgetResizable(true);
        page.resize(640, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QWidget *surface = chart->plot()->surface();
        const QPoint middle = surface->rect().center();
        QTest::mouseMove(surface, middle);
        QTRY_VERIFY(chart->plot()->calloutShown());
        Test::turnWheelDown(*surface, middle);
        QVERIFY(page.verticalScrollBar()->value() > 0);
        // Checked at once, without a retry: the callout must be gone by the time the wheel turn
        // has been handled.
        QVERIFY(!chart->plot()->calloutShown());
        // One pixel further on, so that the pointer really moves.
        QTest::mouseMove(surface, middle + QPoint(1, 0));
        QTRY_VERIFY(chart->plot()->calloutShown());
    }

    // Thirty days of bars on a narrow card: every n-th date shows, none printed over another, and
    // all of them once the card is wide enough; the labels follow a resize.
    void axisLabelsGiveWayToTheRoom()
    {
        GroupedBarChart chart;
        QStringList days;
        QList<std::optional<double>> values;
        for (int day = 1; day <= 30; ++day) {
            // Pads the day to two digits, so day 1 reads Dec 01 and the labels are about equally
            // wide.
            days << QStringLiteral("Dec %1").arg(day, 2, 10, QLatin1Char('0'));
            values << day;
        }
        chart.setData(days, { { QStringLiteral("Cost"), Qt::blue, values } }, QStringLiteral("Cost"));
        // Gives each of the thirty days up to 80 pixels, enough for all labels.
        chart.resize(2400, 240);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        // The card plot's own type is the plot library's: the test knows it as a QCustomPlot.
        auto *plot = chart.findChild<QCustomPlot *>();
        QVERIFY(plot);
        // Suppressed labels are found as empty texts on their ticks, so only the others count.
        const auto shown = [plot] {
            QStringList labels;
            for (const QString &label : plot->xAxis->tickVectorLabels())
                if (!label.isEmpty())
                    labels << label;
            return labels;
        };
        QTRY_COMPARE(shown().size(), 30);
        chart.resize(400, 240);
        // Retried because the labels are thinned when the plot is laid out again after the resize.
        QTRY_VERIFY(shown().size() < 30);
        const QStringList few = shown();
        // Guards the other extreme, where thinning would leave hardly any date on the axis.
        QVERIFY2(few.size() >= 3, qPrintable(few.join(u", ")));
        const QFontMetrics metrics(plot->xAxis->tickLabelFont());
        // An even share of the axis for each label shown: with 350 pixels and 7 labels that is 50.
        // Evenly spaced labels narrower than their share cannot touch.
        const double room = plot->xAxis->axisRect()->width() / double(few.size());
        for (const QString &label : few)
            QVERIFY2(metrics.horizontalAdvance(label) < room, qPrintable(label));
        // Thinning counts from the first day, so the start of the range keeps its date.
        QCOMPARE(few.first(), QStringLiteral("Dec 01"));
    }

    void denseLinesDrawThin()
    {
        // A wide antialiased stroke of a line folding over itself in every pixel column freezes the
        // window for a second per series; past 2,000 buckets the lines are one pixel wide.
        for (const auto &[buckets, width] :
            { std::pair { 14, 1.6 }, std::pair { 2000, 1.6 }, std::pair { 2001, 1.0 } }) {
            Fixture f(sample(ChartKind::Line, buckets));
            QList<qreal> widths;
            // The graphs are reached as plain objects by class name and their pen as a property.
            // The name must match exactly, so a derived class would not be found.
            for (QObject *child : f.surface()->findChildren<QObject *>()) {
                if (qstrcmp(child->metaObject()->className(), "QCPGraph") == 0)
                    widths << child->property("pen").value<QPen>().widthF();
            }
            // One graph for each of the three series, all of the expected width. The rows sit
            // right on the limit: 2000 buckets still get 1.6 and 2001 get 1.0.
            QCOMPARE(widths.count(width), 3);
        }
    }

    // Bars narrower than a pixel are drawn touching and without antialiasing: with the gaps of wider
    // bars, the gaps that fall on whole pixels showed as stripes of background through the stack.
    void denseBarsLeaveNoStripes()
    {
        for (const auto &[buckets, gaps] : { std::pair { 14, true }, std::pair { 2160, false } }) {
            // At 1200 pixels or less, 2160 buckets have hardly more than half a pixel each, while
            // 14 buckets leave wide bars with visible gaps.
            Fixture f(sample(ChartKind::StackedBar, buckets));
            for (const int width : { 640, 977, 1200 }) {
                f.chart.resize(width, 280);
                // A format without alpha, so that pixels can be compared directly with the
                // background colour.
                const QImage image = f.surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QRect plot = f.chart.plot()->geometry().plotFrame()->toRect();
                const QRgb background = f.surface()->palette().color(QPalette::Window).rgb();
                int shown = 0;
                // Walks along a row 3 pixels above the bottom of the plot. Checkout is at least 30
                // in each bucket, so a bar covers this height and background can show only between
                // bars. Two pixels at either side are left out to keep clear of the frame.
                for (int x = plot.left() + 2; x < plot.right() - 2; ++x)
                    shown += image.pixel(x, plot.bottom() - 3) == background;
                // The case with 14 buckets must find background; that shows the count can detect
                // gaps, so zero for the dense bars has meaning.
                QVERIFY2((shown > 0) == gaps,
                    qPrintable(QStringLiteral("%1 buckets at %2 px: %3 columns of background")
                                   .arg(buckets)
                                   .arg(width)
                                   .arg(shown)));
            }
        }
    }

    void hoverSelectsTheBucketAndShowsTheCallout_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("bars") << int(ChartKind::StackedBar);
        QTest::newRow("lines") << int(ChartKind::Line);
    }
    void hoverSelectsTheBucketAndShowsTheCallout()
    {
        QFETCH(int, kind);
        Fixture f(sample(ChartKind(kind)));
        // Taken after the chart is shown, so that only rebuilds caused by the pointer would change
        // it.
        const int rebuilds = f.chart.plot()->rebuildCount();
        // The first bucket, one in the middle and the last, so both edges of the plot are covered.
        for (int k : { 0, 6, 13 }) {
            // The value 5 lies below the smallest sample value, 10, so on a line chart the pointer
            // is on no line and the bucket must follow from its x alone.
            QTest::mouseMove(f.surface(), f.at(k, 5));
            QTRY_COMPARE(f.chart.model().hover(), std::optional(k));
            QVERIFY2(
                f.chart.plot()->calloutShown(), qPrintable(QStringLiteral("callout at bucket %1").arg(k)));
        }
        // Stacked bars add up to something, so their callout has a total; separate lines have
        // none.
        QCOMPARE(f.chart.plot()->calloutTexts().contains(QStringLiteral("Total")),
            ChartKind(kind) == ChartKind::StackedBar);
        // Drawn over the plot in the base colour, left of the rule on the last bucket.
        const QRect callout = f.chart.plot()->calloutRect().translated(-f.surface()->pos());
        QVERIFY(callout.right() < f.at(13, 5).x());
        const QImage image = f.surface()->grab().toImage();
        // Three pixels inside the left edge is past the border and, as this expects, still clear
        // of the text.
        QCOMPARE(QColor(image.pixel(callout.left() + 3, callout.center().y())),
            f.chart.palette().color(QPalette::Base));
        QCOMPARE(f.chart.plot()->rebuildCount(), rebuilds); // pointer moves never recompute the plot
        // The event is sent by hand, so the result does not depend on where the real pointer is.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(f.surface(), &leave);
        QVERIFY(!f.chart.model().hover());
        QVERIFY(!f.chart.plot()->calloutShown());
    }

    void hoverMovesLeaveNoTrace()
    {
        // A move repaints only where the rule and callout were and where they go: after moves across
        // the plot, to a neighbour, and out of it, the window shows what a full paint shows.
        Fixture f(sample(ChartKind::Line));
        QWidget *surface = f.surface();
        // The screen is grabbed by window, so the surface's corner is needed in the window's
        // coordinates.
        const QPoint origin = surface->mapTo(surface->window(), QPoint(0, 0));
        // Reads what the screen holds now, with whatever earlier partial repaints have left there.
        const auto shown = [&] {
            return surface->screen()
                ->grabWindow(
                    surface->window()->winId(), origin.x(), origin.y(), surface->width(), surface->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        // Paints the whole surface afresh. Both pictures get the same format, or equal pixels
        // might not compare as equal.
        const auto painted = [&] { return surface->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        // Long jumps in both directions, and from 7 to 8 a step to the neighbour, where the old
        // and new callouts overlap.
        for (int k : { 2, 12, 7, 8, 0 }) {
            QTest::mouseMove(surface, f.at(k, 5));
            QTRY_COMPARE(f.chart.model().hover(), std::optional(k));
            QTRY_VERIFY2(
                shown() == painted(), qPrintable(QStringLiteral("after a move to bucket %1").arg(k)));
        }
        const QImage hovered = shown();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(surface, &leave);
        // Waits first for the screen to change at all, so that the comparison below is not made on
        // a picture from before the leave.
        QTRY_VERIFY(shown() != hovered);
        QTRY_VERIFY2(shown() == painted(), "after leaving the plot");
    }

    void clickOnSecondStackedSegmentDrillsItsApp()
    {
        Fixture f(sample(ChartKind::StackedBar));
        const auto &series = f.chart.model().inputs().series;
        const double first = *series[0].values[3];
        const double second = *series[1].values[3];
        // Bucket 3 holds 33 for Checkout and 26 for Search. Clicking at 33 + 13 = 46 lands in the
        // middle of the second segment, which runs from 33 to 59.
        QTest::mouseClick(f.surface(), Qt::LeftButton, {}, f.at(3, first + second / 2));
        QCOMPARE(f.drilled, QStringList { "search-app" });
        QTest::mouseClick(f.surface(), Qt::LeftButton, {}, f.at(3, first / 2));
        // Clicking at 16.5 lands in the first segment, and its app is added after the earlier one.
        QCOMPARE(f.drilled, QStringList({ "search-app", "checkout-app" }));
    }

    void legendScript()
    {
        Fixture f(sample(ChartKind::StackedBar));
        QVERIFY2(f.chart.legend()->isVisible(), "step 1: legend shown for three series");
        // With nothing hidden there is nothing to bring back, so the button does not exist yet.
        QVERIFY(!f.chart.findChild<QWidget *>(QStringLiteral("legendShowAll")));
        QTest::mouseClick(entry(f.chart, "search"), Qt::LeftButton, Qt::ControlModifier);
        QTRY_COMPARE(f.chart.model().hidden().size(), 2);
        QVERIFY2(!f.chart.model().hidden().contains("search"), "step 2: Ctrl-click isolates");
        QVERIFY2(entry(f.chart, "checkout")->isSeriesHidden(), "step 2: others struck through");
        QTRY_VERIFY2(
            f.chart.findChild<QWidget *>(QStringLiteral("legendShowAll")), "step 3: Show all appears");
        // A plain click toggles one series: Checkout comes back, and only Profile stays hidden.
        QTest::mouseClick(entry(f.chart, "checkout"), Qt::LeftButton);
        QTRY_COMPARE(f.chart.model().hidden().size(), 1);
        // Made without a parent, so the test owns the menu and has to delete it.
        std::unique_ptr<QMenu> menu(f.chart.legendMenu("profile", nullptr));
        QStringList actions;
        for (auto *action : menu->actions())
            actions << action->text();
        // The invisible characters around the name isolate its text direction, so a name written
        // right to left cannot reorder the words of the menu.
        QCOMPARE(actions,
            QStringList({ "Open \u2068Profile\u2069", "Show Only \u2068Profile\u2069", "Show All" }));
        // Opening from the menu takes the same callback as a click on the plot, even while the
        // series is hidden.
        menu->actions().at(0)->trigger();
        QCOMPARE(f.drilled, QStringList { "profile-app" });
        auto *showAll
            = qobject_cast<QAbstractButton *>(f.chart.findChild<QWidget *>(QStringLiteral("legendShowAll")));
        QTest::mouseClick(showAll, Qt::LeftButton);
        QTRY_VERIFY2(f.chart.model().hidden().isEmpty(), "step 5: Show all clears");
    }

    // A series is named by outside text (an app's name, a metric's group value): its tooltip shows
    // the name as the characters it is, isolated, where it drew an image and reversed our hint.
    void legendTooltipShowsTheNameAsText()
    {
        // The name holds an image tag, a character that closes an isolate and one that forces
        // right-to-left order, so it tries both markup and direction.
        const QString name = QStringLiteral("<img src=\"file:///x\"> Io\u2069\u202E");
        LegendEntry legend(Outside(name).shown(), Qt::red, QString(), false);
        const QString tip = legend.toolTip();
        // The tooltip is rich text, so the tag must be escaped for its characters to be shown.
        QVERIFY2(tip.startsWith(u"<qt>") && !tip.contains(u"<img"), qPrintable(tip));
        // Rendering the tooltip as a document gives the text a reader would see.
        QTextDocument shown;
        shown.setHtml(tip);
        // One isolate opens and one closes around the name, and the right-to-left character is
        // gone, so the hint after it keeps its order.
        QCOMPARE(shown.toPlainText(),
            QStringLiteral(
                "\u2068<img src=\"file:///x\"> Io\u2069 · click to toggle, Ctrl-click to isolate"));
    }

    void emptyChartShowsTheEmptyText()
    {
        auto in = sample(ChartKind::Line);
        // Also fills the gap in Profile. Values that are all zero count as no data, just like
        // missing ones.
        for (auto &s : in.series)
            for (auto &v : s.values)
                v = 0;
        Fixture f(in);
        QVERIFY(f.chart.emptyText()->isVisible());
        QCOMPARE(f.chart.emptyText()->text(), QStringLiteral("No page views in this range"));
        QVERIFY(!f.chart.plot()->isVisible());
        // The legend stays, though the plot gives way to the text.
        QVERIFY(f.chart.legend()->isVisible());
    }

    void barsAndLineShareOneAxis()
    {
        TimeChartInputs in;
        const QDateTime start(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
        in.buckets = { start, start.addDays(1), start.addDays(2) };
        // Each series brings its own kind, so bars and a line can share the chart. Neither has an
        // id to drill to.
        in.series = { { "failures", ShownText::ours(u"Failures"_s), Qt::red, { 2, 1, 3 }, std::nullopt,
                          ChartKind::StackedBar },
            { "rate", ShownText::ours(u"Rate"_s), QColor(255, 140, 0), { 35, 10, 20 }, std::nullopt,
                ChartKind::Line } };
        in.legend = false;
        Fixture f(in);
        QVERIFY(!f.chart.legend()->isVisible());
        const auto &geometry = f.chart.plot()->geometry();
        // valueAt(0) reads the axis at the top edge of the plot. The line's largest value is 35
        // and the bars' only 3, so the line decides the range.
        QVERIFY(*geometry.valueAt(0) >= 35); // the line's top fits on the bars' axis
        QVERIFY(*geometry.valueAt(0) < 40);
        QTest::mouseMove(f.surface(), f.at(0, 1));
        QTRY_VERIFY(f.chart.plot()->calloutShown());
        const QStringList texts = f.chart.plot()->calloutTexts();
        QVERIFY(!texts.contains("Total")); // one bar series: nothing to total
        // Bucket 0 has 35 for the line and 2 for the bar; the callout lists both.
        QVERIFY(texts.contains("35"));
        QVERIFY(texts.contains("2"));
        // The bar is drawn as a bar: its colour fills the middle of bucket 2 half way up.
        const QImage image = f.surface()->grab().toImage();
        // The bar in bucket 2 is 3 high, so 1.5 is its middle, well below the line's point at 20.
        QCOMPARE(QColor(image.pixel(f.at(2, 1.5))), QColor(Qt::red));
    }

    void paletteChangeRepaintsThePlot()
    {
        Fixture f(sample(ChartKind::StackedBar));
        QPalette dark = f.chart.palette();
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        // Set on the chart only: the colour has to reach the surface through palette inheritance.
        f.chart.setPalette(dark);
        // Lets events posted by the change run before the picture is taken.
        QCoreApplication::processEvents();
        const QImage image = f.surface()->grab().toImage();
        // The corner lies outside the plot frame, so it shows plain background.
        QCOMPARE(QColor(image.pixel(1, 1)), QColor(30, 30, 30));
    }

    void grabSample()
    {
        for (auto kind : { ChartKind::StackedBar, ChartKind::Line }) {
            auto *chart = new TimeChart;
            chart->setInputs(sample(kind));
            ChartCard card(QStringLiteral("Page views"), QStringLiteral("Last 14 days"), nullptr, chart);
            card.resize(680, 330);
            card.show();
            QVERIFY(QTest::qWaitForWindowExposed(&card));
            // Hover is set on the model and not with the mouse, so the check below proves that the
            // plot follows the model.
            chart->model().setHover(9);
            const QString path = qEnvironmentVariable("PELORIN_CHART_PNG");
            // The check for the callout runs whether or not a picture is saved.
            if (!path.isEmpty())
                card.grab().save(path + (kind == ChartKind::Line ? "-line.png" : "-bars.png"));
            QVERIFY(chart->plot()->calloutShown());
        }
    }
};

PELORIN_TEST(tst_TimeChart)
#include "tst_TimeChart.moc"
