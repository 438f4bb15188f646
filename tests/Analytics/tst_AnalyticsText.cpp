/*
 * Checks the words, figures and tints that the analytics pages show, without building a page. Most
 * tests decode a small runner reply into records, pass them to the text functions and compare the
 * finished strings; a few fill the records by hand. Three rules recur: a figure missing from the
 * reply shows as a dash and not as zero, words from the runner are wrapped in isolates or cut to a
 * bounded start, and long lists stop at a fixed length. The tests share no records, but they rely
 * on the default locale set before the first of them.
 */
#include "Analytics/AnalyticsOverviewText.h"
#include "Analytics/AnalyticsProductivityText.h"
#include "Analytics/AnalyticsQualityText.h"
#include "Analytics/AnalyticsWorkflowTableModel.h"
#include "Analytics/AnalyticsWorkflowsText.h"
#include "Analytics/WeeklyHeatmapGrid.h"
#include "Analytics/WorkflowAnalyticsText.h"
#include "JsonFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Icons.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// The runner's JSON as the page decodes it; a body that doesn't decode fails the test, named.
template<class T> T textRecord(const char *json)
{
    auto record = JSONDecoder::decode<T>(QByteArrayView(json), JSONDecoder::Mode::Runner);
    // QFAIL ends in a plain return, which a function with a result can't use, so the function
    // behind it is called. That one only records the failure: the test goes on with the default
    // record returned below.
    if (!record)
        QTest::qFail(qPrintable(u"Not decoded: "_s + QString::fromUtf8(json)), __FILE__, __LINE__);
    return record.value_or(T());
}

} // namespace

// A slot whose name ends in _data supplies the rows for the slot without that ending, which Qt
// Test runs once for each row. The other slots here run once.
class tst_AnalyticsText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot before the tests. The expected texts are English, with a point
    // before decimals, so they must not depend on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void comparisons_data()
    {
        QTest::addColumn<QString>("stats");
        QTest::addColumn<QString>("previous"); // empty: none
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QString>("success");
        const QString none = u"none"_s;
        // Runs compare as a share of the earlier count, (30 − 24) / 24 = 25%. Success rates
        // compare as a difference in points, 91.6 − 87.5 = 4.1, shown as 4.
        QTest::newRow("rise") << u"{\"totalRuns\":30,\"successRate\":91.6}"_s
                              << u"{\"totalRuns\":24,\"successRate\":87.5}"_s << u"+25% vs previous"_s
                              << u"+4 pts vs previous"_s;
        // The sign comes from the difference before rounding: 87.4 − 87.6 = −0.2 rounds to 0 but
        // keeps its minus. The minus is U+2212, not a hyphen.
        QTest::newRow("fall, rounded to zero points keeps its sign")
            << u"{\"totalRuns\":12,\"successRate\":87.4}"_s << u"{\"totalRuns\":24,\"successRate\":87.6}"_s
            << u"\u221250% vs previous"_s << u"\u22120 pts vs previous"_s;
        // With no earlier runs there is nothing to divide by, so words stand in for the
        // percentage. Neither side has a success rate, so that comparison is none.
        QTest::newRow("new") << u"{\"totalRuns\":5}"_s << u"{\"totalRuns\":0}"_s << u"New this period"_s
                             << none;
        // Zero runs against zero is neither new nor a change, so the run line goes away. Two
        // success rates of zero are real figures, though, and compare as +0.
        QTest::newRow("both zero") << u"{\"totalRuns\":0,\"successRate\":0}"_s
                                   << u"{\"totalRuns\":0,\"successRate\":0}"_s << none
                                   << u"+0 pts vs previous"_s;
        QTest::newRow("to zero") << u"{\"totalRuns\":0}"_s << u"{\"totalRuns\":10}"_s
                                 << u"\u2212100% vs previous"_s << none;
        // Equal counts still give a line, +0%, unlike two zeros. A success rate on one side alone
        // can't be compared.
        QTest::newRow("equal, no success rate before")
            << u"{\"totalRuns\":7,\"successRate\":50}"_s << u"{\"totalRuns\":7}"_s << u"+0% vs previous"_s
            << none;
        QTest::newRow("no previous") << u"{\"totalRuns\":3,\"successRate\":50}"_s << QString() << none
                                     << none;
    }
    void comparisons()
    {
        QFETCH(QString, stats);
        QFETCH(QString, previous);
        QFETCH(QString, runs);
        QFETCH(QString, success);
        const std::optional<AnalyticsStats> s = textRecord<AnalyticsStats>(stats.toUtf8().constData());
        // An empty cell means no previous record at all, which differs from a decoded record whose
        // fields are empty.
        const std::optional<AnalyticsStats> p = previous.isEmpty()
            ? std::nullopt
            : std::optional(textRecord<AnalyticsStats>(previous.toUtf8().constData()));
        QCOMPARE(AnalyticsOverviewText::runComparison(s, p).value_or(u"none"_s), runs);
        QCOMPARE(AnalyticsOverviewText::successComparison(s, p).value_or(u"none"_s), success);
    }

    void tilesWithoutStatistics()
    {
        // In these strings the hyphen marks a tile without a detail line, and the long dash a
        // figure shown as missing.
        const QList<AnalyticsOverviewText::Tile> tiles = AnalyticsOverviewText::tiles(AnalyticsData());
        QStringList shown;
        for (const auto &tile : tiles)
            shown.append(tile.value.text() + u" | "_s + (tile.detail ? tile.detail->text() : u"-"_s));
        // Totals no load read show no zeros, and no "No Runs in This Period".
        QCOMPARE(shown, (QStringList { u"— | -"_s, u"— | -"_s, u"— | -"_s, u"— | -"_s, u"— / — | p99 —"_s }));
        QVERIFY(!AnalyticsOverviewText::showsEmptyState(AnalyticsData()));
        // The empty state needs a count that was read and is exactly zero. The default data above
        // has no count, and the −1 below is not zero; neither may claim that there were no runs.
        AnalyticsData none;
        none.stats = textRecord<AnalyticsStats>(R"({"totalRuns":0})");
        QVERIFY(AnalyticsOverviewText::showsEmptyState(none));
        // Figures the runner left out show as none, never as zeros.
        shown.clear();
        for (const auto &tile : AnalyticsOverviewText::tiles(none))
            shown.append(tile.value.text() + u" | "_s + (tile.detail ? tile.detail->text() : u"-"_s));
        QCOMPARE(shown, (QStringList { u"0 | -"_s, u"— | -"_s, u"— | -"_s, u"— | -"_s, u"— / — | p99 —"_s }));
        AnalyticsData negative;
        negative.stats = textRecord<AnalyticsStats>(R"({"totalRuns":-1})");
        QVERIFY(!AnalyticsOverviewText::showsEmptyState(negative));
    }

    void dayRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::newRow("day") << u"2024-03-05"_s << true;
        QTest::newRow("no such day") << u"2024-02-30"_s << false;
        QTest::newRow("no hyphens") << u"20240305"_s << false;
        QTest::newRow("with time") << u"2024-03-05T10:00:00Z"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void dayRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        // The text must be a real calendar day in the hyphenated form and nothing more: a valid
        // timestamp is refused because of its time part.
        const std::optional<QDateTime> day = AnalyticsOverviewTabDay::parse(Outside(text));
        QCOMPARE(day.has_value(), parses);
        // Days are midnight UTC. The expected date is fixed, so a new row that parses must use 5
        // March 2024 or bring its own expected value.
        if (day)
            QCOMPARE(*day, QDateTime(QDate(2024, 3, 5), QTime(0, 0), QTimeZone::utc()));
    }

    void dayPointsSkipBadDaysAndNeverGoBelowZero()
    {
        // 30 February and the entry without a date are dropped. On 5 March, Other is what is left
        // of the runs, 10 − 6 − 5 = −1, raised to 0. On 6 March the completed count is missing, so
        // neither Completed nor Other can be given and Failed stands alone.
        const auto points = AnalyticsOverviewText::dayPoints(textRecord<QList<AnalyticsDayStats>>(R"([
            {"date":"2024-02-30","runs":4},
            {"date":"2024-03-05","runs":10,"completed":6,"failed":5},
            {"runs":1}, {"date":"2024-03-06","runs":3,"failed":1}])"));
        QStringList series;
        for (const auto &point : points)
            series.append(point.series + u' ' + QString::number(point.value));
        // A count the runner left out is no segment of zero.
        QCOMPARE(series, (QStringList { u"Completed 6"_s, u"Failed 5"_s, u"Other 0"_s, u"Failed 1"_s }));
        // Segments of one day need different ids, or a chart that goes by id would mix them up.
        QVERIFY(points.at(0).id != points.at(1).id);
        // A day without a success rate gives no point, so it can't pull the line down to zero.
        const auto success = AnalyticsOverviewText::successPoints(textRecord<QList<AnalyticsDayStats>>(
            R"([{"date":"2024-03-05"},{"date":"2024-03-06","successRate":80}])"));
        QCOMPARE(success.size(), 1);
        QCOMPARE(success.first().second, 80.0);
    }

    void histogramKeepsEqualLabelsApart()
    {
        // The key starts with the bar's place in the list, which keeps the two "<1s" buckets
        // apart. The third bucket stays as a bar because its zero was sent, and its label is the
        // last word of "1 - 5 s".
        const auto bars = AnalyticsOverviewText::histogram(textRecord<QList<AnalyticsBucket>>(
            R"([{"bucket":"<1s","count":2},{"bucket":"<1s","count":3},{"bucket":"1 - 5 s","count":0},{"bucket":"?"}])"));
        QCOMPARE(bars.size(), 3); // a bucket without its count is no bar of zero
        // The bucket is the runner's: isolated in the key; its last word alone names the bar.
        QCOMPARE(bars.at(0).key, u"1. \u2068<1s\u2069"_s);
        QCOMPARE(bars.at(1).key, u"2. \u2068<1s\u2069"_s);
        QCOMPARE(bars.at(1).label, u"<1s"_s);
        QCOMPARE(bars.at(2).label, u"s"_s);
        QCOMPARE(bars.at(2).count, 0.0);
        // A megabyte bucket name without spaces labels its bar with a bounded start, never whole.
        QList<AnalyticsBucket> huge(1);
        huge[0].bucket = Outside(QString(1'000'000, u'b'));
        huge[0].count = 1;
        const auto one = AnalyticsOverviewText::histogram(huge);
        QCOMPARE(one.size(), 1);
        QVERIFY2(one.at(0).label.size() < 2000, qPrintable(QString::number(one.at(0).label.size())));
        QVERIFY(one.at(0).label.startsWith(u"bbb"));
    }

    void insightAndAnomalyWords()
    {
        // The severity decides where a card has one: the second card stays a lightbulb although
        // its type is "error". The type counts when there is no severity, as in the third card.
        const auto insights = AnalyticsOverviewText::insights(textRecord<QList<AnalyticsInsightCard>>(R"([
            {"severity":"Warning"}, {"severity":"info","type":"error"}, {"type":"success"}, {"severity":"danger"}])"));
        QStringList icons;
        for (const auto &insight : insights)
            icons.append(insight.icon);
        QCOMPARE(icons,
            (QStringList { u"lightbulb.fill"_s, u"lightbulb.fill"_s, u"checkmark.seal.fill"_s,
                u"exclamationmark.octagon.fill"_s }));
        // Only the exact word "below" sets the flag; "Below" and a missing direction don't. The
        // deviation is cut to one decimal, 3.24 to 3.2, and an empty record still gives its line,
        // with dashes for the figures.
        const auto anomalies = AnalyticsOverviewText::anomalies(textRecord<QList<AnalyticsAnomaly>>(
            R"([{"direction":"below","workflowName":"Nightly","value":62,"baseline":91,"deviation":3.24},
                {"direction":"Below"}, {}])"));
        QVERIFY(anomalies.at(0).below);
        QCOMPARE(anomalies.at(0).figures, u"62% vs 91% \u00b7 3.2\u03c3"_s);
        QVERIFY(!anomalies.at(1).below);
        QVERIFY(!anomalies.at(2).below);
        QCOMPARE(anomalies.at(2).figures, u"— vs — \u00b7 —"_s);
    }

    void answerLines_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        // The confidence is a fraction shown as a percentage: 0.873 gives 87%. Two spaces part it
        // from the sources.
        QTest::newRow("full")
            << uR"({"answer":"Nightly fails most.","confidence":0.873,"sources":["runs","steps"]})"_s
            << u"Nightly fails most."_s << u"Confidence 87%  Sources: \u2068runs\u2069, \u2068steps\u2069"_s;
        // Each source its own isolate: one written right to left keeps the others in place.
        QTest::newRow("a source right to left")
            << uR"({"answer":"x","sources":["\u05E9\u05DC\u05D5\u05DD","runs"]})"_s << u"x"_s
            << u"Sources: \u2068\u05E9\u05DC\u05D5\u05DD\u2069, \u2068runs\u2069"_s;
        // A confidence of zero is left out of the caption instead of reading 0%, and with no
        // sources the caption is empty.
        QTest::newRow("zero confidence, no sources")
            << uR"({"answer":"x","confidence":0})"_s << u"x"_s << QString();
        QTest::newRow("nothing said") << u"{}"_s << QString() << QString();
    }
    void answerLines()
    {
        QFETCH(QString, reply);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        const AnalyticsAnswer answer = textRecord<AnalyticsAnswer>(reply.toUtf8().constData());
        QCOMPARE(AnalyticsOverviewText::answerText(answer), text);
        QCOMPARE(AnalyticsOverviewText::answerCaption(answer), caption);
        // Spaces and tabs go from both ends, but a line break stops the trimming, so the one after
        // the question mark stays while the space and tab behind it go. This check doesn't depend
        // on the row.
        QCOMPARE(AnalyticsOverviewText::trimmedQuestion(u" \t why?\n \t"_s), u"why?\n"_s);
    }
    void aLongAnswerShowsItsStart()
    {
        // The answer goes into a wrapping label: a megabyte there held the window.
        const QString shown = AnalyticsOverviewText::answerText(
            AnalyticsAnswer { Outside(QString(1'000'000, u'a')), {}, {} });
        QVERIFY2(shown.size() < 2000, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.startsWith(u"aaa"));
    }

    void heatmapIndexesScalesAndDescribes()
    {
        // The cells cover the odd cases: a repeated square, a day and hour outside the week, a
        // fractional count, a missing count, and one ordinary cell to compare with.
        const QList<AnalyticsHeatmapCell> cells = textRecord<QList<AnalyticsHeatmapCell>>(R"([
            {"day":1,"hour":9,"count":3,"successRate":66.7},
            {"day":1,"hour":9,"count":1},
            {"day":7,"hour":24,"count":12},
            {"day":0,"hour":0,"count":2.7},
            {"day":2,"hour":0,"count":5},
            {"day":2,"hour":2}])");
        // The maximum comes from the cell at day 7, hour 24, which has no square of its own. The
        // scale is taken from the cells as sent, before those outside the grid are dropped.
        QCOMPARE(WeeklyHeatmapGrid::scaleMaximum(cells), 12.0);
        const auto squares = WeeklyHeatmapGrid::squares(cells);
        // The grid has a square for every hour of the week, 7 × 24 = 168, with or without a cell.
        // Day 0 is Sunday, and a square sits at day × 24 + hour.
        QCOMPARE(squares.size(), 168);
        const auto at = [&](int day, int hour) { return squares.at(day * 24 + hour); };
        // Two cells name Monday at 9. The first one wins: the count is 3, not the later 1 and not
        // their sum.
        QCOMPARE(at(1, 9).count, 3.0);
        QCOMPARE(at(1, 9).toolTip, u"Mon 9:00 — 3 runs, 67% succeeded"_s);
        // A square with runs starts at 0.2, so a small count stays visible, and the other 0.8
        // follows the scale: 0.8 × 3 / 12 + 0.2 = 0.4. A square without runs is at 0.
        QCOMPARE(at(1, 9).opacity, 0.8 * 3 / 12 + 0.2);
        // The hover text drops the fraction, 2.7 to 2, and shows a dash for the missing success
        // rate.
        QCOMPARE(at(0, 0).toolTip, u"Sun 0:00 — 2 runs, — succeeded"_s);
        QCOMPARE(at(2, 0).count, 5.0);
        QCOMPARE(at(2, 2).count, 0.0);
        QCOMPARE(at(2, 2).toolTip, u"Tue 2:00 — no runs"_s);
        QCOMPARE(at(6, 23).opacity, 0.0);
        // Counts below 1 keep the scale at 1.
        QCOMPARE(WeeklyHeatmapGrid::squares(
                     textRecord<QList<AnalyticsHeatmapCell>>(R"([{"day":3,"hour":3,"count":0.5}])"))
                     .at(3 * 24 + 3)
                     .opacity,
            0.6);
        QCOMPARE(WeeklyHeatmapGrid::scaleMaximum({}), 1.0);
    }

    void workflowRowsJoinHealthAndSortStably()
    {
        AnalyticsData data;
        data.workflows = textRecord<QList<WorkflowStatsEntry>>(R"([
            {"workflowId":"a","workflowName":"Alpha","totalRuns":5,"successRate":79.6},
            {"workflowId":"b","totalRuns":9,"lastRunAt":"2025-12-01T00:00:00Z"},
            {"workflowId":"c","workflowName":"Gamma","totalRuns":5,"successRate":80},
            {"workflowId":"d","workflowName":"Delta"}])");
        // Workflow a has two health entries and the first is kept. Its capital letter matters: the
        // colour goes by the exact lower-case word, so "Critical" gets the neutral colour while
        // "degraded" below gets orange.
        data.health = textRecord<QList<WorkflowHealthEntry>>(R"([
            {"workflowId":"a","status":"Critical"}, {"workflowId":"a","status":"healthy"},
            {"workflowId":"c","status":"degraded"}, {"workflowId":"d","status":"healthy"}])");
        using namespace AnalyticsWorkflowsText;
        const QList<AnalyticsWorkflowRow> list = rows(data);
        QCOMPARE(list.at(0).health, u"Critical"_s);
        QCOMPARE(healthColor(list.at(0).health), NamedColor::Secondary);
        QCOMPARE(capitalized(list.at(0).health), u"Critical"_s);
        // A workflow without a name goes by its id, and one without a health entry has an empty
        // health.
        QCOMPARE(list.at(1).name.wire(), u"b"_s);
        QCOMPARE(list.at(1).health, QString());
        QCOMPARE(healthColor(list.at(2).health), NamedColor::Orange);
        QCOMPARE(list.at(3).health, u"healthy"_s);
        // The warning starts below 80 and uses the figure before rounding: 79.6 warns although it
        // would round to 80, and 80 itself doesn't.
        QVERIFY(successWarns(list.at(0).success));
        QVERIFY(!successWarns(list.at(2).success));
        // Figures the runner left out are none: no warning, and below every figure in a sort.
        QVERIFY(!list.at(3).runs && !list.at(3).success);
        QVERIFY(!successWarns(list.at(3).success));
        // A missing average shows 0ms.
        QCOMPARE(list.at(3).avg, std::optional(0.0));

        const auto ids = [](const QList<AnalyticsWorkflowRow> &rows) {
            QStringList out;
            for (const auto &row : rows)
                out.append(row.id);
            return out;
        };
        // The default order puts the most runs first: b with 9, then a and c with 5 each, then d
        // without a count. The tie keeps a before c.
        QCOMPARE(ids(sorted(list, defaultSort())), (QStringList { u"b"_s, u"a"_s, u"c"_s, u"d"_s }));
        // The last argument true means ascending. The workflow without a count then comes first,
        // and a stays before c, since the tie isn't reversed with the direction.
        QCOMPARE(ids(sorted(list, withFirst(defaultSort(), Column::Runs, true))),
            (QStringList { u"d"_s, u"a"_s, u"c"_s, u"b"_s }));
        // The three workflows without a last run rank below b's date, so ascending order puts them
        // ahead of it and descending order starts with b.
        QCOMPARE(ids(sorted(list, withFirst(defaultSort(), Column::LastRun, true))),
            (QStringList { u"a"_s, u"c"_s, u"d"_s, u"b"_s }));
        QCOMPARE(ids(sorted(list, withFirst(defaultSort(), Column::LastRun, false))).first(), u"b"_s);
        // The nameless workflow sorts after Gamma, although its id "b" would come second in an
        // order blind to case.
        QCOMPARE(ids(sorted(list, withFirst(defaultSort(), Column::Workflow, true))),
            (QStringList { u"a"_s, u"d"_s, u"c"_s, u"b"_s }));
        // The answer follows the list's order, not the order in which the ids are given: a comes
        // before c in the list, so a is returned.
        QCOMPARE(firstIn(list, { u"c"_s, u"a"_s })->id, u"a"_s);
        QVERIFY(!firstIn(list, {}).has_value());
        // The heights fit 40 plus 26 a row, up to a ceiling of 420: 14 rows need 40 + 14 × 26 =
        // 404, while 15 would need 430 and are held at 420.
        QCOMPARE(tableHeight(0), 40);
        QCOMPARE(tableHeight(14), 404);
        QCOMPARE(tableHeight(15), 420);
    }

    void smallListsCutAndFormat()
    {
        using namespace AnalyticsWorkflowsText;
        const QList<AnalyticsFlakiness> many(
            15, textRecord<AnalyticsFlakiness>(R"({"stepType":"no-such-kind","flakinessRate":20})"));
        // The list stops at ten entries. A step kind with no title of its own is shown in the
        // runner's word.
        const QList<Entry> flaky = flakiness(many);
        QCOMPARE(flaky.size(), 10);
        QCOMPARE(flaky.first().text, u"no-such-kind"_s);
        QCOMPARE(flaky.first().tint, NamedColor::Orange);
        // The text repeats the runner's 150%, but the bar ends at 100 so that it can't run past
        // its track. The hover text likewise gives the counts as sent, even 3 of 2.
        const Entry high = flakiness(
            textRecord<QList<AnalyticsFlakiness>>(R"([{"flakinessRate":150,"failedCount":3,"total":2}])"))
                               .first();
        QCOMPARE(high.figures, u"150%"_s);
        QCOMPARE(high.bar, 100.0);
        QCOMPARE(high.tint, NamedColor::Red);
        QCOMPARE(high.toolTip, u"3 of 2 executions failed"_s);
        QCOMPARE(flakiness(textRecord<QList<AnalyticsFlakiness>>(R"([{}])")).first().figures, u"—"_s);
        // Each list has its own limit: six for workflows failing together, and eight for the
        // dormant ones below.
        QCOMPARE(failingTogether(QList<AnalyticsCorrelatedFailure>(12)).size(), 6);
        QCOMPARE(failingTogether(textRecord<QList<AnalyticsCorrelatedFailure>>(
                                     R"([{"workflowNames":["x","y"],"count":2}])"))
                     .first()
                     .text,
            u"\u2068x\u2069 + \u2068y\u2069"_s);
        QCOMPARE(failingTogether(textRecord<QList<AnalyticsCorrelatedFailure>>(R"([{"count":2}])"))
                     .first()
                     .figures,
            u"2×"_s);
        QCOMPARE(dormant(QList<AnalyticsDormantWorkflow>(9), QDateTime::currentDateTimeUtc()).size(), 8);
        const Entry failing = mostFailures(
            textRecord<QList<AnalyticsFailingWorkflow>>(R"([{"workflowId":"w","failedRuns":3}])"))
                                  .first();
        // The total is missing and shows a dash, while the failures are still given. The id alone
        // is enough to open the workflow; the name stays empty and isn't filled with the id.
        QCOMPARE(failing.figures, u"3 of —"_s);
        QCOMPARE(failing.openId, u"w"_s);
        QCOMPARE(failing.openName.wire(), QString());
        // The step kind without a duration is left out, not drawn as zero. Durations arrive in
        // milliseconds and are charted in seconds, 2500 as 2.5.
        const auto time = stepTime(
            textRecord<QList<AnalyticsStepTime>>(R"([{"stepType":"click"},{"totalDurationMs":2500}])"));
        QCOMPARE(time.size(), 1);
        QCOMPARE(time.first().second, 2.5);
    }

    // A step kind or a health of the runner's own, a megabyte long, is shown as its bounded start
    // in every list, chart, step row and hover text; the health still picks the dot's colour whole.
    void wordsOfTheRunnersOwnShowTheirStart()
    {
        const QByteArray kind(1 << 20, 'k');
        const QString health(1 << 20, QLatin1Char('h'));
        // One character beyond the limit is allowed. The check on the first letters shows that it
        // is the start that was kept; an empty text would pass the length check alone.
        const auto bounded = [](const QString &text) {
            return text.size() <= OutsideText::rowLimit + 1 && text.startsWith(u"kkk"_s);
        };
        using namespace AnalyticsWorkflowsText;
        const QByteArray step = "[{\"stepType\":\"" + kind + "\",\"totalDurationMs\":1000,\"stepIndex\":0}]";
        // value(0) gives a default entry if the list is empty, so a lost row fails the check on
        // its first letters instead of reading outside the list.
        QVERIFY(bounded(flakiness(textRecord<QList<AnalyticsFlakiness>>(step.constData())).value(0).text));
        QVERIFY(bounded(stepTime(textRecord<QList<AnalyticsStepTime>>(step.constData())).value(0).first));
        QVERIFY(bounded(WorkflowAnalyticsText::stepRows(textRecord<QList<WorkflowStepStat>>(step.constData()))
                            .value(0)
                            .type));

        AnalyticsData data;
        data.workflows = textRecord<QList<WorkflowStatsEntry>>(R"([{"workflowId":"w"}])");
        WorkflowHealthEntry entry;
        entry.workflowId = Outside(u"w"_s);
        entry.status = Outside(health);
        data.health = { entry };
        // The workflow page's Health tile as well.
        const QString tile = WorkflowAnalyticsText::kpis(std::nullopt, entry, {}).value(0).value;
        QVERIFY2(tile.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(tile.size())));
        QVERIFY(tile.startsWith(u"Hhh"_s));
        AnalyticsWorkflowTableModel model;
        model.setRows(rows(data));
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex cell = model.index(0, int(Column::Workflow));
        const QString shown = cell.data(AnalyticsWorkflowTableModel::HealthTextRole).toString();
        QVERIFY2(shown.size() <= OutsideText::rowLimit + 1, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.startsWith(u"Hhh"_s));
        // The hover text may hold more than the health word, so its bound is two row limits
        // instead of one.
        const QString tip = cell.data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.size() <= 2 * OutsideText::rowLimit, qPrintable(QString::number(tip.size())));
        QCOMPARE(healthColor(model.rows().value(0).health), NamedColor::Secondary);
        QCOMPARE(model.rows().value(0).health, health);
    }

    void workflowDayCountsUseLocalDays()
    {
        // Days are cut in the local zone, so the zone is fixed before anything is counted. tzset
        // makes the C library read the changed variable.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QList<WorkflowRun> runs;
        const auto run = [](const char *status, std::optional<QDateTime> start) {
            WorkflowRun r;
            r.status = Outside(QString::fromLatin1(status));
            r.startedAt = start;
            return r;
        };
        const QTimeZone berlin("Europe/Berlin");
        runs.append(run("failed", QDateTime(QDate(2026, 1, 5), QTime(23, 59), berlin)));
        runs.append(run("failed", QDateTime(QDate(2026, 1, 5), QTime(10, 0), berlin)));
        // One minute past midnight in Berlin is 23:01 UTC on the 5th, so counting by UTC days
        // would put this run on the wrong day. Its capital C also keeps it from counting as
        // completed: it lands in Other.
        runs.append(run("Completed", QDateTime(QDate(2026, 1, 6), QTime(0, 1), berlin)));
        // A run that never started belongs to no day and is left out of the counts.
        runs.append(run("completed", std::nullopt));
        const QList<WorkflowAnalyticsDayCount> counts = WorkflowAnalyticsText::dayCounts(runs);
        QStringList shown;
        for (const auto &count : counts)
            shown.append(count.day.date().toString(Qt::ISODate) + u' ' + count.outcome + u' '
                + QString::number(count.count));
        // A day with runs gets all three outcomes, zeros included, in a fixed order.
        QCOMPARE(shown,
            (QStringList { u"2026-01-05 Completed 0"_s, u"2026-01-05 Failed 2"_s, u"2026-01-05 Other 0"_s,
                u"2026-01-06 Completed 0"_s, u"2026-01-06 Failed 0"_s, u"2026-01-06 Other 1"_s }));
        qunsetenv("TZ");
        tzset();
    }

    void workflowPageTexts()
    {
        using namespace WorkflowAnalyticsText;
        // The type_identity argument carries the record type, so the compiler can deduce T; a type
        // can't simply be written in angle brackets when a generic lambda is called.
        const auto decoded
            = []<class T>(std::type_identity<T>, const char *json) { return textRecord<T>(json); };
        // The running part appears only when the count isn't zero.
        QCOMPARE(subtitle(AnalyticsPeriod::Month, 0), u"Analytics · last 30 days"_s);
        QCOMPARE(subtitle(AnalyticsPeriod::Week, 2), u"Analytics · last 7 days · 2 running"_s);
        QCOMPARE(emptyDescription(Outside(u"Nightly"_s), AnalyticsPeriod::Quarter),
            u"\u201c\u2068Nightly\u2069\u201d hasn't run in the last \u206890 days\u2069."_s);
        // Buckets whose ends read the same are joined: 1000 ms and 1040 ms both show as 1.0s, so
        // their counts add up to 2 + 1 = 3. A bucket without an end gets a bar named with a dash.
        const auto bars = durationBars(decoded(std::type_identity<QList<WorkflowDurationBucket>>(),
            R"([{"bucketEnd":1000,"count":2},{"bucketEnd":1040,"count":1},{}])"));
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars.first(), (std::pair<QString, double> { u"1.0s"_s, 3.0 }));
        QCOMPARE(bars.last().first, u"—"_s);

        const auto health = decoded(std::type_identity<WorkflowHealthEntry>(),
            R"({"workflowId":"w","status":"critical","totalRunsLast7Days":5})");
        // Without the workflow's statistics, the health entry alone still fills the first tile,
        // its seven-day count included.
        const auto tiles = kpis(std::nullopt, health, QDateTime::currentDateTimeUtc());
        QCOMPARE(tiles.at(0).value, u"Critical"_s);
        QCOMPARE(tiles.at(0).tint, NamedColor::Red);
        QCOMPARE(tiles.at(0).detail, std::optional(u"5 runs in 7 days"_s));
        // Figures the runner didn't send are none, not zero.
        QCOMPARE(tiles.at(1).value, u"—"_s);
        QCOMPARE(tiles.at(1).detail, std::optional(u"— failed"_s));
        QCOMPARE(tiles.at(2).value, u"—"_s);
        QCOMPARE(tiles.at(3).value, u"—"_s);
        QCOMPARE(tiles.at(3).detail, std::optional(u"Last run —"_s));
        const auto stats = decoded(std::type_identity<WorkflowStatsEntry>(),
            R"({"workflowId":"w","totalRuns":12,"failedRuns":3,"successRate":75})");
        QCOMPARE(kpis(stats, std::nullopt, {}).at(1).value, u"12"_s);
        QCOMPARE(kpis(stats, std::nullopt, {}).at(1).detail, std::optional(u"3 failed"_s));
        QCOMPARE(kpis(stats, std::nullopt, {}).at(2).value, u"75%"_s);
        // The tint goes by the exact word, as in the table: "critical" is red, but "Critical"
        // falls back to orange here, although both read the same on the tile.
        QCOMPARE(kpis(std::nullopt,
                     decoded(std::type_identity<WorkflowHealthEntry>(),
                         R"({"workflowId":"w","status":"Critical"})"),
                     {})
                     .at(0)
                     .tint,
            NamedColor::Orange);

        // The step index counts from 0 and the title from 1, so index 2 is Step 3. Repeated errors
        // are dropped first and the list is then cut to three, which leaves a, b and c and loses
        // d.
        const auto correlations = correlationRows(decoded(std::type_identity<QList<WorkflowCorrelation>>(),
            R"([{"stepIndex":2,"stepType":"zzz","failureCount":3,"totalRuns":12,"correlationRate":25,
                 "commonErrors":["a","a","b","c","d"]},{}])"));
        QCOMPARE(correlations.size(), 2);
        QCOMPARE(correlations.first().title, u"Step 3 · \u2068zzz\u2069"_s);
        QCOMPARE(correlations.first().figures, u"3 of 12 failures · 25%"_s);
        QCOMPARE(correlations.first().errors,
            (QList<Outside> { Outside(u"a"_s), Outside(u"b"_s), Outside(u"c"_s) }));
        QCOMPARE(correlations.last().figures, u"— of — failures · —"_s);
        // The same limit of 80 applies to steps: 79.9 warns and 80 doesn't. A step without an
        // index stays in the list with a dash, and one without a kind gets the plain square
        // symbol.
        const auto steps = stepRows(decoded(std::type_identity<QList<WorkflowStepStat>>(),
            R"([{"stepIndex":0,"successRate":79.9},{"stepIndex":1,"successRate":80},{}])"));
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps.at(0).step, u"1"_s);
        QCOMPARE(steps.at(0).symbol, u"square"_s);
        QVERIFY(steps.at(0).successWarns);
        QVERIFY(!steps.at(1).successWarns);
        QCOMPARE(steps.at(2).step, u"—"_s);
        QCOMPARE(steps.at(2).successText, u"—"_s);
        QVERIFY(!steps.at(2).successWarns);

        // The first flag outranks the second: with both set the label says that the analysis is
        // running, and only without it does an earlier result change the wording.
        QCOMPARE(analyzeLabel(false, false), u"Analyze"_s);
        QCOMPARE(analyzeLabel(true, true), u"Analyzing…"_s);
        QCOMPARE(analyzeLabel(false, true), u"Analyze Again"_s);
        const AISummary summary = aiSummary(std::nullopt);
        QVERIFY(!summary.reason && !summary.summary && !summary.topIssue);
    }

    void qualityTilesAndTrend()
    {
        AnalyticsData data;
        QStringList shown;
        for (const auto &tile : AnalyticsQualityText::tiles(data, 50))
            shown.append(tile.value.text() + u" | "_s + (tile.detail ? tile.detail->text() : QString()));
        QCOMPARE(shown,
            (QStringList { u"— | — of — runs needed approval"_s, u"— | — successful runs × — min"_s,
                u"— | at $50/hour"_s }));
        data.intervention = textRecord<AnalyticsIntervention>(
            R"({"interventionRate":25,"runsWithConfirmation":3,"totalRuns":12})");
        data.roi = textRecord<AnalyticsROI>(
            R"({"estimatedHoursSaved":12.26,"totalRuns":49,"avgManualMinutes":15,"dollarValue":612.9})");
        shown.clear();
        // The rate passed in only fills the caption, 62.4 as $62. The dollar value is the runner's
        // own, 612.9 rounded to 613; worked out from the tile it would be 12.26 × 62.4, about 765.
        for (const auto &tile : AnalyticsQualityText::tiles(data, 62.4))
            shown.append(tile.value.text() + u" | "_s + (tile.detail ? tile.detail->text() : QString()));
        QCOMPARE(shown,
            (QStringList { u"25% | 3 of 12 runs needed approval"_s, u"12.3 h | 49 successful runs × 15 min"_s,
                u"$613 | at $62/hour"_s }));
        // A run's manual minutes are 15 unless the runner says, and read as a whole number.
        for (const auto &[body, minutes] : QList<std::pair<const char *, qint64>> {
                 { R"({"totalRuns":1})", 15 }, { R"({"avgManualMinutes":"7.9"})", 7 } })
            QCOMPARE(textRecord<AnalyticsROI>(body).avgManualMinutes, minutes);

        // The first entry has no date and the second an impossible one, so both are skipped. A
        // null score gives no point, just like a missing one, and 120 is passed on without a cap
        // at 100.
        const auto points = AnalyticsQualityText::points(textRecord<QList<AnalyticsQualityDay>>(R"([
            {"composite":80}, {"date":"2024-02-30","composite":1},
            {"date":"2024-03-05","composite":87.5,"appScore":1,"betaScore":null},
            {"date":"2024-03-06","workflowScore":120}])"));
        QStringList series;
        for (const auto &point : points)
            series.append(point.series + u' ' + QString::number(point.value));
        QCOMPARE(series, (QStringList { u"Composite 87.5"_s, u"App tests 1"_s, u"Workflows 120"_s }));
        // A typed rate may carry a dollar sign and thousands commas. Text without a number gives
        // nothing rather than a rate of zero.
        QCOMPARE(AnalyticsQualityText::parseRate(u"$1,250"_s), std::optional(1250.0));
        QCOMPARE(AnalyticsQualityText::parseRate(u"lots"_s), std::nullopt);
    }

    void productivityFallsBackPerKey()
    {
        using namespace AnalyticsProductivityText;
        // The entries use different keys on purpose: an app is named by "name" or "app", and an
        // insight may have a title, a message, both or neither.
        const AnalyticsProductivity reply = textRecord<AnalyticsProductivity>(
            R"({"summary":{"totalSessions":4,"activePercentage":62,"totalActiveTime":5400000},
            "topApps":[{"name":"Editor","duration":60000},{"app":"Mail"}],
            "patterns":[{"pattern":"copy-paste","description":"3 times"},{"x":1}],
            "recentInsights":[{"message":"Try a shortcut"},{"title":"A","message":"B"},{},{},{},{},{},{},{}]})");
        const auto shownTiles = tiles(reply);
        QCOMPARE(shownTiles.at(0).value, u"4"_s);
        // Times arrive in milliseconds: 5,400,000 is 90 minutes, shown as 1h 30m.
        QCOMPARE(shownTiles.at(1).value, u"1h 30m"_s);
        QCOMPARE(shownTiles.at(1).detail, std::optional(u"62% of tracked time"_s));
        // The reply lists two patterns, yet this tile shows a dash: its figure must come from the
        // summary and is not counted from the list.
        QCOMPARE(shownTiles.at(3).value, u"—"_s);
        QCOMPARE(shownTiles.at(3).tint, NamedColor::Purple);
        const auto apps = topApps(reply);
        QCOMPARE(apps.at(0).text, u"Editor"_s);
        QCOMPARE(apps.at(0).detail, u"1m 0s"_s);
        QCOMPARE(apps.at(1).detail, u"—"_s);
        // An entry with none of the known keys is shown as its own compact JSON, so it stays
        // visible instead of becoming a blank row.
        QCOMPARE(patterns(reply).at(1).text, u"{\"x\":1}"_s);
        const QList<ShownText> recent = insights(reply);
        // Nine insights were sent and eight are kept. The title is preferred to the message, so
        // the second reads A and not B.
        QCOMPARE(recent.size(), 8);
        QCOMPARE(recent.at(0), u"Try a shortcut"_s);
        QCOMPARE(recent.at(1), u"A"_s);
        QCOMPARE(recent.at(2), u"{}"_s);
        // A list that is no list at all is an empty one; its cards stay, with their empty texts.
        const AnalyticsProductivity others = textRecord<AnalyticsProductivity>(
            R"({"topApps":{"name":"Editor"},"patterns":"copy-paste","recentInsights":7})");
        QVERIFY(topApps(others).isEmpty());
        QVERIFY(patterns(others).isEmpty());
        QVERIFY(insights(others).isEmpty());
        QStringList none;
        for (const auto &tile : tiles(textRecord<AnalyticsProductivity>(R"({"topApps":[]})")))
            none.append(tile.value.text() + u" | "_s + (tile.detail ? tile.detail->text() : QString()));
        QCOMPARE(none,
            (QStringList { u"— | last 7 days"_s, u"— | — of tracked time"_s, u"— | average"_s,
                u"— | repetitive work found"_s }));
    }

    void everySymbolHasAnIcon()
    {
        // A symbol is a plain string, so the compiler can't catch a name without an icon. The
        // missing names are gathered first, so one failure lists them all.
        QStringList symbols;
        const auto add = [&](const QList<AnalyticsOverviewText::Tile> &tiles) {
            for (const auto &tile : tiles)
                symbols.append(tile.symbol);
        };
        add(AnalyticsOverviewText::tiles(AnalyticsData()));
        add(AnalyticsQualityText::tiles(AnalyticsData(), 50));
        add(AnalyticsProductivityText::tiles(AnalyticsProductivity()));
        add(WorkflowAnalyticsText::kpis(std::nullopt, std::nullopt, {}));
        for (const char *word : { "error", "warning", "success", "other" })
            symbols.append(AnalyticsOverviewText::icon(Outside(QString::fromLatin1(word))));
        // A symbol that none of the calls above returns is checked only if it is listed here, so a
        // new one has to be added by hand.
        symbols << u"arrow.down.right.circle.fill"_s << u"arrow.up.right.circle.fill"_s
                << u"chart.bar.xaxis"_s << u"person.badge.clock"_s << u"lightbulb"_s
                << u"exclamationmark.triangle"_s << u"square"_s << u"square.and.arrow.up"_s;
        QStringList missing;
        for (const QString &symbol : std::as_const(symbols))
            if (!Icons::has(symbol))
                missing.append(symbol);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
    }

    void runRowDurations()
    {
        const QDateTime ten(QDate(2026, 1, 1), QTime(10, 0), QTimeZone::utc());
        const auto run = [&](const char *status, std::optional<QDateTime> end) {
            WorkflowRun r;
            r.id = Outside(QString::fromLatin1(status));
            r.status = Outside(QString::fromLatin1(status));
            r.startedAt = ten;
            r.completedAt = end;
            return r;
        };
        // The running run has an end five seconds in, yet shows a dash: its status decides. The
        // failed run takes 90 seconds from its own times. The completed run has no end, so it is
        // measured up to the time passed in, 30 seconds after the start.
        QList<WorkflowRun> runs { run("running", ten.addSecs(5)), run("failed", ten.addSecs(90)),
            run("completed", std::nullopt) };
        // With these the list has 3 + 22 = 25 runs, of which the first ten become rows.
        for (int i = 0; i < 22; ++i)
            runs.append(run("pending", std::nullopt));
        const auto rows = WorkflowAnalyticsText::runRows(runs, ten.addSecs(30));
        QCOMPARE(rows.size(), 10);
        QCOMPARE(rows.at(0).duration, u"—"_s);
        QCOMPARE(rows.at(1).duration, u"1m 30s"_s);
        QCOMPARE(rows.at(2).duration, u"30.0s"_s);
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the .moc file has to be included here, after
// the class is complete.
PELORIN_TEST(tst_AnalyticsText)
#include "tst_AnalyticsText.moc"
