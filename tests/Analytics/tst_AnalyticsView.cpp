/*
 * Drives the analytics pages as real widgets against canned runner replies and checks what a user
 * would see: labels, charts, banners, buttons and the stack of pages. A test fills the fixture's
 * replies by path, makes the fixture ready, builds a view on its model, and then waits for the
 * load to show. Failures are staged by removing a reply or giving it the wrong shape, and recovery
 * by putting the good replies back before Retry is clicked. Loading and rebuilding finish in the
 * event loop, so results that arrive later are polled with the QTRY macros or awaited with
 * QCoro::waitFor.
 */
#include "Analytics/AnalyticsOverviewTab.h"
#include "Analytics/AnalyticsQualityTab.h"
#include "Analytics/AnalyticsWorkflowsTab.h"
#include "Analytics/RunnerAnalyticsView.h"
#include "Analytics/WFWeeklyHeatmap.h"
#include "Analytics/WorkflowAnalyticsView.h"
#include "AnalyticsFixture.h"
#include "Charts/StatsCharts.h"
#include "JsonFixture.h"
#include "PageWidths.h"
#include "TestRegistry.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Sets a consistent set of good replies and leaves other paths in the fixture as they are. Tests
// that need a different body must assign it after this call, or it is overwritten. Several tests
// lean on details here: Checkout is w2, its one run is r9, and there is no w3.
void viewRoutes(Test::AnalyticsFixture &f)
{
    // The single stopped run is what the overview tests look for as "1 stopped", their sign that
    // the figures have been drawn.
    f.replies[u"/api/stats"_s] = R"({"totalRuns":30,"successRate":91.6,"failedRuns":2,"stoppedRuns":1})";
    f.replies[u"/api/stats/timeseries"_s] = R"({"points":[
        {"date":"2025-12-28","runs":6,"completed":5,"failed":1,"successRate":83},
        {"date":"2025-12-30","runs":9,"completed":9,"successRate":100},
        {"date":"2025-12-31","runs":4,"completed":2,"failed":2,"successRate":50}]})";
    f.replies[u"/api/stats/histogram"_s]
        = R"({"buckets":[{"bucket":"<1s","count":4},{"bucket":"1-5s","count":9},{"bucket":"5-30s","count":3}]})";
    f.replies[u"/api/stats/workflows"_s] = R"({"workflows":[
        {"workflowId":"w1","workflowName":"Nightly","totalRuns":20,"successRate":95,"avgDurationMs":4200},
        {"workflowId":"w2","workflowName":"Checkout","totalRuns":9,"successRate":71,"avgDurationMs":900}]})";
    // Correlations are keyed by workflow in the path, so just w2 gets one here. Its 3, 9 and 33
    // come back on the page as "3 of 9 failures · 33%".
    f.replies[u"/api/stats/correlation/w2"_s] = R"({"correlations":[{"stepIndex":1,"stepType":"click",
        "failureCount":3,"totalRuns":9,"correlationRate":33,"commonErrors":["Element not found","Timeout"]}]})";
    f.replies[u"/api/stats/step-analytics"_s] = R"({"steps":[
        {"stepIndex":0,"stepType":"navigate","totalExecutions":9,"successRate":100,"avgDurationMs":800},
        {"stepIndex":1,"stepType":"click","totalExecutions":9,"successRate":66.7,"avgDurationMs":120,"p95DurationMs":400}]})";
    f.replies[u"/api/stats/duration-distribution"_s]
        = R"({"buckets":[{"bucketEnd":1000,"count":3},{"bucketEnd":5000,"count":5},{"bucketEnd":30000,"count":1}]})";
    f.replies[u"/api/runs"_s]
        = R"({"runs":[{"id":"r9","workflowId":"w2","workflowName":"Checkout","status":"failed","error":"boom",
        "startedAt":"2025-12-31T10:00:00Z","completedAt":"2025-12-31T10:01:30Z"}]})";
}

// Returns the first descendant whose text matches exactly, or null. Visibility is judged relative
// to root, so widgets hidden inside it are skipped even though they still exist, while root itself
// need not be on screen.
template<typename T> T *viewFind(QWidget *root, const QString &text)
{
    for (T *child : root->findChildren<T *>())
        if (child->text() == text && child->isVisibleTo(root))
            return child;
    return nullptr;
}

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot it is named after. The tests build their own fixture, so replies and stored settings don't
// carry over, but the theme is shared and has to be put back by whoever changes it.
class tst_AnalyticsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The expected texts hold formatted numbers and money such as
    // "$50", which would otherwise follow the locale of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void overviewShowsTheLoadedWindow()
    {
        Test::AnalyticsFixture f;
        viewRoutes(f);
        f.makeReady();
        RunnerAnalyticsView view(*f.model, {});
        view.resize(1200, 1400);
        view.show();
        QCOMPARE(view.subtitle()->text(), u"Workflow runs · last 30 days"_s);
        // Checked straight after show(), before the event loop has run, so the load is still under
        // way. isHidden() asks about the widget's own flag and doesn't depend on its parents being
        // visible.
        QVERIFY(!view.busy()->isHidden());
        QTRY_VERIFY(!view.model().loading());
        QVERIFY(view.busy()->isHidden());
        QVERIFY(view.banner()->isHidden());
        auto *tab = qobject_cast<AnalyticsOverviewTab *>(view.tabContent());
        QVERIFY(tab);
        QCOMPARE(tab->volumeChart()->barCount(), 7); // 30 December gave no failed count: no segments of zero
        QCOMPARE(tab->successChart()->barCount(), 3);
        QCOMPARE(tab->histogramChart()->categoryLabels(), (QStringList { u"<1s"_s, u"1-5s"_s, u"5-30s"_s }));
        QCOMPARE(tab->heatmap()->squares().size(), 168);
        QTRY_VERIFY(viewFind<QLabel>(&view, u"1 stopped"_s));
        QVERIFY(viewFind<QLabel>(&view, u"+0% vs previous"_s));
        Test::saveShot(view, u"analytics-overview"_s);
        // A scheme change rebuilds the sections in its colours, with the same figures.
        Theme::apply(true);
        QTRY_VERIFY(viewFind<QLabel>(&view, u"1 stopped"_s));
        tab = qobject_cast<AnalyticsOverviewTab *>(view.tabContent());
        QCOMPARE(tab->volumeChart()->barCount(), 7);
        Test::saveShot(view, u"analytics-overview-dark"_s);
        // Back to the light scheme, since the theme outlives this view and the tests that follow
        // would inherit it.
        Theme::apply(false);
        QTRY_VERIFY(viewFind<QLabel>(&view, u"1 stopped"_s));

        // A question of spaces sends nothing; the answer shows under the field.
        tab->questionField()->setText(u"   "_s);
        // setText() doesn't emit textEdited, which Qt keeps for typing by the user, so the signal
        // is sent by hand to make the view react as it would to a keystroke.
        Q_EMIT tab->questionField()->textEdited(u"   "_s);
        QVERIFY(!tab->askButton()->isEnabled());
        f.runner.route("POST", u"/api/insights/query"_s,
            Test::FakeResponse::json(R"({"answer":"Checkout fails most.","confidence":0.873})"));
        tab->questionField()->setText(u"Which fails?"_s);
        Q_EMIT tab->questionField()->textEdited(u"Which fails?"_s);
        QTest::mouseClick(tab->askButton(), Qt::LeftButton);
        QTRY_COMPARE(tab->answerLabel()->text(), u"Checkout fails most."_s);
        // The fraction 0.873 is shown as a whole percentage: 87.3 becomes 87.
        QCOMPARE(tab->answerCaption()->text(), u"Confidence 87%"_s);
        // The question stays in the field after its answer, which is why the next two clicks can
        // ask it again without typing.
        QCOMPARE(tab->questionField()->text(), u"Which fails?"_s);
        // A number answer is its text; one of the wrong shape is said as a failure, not shown as an
        // empty one.
        f.runner.route("POST", u"/api/insights/query"_s, Test::FakeResponse::json(R"({"answer":5})"));
        QTest::mouseClick(tab->askButton(), Qt::LeftButton);
        QTRY_COMPARE(tab->answerLabel()->text(), u"5"_s);
        f.runner.route("POST", u"/api/insights/query"_s, Test::FakeResponse::json(R"([5])"));
        QTest::mouseClick(tab->askButton(), Qt::LeftButton);
        QTRY_COMPARE(tab->answerLabel()->text(), RunnerError::unreadable().errorDescription().text());
        // The caption is empty beside a failure, so the 87% of the first answer can't be taken for
        // the confidence of this text.
        QCOMPARE(tab->answerCaption()->text(), QString());

        // A new return on investment, which the overview does not show, leaves its sections be;
        // new figures rebuild them.
        QPointer<StatsChart> chart = tab->volumeChart();
        f.replies[u"/api/insights/roi"_s] = R"({"estimatedHoursSaved":9})";
        QCoro::waitFor(view.model().loadROI());
        QVERIFY(view.model().data().roi);
        QCOMPARE(view.model().data().roi->estimatedHoursSaved, 9.0);
        // Same pointer as before the ROI load: the chart was kept, not replaced by an equal one.
        QCOMPARE(tab->volumeChart(), chart.data());
        f.replies[u"/api/stats/percentiles"_s] = R"({"p50":1500,"p95":5000,"p99":9000})";
        QCoro::waitFor(view.model().load());
        // The time series reply hasn't changed, yet the chart is a new object, because the
        // sections are rebuilt together. The comparison is sound either way: while the old chart
        // lives its address can't be reused, and once it is destroyed data() is null.
        QVERIFY(tab->volumeChart() != chart.data());
        // The QPointer turns null when the old chart is destroyed. That may take another turn of
        // the event loop, hence the retry; a chart that leaked would fail here.
        QTRY_VERIFY(!chart);
    }

    // The counterpart of a refresh that fails: here nothing was read before, so there are no old
    // figures to fall back on and the page must not pass off missing totals as zero runs.
    void firstLoadFailureShowsTheBannerAndRetries()
    {
        Test::AnalyticsFixture f;
        f.makeReady();
        // A path with no reply is answered with the error "broken", which the banner shows as its
        // message.
        f.replies.remove(u"/api/stats"_s);
        RunnerAnalyticsView view(*f.model, {});
        view.show();
        QTRY_VERIFY(!view.banner()->isHidden());
        QCOMPARE(view.banner()->message(), u"broken"_s);
        QVERIFY(view.busy()->isHidden());
        // Totals it never read show no zeros and no empty period.
        QVERIFY(!viewFind<QLabel>(&view, u"No Runs in This Period"_s));
        QVERIFY(viewFind<QLabel>(&view, u"—"_s));
        // The good replies have to be in place before the click, because Retry sends the requests
        // again.
        viewRoutes(f);
        QTest::mouseClick(view.banner()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(view.banner()->isHidden());
    }

    // Figures an earlier load read are said to be stale: by name when some requests failed, all of
    // them under the error when the refresh failed as a whole, on the workflow page too; a failed
    // figure that showed none is named as not loaded.
    void staleFiguresAreSaid()
    {
        Test::AnalyticsFixture f;
        viewRoutes(f);
        f.makeReady();
        // A copy of the working replies, restored in one assignment before Retry below.
        const QHash<QString, QByteArray> good = f.replies;
        RunnerAnalyticsView view(*f.model, {});
        view.show();
        QTRY_VERIFY(!view.model().loading());
        QVERIFY(view.banner()->isHidden());

        // The first load read both of these, so their figures are still on screen when the next
        // load fails to get them. That makes them "Not refreshed", where the dormant workflows
        // count as "Couldn't load".
        f.replies.remove(u"/api/stats/percentiles"_s);
        f.replies.remove(u"/api/insights/roi"_s);
        f.replies.remove(u"/api/stats/dormant"_s); // showed none
        QCoro::waitFor(view.model().load());
        QTRY_VERIFY(!view.banner()->isHidden());
        QCOMPARE(view.banner()->message(),
            u"Not refreshed: p50 / p95 and ROI. These show figures from an earlier load.\n"
            "Couldn't load: Dormant workflows."_s);
        // Without the totals the refresh fails as a whole. The three replies removed above are
        // still missing, but the banner now gives the error and one sentence about all the figures
        // in place of the names.
        f.replies.remove(u"/api/stats"_s);
        QCoro::waitFor(view.model().load());
        QCOMPARE(view.banner()->message(), u"broken\nThe figures shown are from an earlier load."_s);
        f.replies = good;
        QTest::mouseClick(view.banner()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(view.banner()->isHidden());

        WorkflowAnalyticsView page(*f.model, u"w2"_s, Outside(u"Checkout"_s), {});
        page.show();
        QTRY_COMPARE(page.model().state(), LoadState::loaded());
        QVERIFY(page.banner()->isHidden());
        // take() removes the reply, so steps fail from here on, and keeps the body so that it can
        // be put back below.
        const QByteArray steps = f.replies.take(u"/api/stats/step-analytics"_s);
        // Two loads are needed to reach the "Couldn't load" case. This one succeeds with an empty
        // distribution, clearing the figures of the first load; the next one fails, and then there
        // is nothing old to call stale. Removing the reply at once would give "Not refreshed" for
        // the distribution too.
        f.replies[u"/api/stats/duration-distribution"_s] = R"({"buckets":[]})";
        QCoro::waitFor(page.model().load());
        f.replies.remove(u"/api/stats/duration-distribution"_s);
        QCoro::waitFor(page.model().load());
        QCOMPARE(page.banner()->message(),
            u"broken\nNot refreshed: Steps. These show figures from an earlier load.\n"
            "Couldn't load: Duration distribution."_s);
        f.replies[u"/api/stats/step-analytics"_s] = steps;
        // The workflow page's counterpart to the totals: losing this reply fails the whole
        // refresh. The distribution is still missing as well, but is no longer named.
        f.replies.remove(u"/api/stats/workflows"_s);
        QCoro::waitFor(page.model().load());
        QTRY_VERIFY(!page.banner()->isHidden());
        QCOMPARE(page.banner()->message(), u"broken\nThe figures shown are from an earlier load."_s);
    }

    // Workflows tab → a workflow's analytics → one of its runs, and back twice.
    void workflowsTabOpensAWorkflowThenARun()
    {
        Test::AnalyticsFixture f;
        viewRoutes(f);
        f.makeReady();
        QStringList detail;
        // The view calls this to build the page for a run. Recording the ids shows later that it
        // was called once, with the run that was clicked.
        RunnerAnalyticsView view(*f.model, [&detail](const QString &runId) {
            detail.append(runId);
            return new QLabel(runId);
        });
        view.resize(1200, 1000);
        view.show();
        QTRY_VERIFY(!view.model().loading());
        const int sentBefore = f.statsRequests();
        for (QAbstractButton *button : view.tabs()->findChildren<QAbstractButton *>())
            if (button->text() == u"Workflows")
                QTest::mouseClick(button, Qt::LeftButton);
        // The chosen tab is written to the settings as soon as it is clicked.
        QCOMPARE(f.defaults->raw(u"analytics.tab"_s), std::optional(JSONValue(u"Workflows"_s)));
        QCOMPARE(f.statsRequests(), sentBefore); // switching tabs asks the runner nothing
        auto *tab = qobject_cast<AnalyticsWorkflowsTab *>(view.tabContent());
        QVERIFY(tab);
        QTableView *table = tab->table();
        QCOMPARE(table->model()->index(0, 0).data().toString(), u"Nightly"_s);
        // The table is as tall as its content: two workflows at 26 each plus 40, so 92.
        QCOMPARE(table->height(), 26 * 2 + 40);
        // The clicks below use coordinates in the viewport, so it must be laid out and tall enough
        // to hold the second row first.
        QTRY_VERIFY(table->viewport()->isVisible() && table->viewport()->height() > 26 * 2);
        Test::saveShot(view, u"analytics-workflows"_s);
        // visualRect() answers in viewport coordinates, which is why the mouse events go to the
        // viewport and not to the table.
        const QRect second = table->visualRect(table->model()->index(1, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, second.center());
        // A click and a double click on the same row together push one page, not two.
        QCOMPARE(view.stack()->depth(), 1);
        auto *page = view.stack()->page(0)->findChild<WorkflowAnalyticsView *>();
        QVERIFY(page);
        QCOMPARE(page->model().workflowId(), u"w2"_s);
        QTRY_COMPARE(page->model().state(), LoadState::loaded());
        QTRY_VERIFY(viewFind<QLabel>(page, u"3 of 9 failures · 33%"_s));
        QVERIFY(viewFind<QLabel>(page, u"Timeout"_s));
        Test::saveShot(*page, u"analytics-workflow"_s);
        Theme::apply(true);
        QTRY_VERIFY(page->findChild<QPushButton *>(u"run-r9"_s));
        Test::saveShot(*page, u"analytics-workflow-dark"_s);
        Theme::apply(false);
        QTRY_VERIFY(page->findChild<QPushButton *>(u"run-r9"_s));
        // Looked up after the last scheme change, because a rebuild may replace the button and
        // leave an earlier pointer dangling.
        auto *run = page->findChild<QPushButton *>(u"run-r9"_s);
        QVERIFY(run);
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(view.stack()->depth(), 2);
        QCOMPARE(detail, QStringList { u"r9"_s });

        QCOMPARE(view.stack()->page(1)->findChild<QAbstractButton *>(u"back"_s)->text(), u"Checkout"_s);
        QTest::mouseClick(view.stack()->page(1)->findChild<QAbstractButton *>(u"back"_s), Qt::LeftButton);
        QCOMPARE(view.stack()->depth(), 1);
        QTest::mouseClick(view.stack()->page(0)->findChild<QAbstractButton *>(u"back"_s), Qt::LeftButton);
        QCOMPARE(view.stack()->depth(), 0);
        QCOMPARE(view.model().tab(), AnalyticsTab::Workflows);
        // The same tab object as before the two pages were opened: going back uncovers it and
        // doesn't build it again.
        QCOMPARE(view.tabContent(), tab);
    }

    // A run page's Back button names the workflow beneath it as the runner did: its "&" shown and
    // no shortcut made of it, and a 2,000-letter name ending in "…" within a 960-wide window.
    void theBackButtonShowsTheWorkflowsNameAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("an ampersand") << u"R&D nightly"_s;
        // A wide letter, repeated far past what a 960-wide window can hold, forces the name to be
        // cut.
        QTest::newRow("2,000 letters") << QString(2000, u'W');
    }

    void theBackButtonShowsTheWorkflowsNameAsWritten()
    {
        QFETCH(QString, name);
        Test::AnalyticsFixture f;
        viewRoutes(f);
        f.makeReady();
        RunnerAnalyticsView view(*f.model, [](const QString &runId) { return new QLabel(runId); });
        view.resize(960, 619);
        view.show();
        QTRY_VERIFY(!view.model().loading());
        // Opens the run directly, without the workflow's page in between, so the stack is one deep
        // and the run page is page 0.
        view.model().openRun(u"w2"_s, Outside(name), u"r9"_s);
        QCOMPARE(view.stack()->depth(), 1);
        auto *back
            = dynamic_cast<NameButton *>(view.stack()->page(0)->findChild<QAbstractButton *>(u"back"_s));
        QVERIFY(back);
        // Left as it is, "R&D nightly" would make Alt+D a shortcut and hide the "&". An empty
        // sequence shows that the text holds no mnemonic.
        QCOMPARE(QKeySequence::mnemonic(back->text()), QKeySequence());
        const QString wide = Test::tooWideAtEitherSize(view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        QTRY_VERIFY(back->isVisible());
        const QString shown = back->shownName();
        // Either the whole name is shown, or a cut one: at least four characters of the name
        // followed by "…". chopped(1) drops the ellipsis, and what remains must be the start of
        // the name. The size check keeps a bare "…" from passing.
        QVERIFY2(shown == name
                || (shown.size() > 4 && shown.endsWith(u'\u2026') && name.startsWith(shown.chopped(1))),
            qPrintable(shown.left(40)));
        QVERIFY(back->width() <= view.width());
    }

    void qualityRateChangesAskForTheRoiFigures()
    {
        Test::AnalyticsFixture f;
        viewRoutes(f);
        f.makeReady();
        RunnerAnalyticsView view(*f.model, {});
        view.resize(1100, 900);
        view.show();
        QTRY_VERIFY(!view.model().loading());
        view.model().setTab(AnalyticsTab::Quality);
        auto *tab = qobject_cast<AnalyticsQualityTab *>(view.tabContent());
        QVERIFY(tab);
        QCOMPARE(tab->rateField()->text(), u"$50"_s);
        // A function rather than a value, so that the polling checks below count the requests
        // afresh on each try.
        const auto roi = [&] { return f.sent(u"/api/insights/roi"_s); };
        const qsizetype before = roi().size();
        tab->rateStepper()->stepUp();
        // One step adds 10 to the rate of 50. The setting is already stored when stepUp() returns,
        // while the request is waited for.
        QCOMPARE(f.defaults->get(analyticsHourlyRateSetting), 60.0);
        QTRY_COMPARE(roi().size(), before + 1);
        QCOMPARE(roi().last().queryValue(u"hourlyRate"_s), u"60"_s);
        // Return asks again even when the rate stays.
        tab->rateField()->setFocus();
        QTest::keyClick(tab->rateField(), Qt::Key_Return);
        QTRY_COMPARE(roi().size(), before + 2);
        Test::saveShot(view, u"analytics-quality"_s);
    }

    // What a workflow's page couldn't read shows as no empty list: the banner names it, and its
    // Retry reads it again.
    // A run's error is the runner's: cut to the row's width inside its own override, it stays in an
    // isolate of its own, so no override outlasts it into the duration beside it.
    void aRunsErrorStandsInItsOwnIsolate()
    {
        Test::AnalyticsFixture f;
        viewRoutes(f);
        // The error opens a right-to-left override and closes it after 400 letters. Cutting the
        // text to fit loses its end, and with it the closing character, unless the cut puts that
        // back.
        const QString error = u"\u202E"_s + QString(400, u'e') + u"\u202C"_s;
        f.replies[u"/api/runs"_s] = "{\"runs\":[{\"id\":\"r9\",\"workflowId\":\"w2\",\"status\":\"failed\","
                                    "\"error\":\""
            + error.toUtf8() + "\",\"startedAt\":\"2025-12-31T10:00:00Z\"}]}";
        f.makeReady();
        WorkflowAnalyticsView view(*f.model, u"w2"_s, Outside(u"Checkout"_s), {});
        view.resize(1000, 1200);
        view.show();
        QTRY_VERIFY(view.findChild<QPushButton *>(u"run-r9"_s));
        QStringList shown;
        for (QLabel *label : view.findChild<QPushButton *>(u"run-r9"_s)->findChildren<QLabel *>())
            if (label->text().contains(u"eee"_s))
                shown.append(label->text());
        QCOMPARE(shown.size(), 1);
        // U+2068 opens an isolate and U+2069 closes it, so both must survive as the outermost
        // characters of the label.
        QVERIFY2(
            shown[0].startsWith(u'\u2068') && shown[0].endsWith(u'\u2069'), qPrintable(shown[0].right(8)));
        // As many overrides closed as opened, which fails if the cut dropped the closing one.
        QCOMPARE(shown[0].count(u'\u202E'), shown[0].count(u'\u202C'));
    }

    // A step's type and common error are the runner's texts: long ones with no place to break stay
    // within the page.
    void aCommonErrorWithoutBreaksKeepsThePageWithinItsWidth()
    {
        Test::AnalyticsFixture f;
        viewRoutes(f);
        const QByteArray error(3000, 'x');
        // There is no correlationRate in this reply, so the row ends in "—" where the rate would
        // be: "3 of 9 failures · —".
        f.replies[u"/api/stats/correlation/w2"_s] = "{\"correlations\":[{\"stepIndex\":1,\"failureCount\":3,"
                                                    "\"totalRuns\":9,\"commonErrors\":[\""
            + error + "\",\"Timeout\"]}]}";
        f.replies[u"/api/stats/step-analytics"_s]
            = "{\"steps\":[{\"stepIndex\":0,\"stepType\":\"" + QByteArray(800, 'y') + "\"}]}";
        f.makeReady();
        WorkflowAnalyticsView view(*f.model, u"w2"_s, Outside(u"Checkout"_s), {});
        view.resize(960, 900);
        view.show();
        QTRY_VERIFY(viewFind<QLabel>(&view, u"3 of 9 failures · —"_s));
        const QString wide = Test::tooWideAtEitherSize(view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        QStringList errors;
        for (QLabel *shown : view.findChildren<QLabel *>())
            if (auto *label = dynamic_cast<OutsideTextLabel *>(shown);
                label && label->isVisibleTo(&view) && label->outsideText().contains(u"xxx"_s))
                errors.append(label->outsideText());
        // Just one visible label holds the long error, and it still has all 3,000 letters: the
        // page fits by how it lays the text out, not by losing part of it.
        QCOMPARE(errors, QStringList { QString::fromLatin1(error) });
    }

    // An empty reply in a row means that the request fails; any other is sent as it stands, valid
    // JSON of the wrong shape.
    void workflowPageShowsNothingAsEmptyForWhatItCouldntRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("statistics fail") << u"/api/stats/workflows"_s << QByteArray();
        QTest::newRow("statistics of the wrong shape") << u"/api/stats/workflows"_s << QByteArray("{}");
        QTest::newRow("steps fail") << u"/api/stats/step-analytics"_s << QByteArray();
        QTest::newRow("runs of the wrong shape") << u"/api/runs"_s << QByteArray(R"({"runs":{}})");
    }

    void workflowPageShowsNothingAsEmptyForWhatItCouldntRead()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        Test::AnalyticsFixture f;
        viewRoutes(f);
        // Steps and runs are truly empty in the good replies, so the "No step data" and "No runs"
        // texts are right whenever their request was read. The copy is taken after this and before
        // the fault, so Retry must bring both texts back.
        f.replies[u"/api/stats/step-analytics"_s] = R"({"steps":[]})";
        f.replies[u"/api/runs"_s] = R"({"runs":[]})";
        const auto good = f.replies;
        if (reply.isEmpty())
            f.replies.remove(path);
        else
            f.replies[path] = reply;
        f.makeReady();
        WorkflowAnalyticsView view(*f.model, u"w2"_s, Outside(u"Checkout"_s), {});
        view.resize(1000, 1200);
        view.show();
        QTRY_VERIFY(view.model().state().kind != LoadState::Kind::Loading);
        QTRY_VERIFY(!view.banner()->isHidden());
        const bool statistics = path == u"/api/stats/workflows";
        // The body shows a turn after it is built.
        if (!statistics)
            QTRY_VERIFY(viewFind<QLabel>(&view, u"Recent runs"_s));
        // Reads as "the text is missing exactly when its own request went wrong". For the path
        // /api/runs the steps text must be there and "No runs." must not; for step-analytics it is
        // the other way round. Without the statistics both are missing.
        QCOMPARE(!viewFind<QLabel>(&view, u"No step data in this period."_s),
            statistics || path.contains(u"step"));
        QCOMPARE(!viewFind<QLabel>(&view, u"No runs."_s), statistics || path == u"/api/runs");
        // When the statistics can't be read, the body isn't shown at all, not even its headings.
        if (statistics)
            QVERIFY(!viewFind<QLabel>(&view, u"Recent runs"_s));
        f.replies = good;
        QTest::mouseClick(view.banner()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(view.banner()->isHidden());
        QTRY_VERIFY(viewFind<QLabel>(&view, u"No step data in this period."_s));
        QVERIFY(viewFind<QLabel>(&view, u"No runs."_s));
    }

    void workflowPageEmptyStateAndAnalyzeButton()
    {
        Test::AnalyticsFixture f;
        viewRoutes(f);
        // The reply is held back until released, which keeps the request pending long enough to
        // check the "Analyzing…" state.
        f.runner.route("POST", u"/api/stats/ai-insights"_s, Test::FakeResponse::held());
        f.makeReady();
        // w3 isn't among the statistics, so the load succeeds with nothing to show for it. The
        // name in the message can then only be the one passed in here.
        WorkflowAnalyticsView view(*f.model, u"w3"_s, Outside(u"Checkout"_s), {});
        view.resize(1000, 1200);
        view.show();
        QTRY_COMPARE(view.model().state(), LoadState::loaded());
        QTRY_VERIFY(viewFind<QLabel>(
            &view, u"\u201c\u2068Checkout\u2069\u201d hasn't run in the last \u206830 days\u2069."_s));
        QCOMPARE(view.subtitle()->text(), u"Analytics · last 30 days"_s);
        QCOMPARE(view.analyzeButton()->text(), u"Analyze"_s);
        QTest::mouseClick(view.analyzeButton(), Qt::LeftButton);
        QTRY_COMPARE(view.analyzeButton()->text(), u"Analyzing…"_s);
        QVERIFY(!view.analyzeButton()->isEnabled());
        // The button changes before the request is known to have arrived. release(0) below needs
        // it to be in the held list, so wait for it.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.runner.release(
            0, Test::FakeResponse::json(R"({"summary":"Mostly fine.","topIssue":"Login is slow"})"));
        QTRY_COMPARE(view.analyzeButton()->text(), u"Analyze Again"_s);
        QTRY_VERIFY(viewFind<QLabel>(&view, u"Login is slow"_s));
        // A reload rebuilds the sections around the AI card, which stays on screen.
        QCoro::waitFor(view.model().load());
        QTRY_VERIFY(viewFind<QLabel>(&view, u"Login is slow"_s));
        QTRY_VERIFY(view.analyzeButton()->isVisibleTo(&view));
        // The pushed event names w3, the workflow of this page, so its subtitle counts one run in
        // progress.
        f.pushEvent(R"({"type":"run_started","runId":"n1","workflowId":"w3"})");
        QTRY_COMPARE(view.subtitle()->text(), u"Analytics · last 30 days · 1 running"_s);
    }
};

PELORIN_TEST(tst_AnalyticsView)
#include "tst_AnalyticsView.moc"
