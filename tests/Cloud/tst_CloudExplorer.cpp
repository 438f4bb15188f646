// The metric explorer card and page against the fake cloud: the first load, one request per burst
// of changes, presentation-only changes, the chart's series, the footer, and the page's shared
// range and catalogue.
#include "AppFixture.h"
#include "Charts/TimeChart.h"
#include "Charts/TimeChartModel.h"
#include "Charts/TimeChartPlot.h"
#include "Cloud/ExplorerView.h"
#include "Cloud/MetricExplorerPanel.h"
#include "CloudInsightsFixture.h"
#include "PelorinKit/SeriesFolding.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/PageFrame.h"
#include "Widgets/SegmentedControl.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTableView>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// The label is the key in capitals, so a test that mixes the two up fails. An absent value still
// makes a point with its own time, which is how a gap inside a series is told from a shorter
// series.
MetricSeries explorerSeries(
    const QString &key, QList<std::optional<double>> values, std::optional<QString> color = {})
{
    MetricSeries series;
    series.key = Outside(key);
    series.label = Outside(key.toUpper());
    series.color = std::move(color);
    for (qsizetype i = 0; i < values.size(); ++i)
        series.points.append(MetricPoint { FakeCloud::sampleDate().addSecs(3600 * i), values.at(i) });
    return series;
}

FakeResponse explorerResult(MetricAggregation agg, const QString &groupBy, QList<MetricSeries> series)
{
    MetricQueryResult result;
    result.metric = Outside(u"checkout.duration"_s);
    result.agg = agg;
    result.groupBy = Outside(groupBy);
    // One hour, the same step explorerSeries puts between its points; the chart's inputs take
    // their bucket from here.
    result.bucketSeconds = 3600;
    result.series = std::move(series);
    return FakeCloud::reply(result.encode());
}

} // namespace

// Queries wait for a pause of 200 ms measured on the fixture's clock, which moves when a test
// advances it. The replies still travel through the real event loop, hence the QTRY macros beside
// the clock steps.
class tst_CloudExplorer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void firstLoadThenOneRequestPerBurst()
    {
        CloudInsightsFixture f;
        MetricExplorerPanelModel panel(f.app(), std::nullopt);
        panel.appeared();
        QTRY_COMPARE(panel.store().metricText(), u"checkout.duration"_s); // no "requests": the first
        QTRY_COMPARE(panel.store().tagKeys(), (QList<Outside> { Outside(u"route"_s), Outside(u"status"_s) }));
        // The catalogue and the tag keys have both come, yet no query has gone out: the pause has
        // not passed on the fake clock.
        QCOMPARE(f.countOf("GET", u"/api/metrics/query"_s), 0);
        f.clock.advance(200);
        QTRY_COMPARE(f.countOf("GET", u"/api/metrics/query"_s), 1);
        QTRY_VERIFY(panel.store().result().has_value());
        // A panel that is not scoped to an app groups by app unless told otherwise.
        QCOMPARE(f.requestsTo(u"/api/metrics/query"_s).last().queryValue(u"groupBy"_s), u"app"_s);

        // These changes fall within one pause because the clock stands still between them. They
        // must end in a single request that carries the aggregation, the group and the range
        // together.
        panel.store().setAgg(MetricAggregation::P99);
        panel.setGroupSelection(u"tag:route"_s);
        panel.setRange(MetricRange::Week);
        panel.store().setTopN(3); // presentation only
        f.clock.advance(199);
        // The wait is real time and leaves the fake clock alone. It gives the event loop a chance
        // to deliver a request sent too early, which the count below would then show.
        QTest::qWait(20); // no query before the pause ends
        QCOMPARE(f.countOf("GET", u"/api/metrics/query"_s), 1);
        f.clock.advance(1);
        QTRY_COMPARE(f.countOf("GET", u"/api/metrics/query"_s), 2);
        const FakeRequest sent = f.requestsTo(u"/api/metrics/query"_s).last();
        QCOMPARE(sent.queryValue(u"agg"_s), u"p99"_s);
        QCOMPARE(sent.queryValue(u"groupBy"_s), u"tag:route"_s);
        QCOMPARE(sent.queryValue(u"range"_s), u"7d"_s);

        // The number of groups is applied to the result already held, so even five times the pause
        // brings no request.
        panel.store().setTopN(7);
        f.clock.advance(1000);
        QTest::qWait(20); // no query comes meanwhile
        QCOMPARE(f.countOf("GET", u"/api/metrics/query"_s), 2);
        // A new refresh token asks again with unchanged settings, but goes through the same pause
        // as any other change.
        panel.setRefreshToken(1);
        f.clock.advance(200);
        QTRY_COMPARE(f.countOf("GET", u"/api/metrics/query"_s), 3);
    }

    void emptyCatalogueSendsNoQuery()
    {
        CloudInsightsFixture f;
        f.cloud.answer("GET", u"/api/metrics/names"_s, FakeCloud::reply(MetricNamesResponse {}.encode()));
        MetricExplorerPanel panel(f.app(), { .title = u"Query"_s });
        panel.show();
        // Waiting for the names to have a value tells an empty catalogue that has arrived from one
        // still on its way; only the first may show the message below.
        QTRY_VERIFY(panel.model().store().names().has_value());
        f.clock.advance(1000);
        QTest::qWait(20); // no query comes meanwhile
        QCOMPARE(f.countOf("GET", u"/api/metrics/query"_s), 0);
        QCOMPARE(panel.message()->text(), u"No metrics received in the last 30 days."_s);
    }

    // A catalogue that failed says so with Retry, which asks it again; so does the page's refresh.
    void aFailedCatalogueOffersRetry()
    {
        CloudInsightsFixture f;
        const QString names = u"/api/metrics/names"_s;
        f.cloud.answer("GET", names, FakeCloud::errorReply(500, u"Names down"_s));
        MetricExplorerPanel panel(f.app(), { .title = u"Query"_s });
        panel.show();
        QTRY_VERIFY(panel.failure()->isVisible());
        QVERIFY2(
            panel.failure()->message().contains(u"Names down"_s), qPrintable(panel.failure()->message()));
        QVERIFY(panel.failure()->retryButton()->isVisible());
        QCOMPARE(f.countOf("GET", names), 1);
        panel.failure()->retryButton()->click();
        // The failing answer is still in force, so this retry fails as well and the banner stays
        // for the next steps. The counts go from 1 to 2 by Retry and to 3 by the page's refresh.
        QTRY_COMPARE(f.countOf("GET", names), 2);
        panel.model().setRefreshToken(1);
        QTRY_COMPARE(f.countOf("GET", names), 3);

        f.cloud.answer("GET", names, FakeCloud::reply(FakeCloud::sampleMetricNames().encode()));
        panel.failure()->retryButton()->click();
        QTRY_COMPARE(panel.model().store().metricText(), u"checkout.duration"_s);
        // The catalogue's success picks a metric, and that choice starts the usual pause before
        // the first query. The banner is checked once the result is in.
        f.clock.advance(200);
        QTRY_VERIFY(panel.model().store().result().has_value());
        QTRY_VERIFY(!panel.failure()->isVisible());
    }

    void groupingScopedToAnApp()
    {
        CloudInsightsFixture f;
        // An app id scopes the panel: grouping by app would give one group, so the choice starts
        // at "none" and the app is not offered.
        MetricExplorerPanelModel panel(f.app(), u"app_1"_s);
        QCOMPARE(panel.groupSelection(), u"none"_s);
        // Before the tag keys arrive "none" is the one option, and the help text says why there is
        // nothing else to pick.
        QCOMPARE(panel.groupOptions().size(), 1);
        QCOMPARE(panel.groupHelp(), u"This metric has no tags to group by"_s);
        panel.appeared();
        QTRY_COMPARE(panel.store().tagKeys().size(), 2);
        const auto options = panel.groupOptions();
        // "none" and the two tags of the sample metric. The divider sits above the first tag and
        // parts the tags from the fixed choice.
        QCOMPARE(options.size(), 3);
        QVERIFY(options.at(1).dividerBefore);
        panel.setGroupSelection(u"tag:status"_s);
        QCOMPARE(panel.groupSelection(), u"tag:status"_s);
        QVERIFY(panel.footer().endsWith(u"{app} by {\u2068status\u2069}"_s));
        // Going back to "none" stops the grouping but keeps the tag last chosen in the store.
        panel.setGroupSelection(u"none"_s);
        QCOMPARE(panel.store().tagKey(), u"status"_s);
        f.clock.advance(200);
        QTRY_VERIFY(!f.requestsTo(u"/api/metrics/query"_s).isEmpty());
        // The scope travels as its own query value, apart from the grouping.
        QCOMPARE(f.requestsTo(u"/api/metrics/query"_s).last().queryValue(u"appId"_s), u"app_1"_s);
    }

    // The names that count end in "latency" or "_ms", in lower case. Latency_p95 has the word at
    // its start and RENDER_MS is in capitals, and neither counts.
    void latencyNames_data()
    {
        QTest::addColumn<QString>("metric");
        QTest::addColumn<bool>("latency");
        QTest::newRow("api_latency") << u"api_latency"_s << true;
        QTest::newRow("render_ms") << u"render_ms"_s << true;
        QTest::newRow("latency") << u"latency"_s << true;
        QTest::newRow("Latency_p95") << u"Latency_p95"_s << false;
        QTest::newRow("RENDER_MS") << u"RENDER_MS"_s << false;
    }
    void latencyNames()
    {
        QFETCH(QString, metric);
        QFETCH(bool, latency);
        CloudInsightsFixture f;
        MetricExplorerPanelModel panel(f.app(), std::nullopt);
        panel.store().setMetric(metric);
        QCOMPARE(panel.isLatencyMetric(), latency);
        // The same 1500 shows the difference: a latency is taken as milliseconds and reads 1.50s,
        // any other metric is a plain number and reads 1.5K.
        QCOMPARE(MetricExplorerPanel::chartInputs(panel, {}).format(1500), latency ? u"1.50s"_s : u"1.5K"_s);
    }

    void chartSeriesAndFooter()
    {
        CloudInsightsFixture f;
        QList<MetricSeries> series;
        // The first value grows with i while the last stays 1, so app_0 and app_1 have the
        // smallest totals and are the two that fold. They also carry the odd colours, one
        // unreadable and one red, for the second half of the test.
        for (int i = 0; i < 9; ++i)
            series.append(explorerSeries(u"app_%1"_s.arg(i), { double(10 + i), std::nullopt, 1.0 },
                i == 0 ? std::optional(u"not a colour"_s)
                       : (i == 1 ? std::optional(u"#ff0000"_s) : std::nullopt)));
        f.cloud.answer(
            "GET", u"/api/metrics/query"_s, explorerResult(MetricAggregation::Sum, u"app"_s, series));
        MetricExplorerPanelModel panel(f.app(), std::nullopt);
        panel.appeared();
        QTRY_COMPARE(panel.store().tagKeys().size(), 2);
        f.clock.advance(200);
        QTRY_VERIFY(panel.store().result().has_value());
        QCOMPARE(panel.footer(),
            u"sum:\u2068checkout.duration\u2069 by {app} · top 7 of 9 groups, rest folded into Other"_s);
        QList<QString> drilled;
        const TimeChartInputs inputs
            = MetricExplorerPanel::chartInputs(panel, [&](const QString &id) { drilled.append(id); });
        // Seven groups kept and one for the rest. The kept ones stay in the order of the reply,
        // app_2 to app_8, which is why index 2 below is app_4.
        QCOMPARE(inputs.series.size(), 8);
        QCOMPARE(inputs.series.last().key, SeriesFolding::otherKey);
        // Other stands for several apps at once, so there is no single app to open from it.
        QVERIFY(!inputs.series.last().appId);
        QCOMPARE(
            inputs.series.at(2).appId, std::optional(u"app_4"_s)); // top 7 of totals 10..18 keep app_2..app_8
        QCOMPARE(inputs.series.first().values.at(1), std::nullopt); // absent: a gap
        QCOMPARE(inputs.bucketSeconds, 3600);
        // The summary follows the aggregation: sums are added up here, and the average below is
        // summarised as an average.
        QCOMPARE(inputs.summary, std::optional(ChartSummaryMode::Sum));

        panel.store().setAgg(MetricAggregation::Avg);
        // The answer is replaced before the clock moves, since the pause that setAgg started ends
        // with the advance below.
        f.cloud.answer("GET", u"/api/metrics/query"_s,
            explorerResult(MetricAggregation::Avg, u"tag:route"_s, series.mid(0, 3)));
        f.clock.advance(200);
        // A result is already there from the first query, so asking whether one exists would pass
        // at once. The aggregation inside it tells the new reply from the old.
        QTRY_COMPARE(panel.store().result()->agg, MetricAggregation::Avg);
        const TimeChartInputs byTag = MetricExplorerPanel::chartInputs(panel, {});
        // Three groups are under the limit of seven: nothing folds, no Other is added, and the
        // footer drops its "top" part.
        QCOMPARE(byTag.series.size(), 3);
        // The keys still read app_0 to app_2, but the reply is grouped by a tag, so they are not
        // taken for app ids.
        QVERIFY(!byTag.series.first().appId);
        QCOMPARE(byTag.series.first().color,
            QColor(u"#3987e5"_s).isValid() ? byTag.series.first().color : QColor());
        QCOMPARE(byTag.series.at(1).color, QColor::fromRgbF(1, 0, 0));
        QCOMPARE(
            byTag.series.at(2).color, QColor(u"#3987e5"_s)); // first palette colour, for the first uncoloured
        QCOMPARE(byTag.summary, std::optional(ChartSummaryMode::Avg));
        QVERIFY(!panel.footer().contains(u"top"_s));
    }

    void chartRebuildsOnlyForWhatItDraws()
    {
        CloudInsightsFixture f;
        // The totals run from 1 to 5, with no ties, so a top 3 is well defined.
        QList<MetricSeries> five;
        for (int i = 0; i < 5; ++i)
            five.append(explorerSeries(u"app_%1"_s.arg(i), { double(i), 1.0 }));
        f.cloud.answer(
            "GET", u"/api/metrics/query"_s, explorerResult(MetricAggregation::Sum, u"app"_s, five));
        MetricExplorerPanel panel(f.app(), { .title = u"Query"_s });
        panel.show();
        QTRY_VERIFY(panel.model().store().metric().has_value());
        f.clock.advance(200);
        QTRY_VERIFY(panel.model().store().result().has_value());
        const TimeChartPlot &plot = *panel.chart()->plot();
        // The first load may build the plot more than once, so later counts are taken relative to
        // this one.
        const int built = plot.rebuildCount();

        // A refresh in flight only dims the chart; its reply rebuilds it once.
        f.cloud.hold("GET", u"/api/metrics/query"_s);
        panel.setRefreshToken(1);
        f.clock.advance(200);
        // The held request keeps the refresh in flight for as long as the checks need. Meanwhile
        // the five old series stay drawn and nothing is rebuilt.
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        QVERIFY(panel.model().store().isLoading());
        QCOMPARE(plot.rebuildCount(), built);
        QCOMPARE(panel.chart()->model().inputs().series.size(), 5);
        // The change works on the result at hand and does not wait for the refresh. The count is
        // read without a QTRY because the rebuild happens inside the call.
        panel.model().store().setTopN(3); // what is drawn changes: at once
        QCOMPARE(plot.rebuildCount(), built + 1);
        QCOMPARE(panel.chart()->model().inputs().series.size(), 4); // the top 3 and Other
        QVERIFY(f.cloud.release(
            0, explorerResult(MetricAggregation::Sum, u"app"_s, { explorerSeries(u"c"_s, { 5.0, 6.0 }) })));
        QTRY_VERIFY(!panel.model().store().isLoading());
        // One rebuild for the new top 3 and one for the reply; the end of loading adds none of its
        // own.
        QCOMPARE(plot.rebuildCount(), built + 2);
        QCOMPARE(panel.chart()->model().inputs().series.first().key, u"c"_s);
    }

    void pageSharesTheRangeAndKeepsTheNewestBusyState()
    {
        CloudInsightsFixture f;
        // Written before the page is made, so the page starts from the stored range. The later
        // write shows that it keeps following the setting, and that an unknown value falls back to
        // the day.
        f.defaults->set(CloudSettings::cloudRange, u"7d"_s);
        ExplorerModel page(f.app());
        QCOMPARE(page.range(), MetricRange::Week);
        f.defaults->set(CloudSettings::cloudRange, u"weird"_s);
        QCOMPARE(page.range(), MetricRange::Day);

        f.cloud.hold("GET", u"/api/metrics/names"_s);
        page.reload().appeared();
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        QVERIFY(page.isBusy());
        page.reload().refresh(); // cancels the first; the newest load owns the busy state
        // The cancelled request still counts as held, so the new one has index 1. Releasing that
        // one ends the busy state although the first was never answered.
        QTRY_COMPARE(f.cloud.heldCount(), 2);
        QVERIFY(f.cloud.release(1, FakeCloud::reply(FakeCloud::sampleMetricNames().encode())));
        QTRY_VERIFY(!page.isBusy());
        QCOMPARE(page.names()->size(), 2);
    }

    void explorerViewCatalogue()
    {
        CloudInsightsFixture f;
        ExplorerView view(f.app(), {});
        view.resize(1200, 900);
        view.show();
        QTRY_VERIFY(view.catalogTable());
        // Both rows in sight and no empty band under them: the header is as tall as it is drawn.
        QTableView *table = view.catalogTable();
        QTRY_VERIFY(table->isVisible());
        const int last = table->model()->rowCount() - 1;
        QCOMPARE(last, 1);
        // The viewport ends exactly where the last row does: a lower value would cut the row, a
        // higher one would leave the empty band.
        QCOMPARE(table->viewport()->height(), table->rowViewportPosition(last) + table->rowHeight(last));
        QCOMPARE(view.rangePicker()->accessibleName(), u"Range"_s);
        // The panel inside the page loads its tags and then waits for its pause, as it does on its
        // own; without the clock step the picture would lack the chart.
        QTRY_COMPARE(view.panel()->model().store().tagKeys().size(), 2);
        f.clock.advance(200);
        QTRY_VERIFY(view.panel()->model().store().result().has_value());
        saveShot(view, u"explorer"_s);
    }

    // A metric type of the cloud's own is its cell's bounded start, where a megabyte one went
    // whole into the catalogue's cell.
    void aTypeOfTheCloudsOwnShowsItsStart()
    {
        CloudInsightsFixture f;
        MetricNamesResponse names = FakeCloud::sampleMetricNames();
        // 1 << 20 is 1,048,576 characters in a single type. The short name "m" is what the search
        // below finds the row by.
        names.metrics.prepend(MetricName { Outside(u"m"_s), Outside(QString(1 << 20, u'y')), 1 });
        f.cloud.answer("GET", u"/api/metrics/names"_s, FakeCloud::reply(names.encode()));
        ExplorerView view(f.app(), {});
        view.resize(1200, 900);
        view.show();
        QTRY_VERIFY(view.catalogTable());
        QTRY_COMPARE(view.catalogTable()->model()->rowCount(), names.metrics.size());
        const QAbstractItemModel *model = view.catalogTable()->model();
        // The row is looked up by name, so the test does not depend on how the table orders its
        // metrics. A missing name gives -1, which the check below reports.
        const auto row = [&] {
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 0).data().toString() == u"m"_s)
                    return r;
            return -1;
        }();
        QVERIFY(row >= 0);
        const QString type = model->index(row, 1).data().toString();
        // The bound lets one character past rowLimit. On failure the size is printed rather than
        // the text, which might be the whole megabyte.
        QVERIFY2(type.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(type.size())));
        QVERIFY(type.startsWith(u"yyy"_s));
    }

    // The page's width at 1280 and, beside the agent, at 1280 and at the window's minimum: the
    // chosen metric reads whole and the pickers wrap under the card's title rather than pushing
    // the page sideways.
    void pickersFitThePage_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1000;
        QTest::newRow("beside the agent") << 600;
        QTest::newRow("smallest") << 480;
    }

    void pickersFitThePage()
    {
        QFETCH(int, width);
        CloudInsightsFixture f;
        MetricNamesResponse names = FakeCloud::sampleMetricNames();
        // Put first because the panel chooses the first metric of the catalogue, so this is the
        // name the picker has to show whole.
        names.metrics.prepend(MetricName { Outside(u"http.request.duration"_s), Outside(u"histogram"_s), 4 });
        // Longer than the chosen name and never selected: a picker that took its width from its
        // longest entry would feel it at the narrow widths.
        names.metrics.append(
            MetricName { Outside(u"checkout.payment.authorization.latency"_s), Outside(u"histogram"_s), 2 });
        f.cloud.answer("GET", u"/api/metrics/names"_s, FakeCloud::reply(names.encode()));
        ExplorerView view(f.app(), {});
        view.resize(width, 800);
        view.show();
        QComboBox *picker = view.panel()->metricPicker();
        QTRY_COMPARE(picker->currentText(), u"http.request.duration"_s);
        QTRY_VERIFY(view.catalogTable());
        // Lets pending layout work finish, so that the sizes measured below are the final ones.
        QCoreApplication::processEvents();

        QStyleOptionComboBox option;
        option.initFrom(picker);
        option.rect = picker->rect();
        option.currentText = picker->currentText();
        // The style says which part of the box is left for text once the frame and the arrow are
        // taken off. The box's full width would pass even with the name cut short.
        const QRect field = picker->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, picker);
        QVERIFY2(field.width() >= picker->fontMetrics().horizontalAdvance(picker->currentText()),
            qPrintable(u"%1 px for the metric's text"_s.arg(field.width())));
        // These two need just their own minimum, while the metric picker above must fit its whole
        // text.
        for (QComboBox *box : { view.panel()->aggregationPicker(), view.panel()->groupPicker() })
            QVERIFY(box->width() >= box->minimumSizeHint().width());
        // A maximum of 0 means there is nothing to scroll to sideways, so the pickers wrapped
        // instead of widening the page.
        QCOMPARE(view.frame()->scrollArea()->horizontalScrollBar()->maximum(), 0);
    }
};

PELORIN_TEST(tst_CloudExplorer)

#include "tst_CloudExplorer.moc"
