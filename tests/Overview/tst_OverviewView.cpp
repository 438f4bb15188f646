/*
 * Drives the dashboard widget against a fixture that answers its requests with canned JSON, and
 * checks what the page shows and where its clicks lead. A test sets up the replies it needs, calls
 * makeReady and then builds the view on the fixture's model, so the replies are in place before
 * the first load. Results that depend on a load, an event or a timer are polled with the QTRY
 * macros; the others are compared at once. Clicks are observed through the model's selection and
 * the pending request in RunsNavigation, which outlive a click and are cleared where an old value
 * could pass for a new one.
 */
#include "AppModel/RunsNavigation.h"
#include "Approvals/WFPendingConfirmation.h"
#include "Approvals/WorkflowConfirmationCenter.h"
#include "Overview/OverviewModel.h"
#include "Overview/OverviewView.h"
#include "OverviewFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Cards.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// The dashboard as the look calls for it: a running job with progress and a waiting approval,
// recent runs, a failure, anomalies and live events.
void overviewCannedData(Test::OverviewFixture &f)
{
    // The active list holds just the id, and the run's body sits under the same id in f.runs, so
    // the two must be changed together.
    f.activeWorkflowRuns = { u"run-1"_s };
    // The script reads these numbers back: step index 2 of 5 becomes bar value 2 and the label
    // 2/5, and a start at 23:58:00 gives an elapsed time of 2m 0s on the fixture's clock.
    f.runs[u"run-1"_s]
        = R"({"id":"run-1","workflowId":"w","workflowName":"Nightly invoice sync","status":"running","totalSteps":5,"currentStepIndex":2,"startedAt":"2025-12-31T23:58:00Z"})";
    f.replies[u"/api/runs"_s]
        = R"({"runs":[{"id":"a","workflowId":"w","workflowName":"Deploy preview","status":"completed","startedAt":"2025-12-31T22:00:00Z","completedAt":"2025-12-31T22:01:05Z"},{"id":"b","workflowId":"w","workflowName":"Lint","status":"failed","startedAt":"2025-12-31T20:00:00Z","completedAt":"2025-12-31T20:00:12Z"}]})";
    // The failed runs have a reply key of their own, apart from the plain list above. Run b is in
    // both replies, but its error text is only in this one.
    f.replies[u"/api/runs?status"_s]
        = R"({"runs":[{"id":"b","workflowId":"w","workflowName":"Lint","status":"failed","startedAt":"2025-12-31T20:00:00Z","error":"Step 3 timed out waiting for the page"}]})";
    f.replies[u"/api/app-testing/projects"_s]
        = R"({"projects":[{"id":"p","name":"Shop app","lastTestedAt":"2025-12-31T18:00:00Z"}]})";
    f.replies[u"/api/beta-testing/projects"_s]
        = R"({"projects":[{"id":"w","name":"Storefront","url":"https://shop.example.com/"}]})";
    f.replies[u"/api/stats"_s] = R"({"totalRuns":12,"successRate":75,"failedRuns":3})";
    f.replies[u"/api/stats/anomalies"_s]
        = R"({"anomalies":[{"workflowName":"Lint","direction":"below","value":40,"baseline":92,"deviation":2.6}]})";
}

// Searches all descendants by object name. The warning names the type and the object name, because
// a null result alone would not tell which step of a long script broke.
template<typename T> T *overviewFind(QWidget &root, const QString &name)
{
    T *found = root.findChild<T *>(name);
    if (!found)
        qWarning("step failed: no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

// Takes the first button whose text matches exactly. isVisible is false until the window itself is
// shown, so call this after show(); a QToolButton is not a QPushButton and is not found here.
QPushButton *overviewButton(QWidget &root, const QString &text)
{
    for (QPushButton *button : root.findChildren<QPushButton *>())
        if (button->text() == text && button->isVisible())
            return button;
    qWarning("step failed: no visible button %s", qPrintable(text));
    return nullptr;
}

} // namespace

class tst_OverviewView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The steps build on each other: the waiting approval, the advanced clock and the selection
    // carry over from one to the next. Moving a step can change what a later one sees, as with the
    // elapsed time, which goes from 2m 0s to 2m 1s.
    void clickScript()
    {
        Test::OverviewFixture f;
        overviewCannedData(f);
        // A 409 with an error body sends the later stop click down the failure path, and the
        // banner must show the text of that body.
        f.runner.route("POST", u"/api/runs/run-1/stop"_s,
            Test::FakeResponse::json(R"({"error":"Run is finishing"})", 409));
        f.makeReady();
        // The event is pushed and awaited before the view exists, so the page opens with one live
        // event already in the model.
        f.pushEvent(R"({"type":"run_started","runId":"run-1","status":"running"})");
        QTRY_COMPARE(f.model->events().recent().size(), 1);

        OverviewView view(*f.model);
        view.resize(1280, 1000);
        view.show();
        QTRY_VERIFY(!view.model().loading());
        QTRY_COMPARE(view.model().activeRuns().size(), 1);

        // Step: the tiles.
        QCOMPARE(view.tiles().at(0)->valueLabel()->text(), u"Running"_s);
        QCOMPARE(view.tiles().at(2)->valueLabel()->text(), u"12 runs"_s);
        // The name is wrapped in the Unicode marks U+2068 and U+2069, which isolate its text
        // direction, so a right-to-left name cannot reorder the words around it.
        QCOMPARE(view.subtitle()->text(), u"Signed in as \u2068Ada\u2069"_s);

        // Step: the active job with its progress and, once an approval waits, the badge.
        auto *job = overviewFind<QWidget>(view, u"activeJob:run-1"_s);
        QVERIFY(job);
        QCOMPARE(job->findChild<QProgressBar *>()->value(), 2);
        QCOMPARE(job->findChild<QLabel *>(u"progressLabel"_s)->text(), u"2/5"_s);
        QCOMPARE(job->findChild<QLabel *>(u"elapsed"_s)->text(), u"2m 0s"_s);
        // The badge must be absent first, or the wait below would not prove that the added
        // confirmation brought it.
        QVERIFY(!view.findChild<QWidget *>(u"needsApproval"_s));
        WFPendingConfirmation waiting;
        waiting.runId = u"run-1"_s;
        waiting.stepIndex = 2;
        f.model->workflowConfirmations().add(waiting);
        QTRY_VERIFY(view.findChild<QWidget *>(u"needsApproval"_s));

        // Step: a step event moves the bar; the page timer moves the elapsed time.
        f.pushEvent(R"({"type":"step_completed","runId":"run-1","stepIndex":2})");
        // Completing step index 2 means three steps are done, so the bar goes from 2 to 3. The row
        // is looked up again on each poll instead of through job, so the check holds even if the
        // update replaced the widgets.
        QTRY_COMPARE(
            view.findChild<QWidget *>(u"activeJob:run-1"_s)->findChild<QProgressBar *>()->value(), 3);
        f.clock.advance(1000);
        QTRY_COMPARE(view.findChild<QLabel *>(u"elapsed"_s)->text(), u"2m 1s"_s);

        Test::saveShot(view, u"overview"_s);
        Theme::apply(true);
        QCoreApplication::processEvents();
        Test::saveShot(view, u"overview-dark"_s);
        // The theme is set through a static call, not on this view, so it is put back to light for
        // what runs next.
        Theme::apply(false);

        // Step: Open hands the run to the Runs page.
        RunsNavigation::of(f.model->auth()).setPending(std::nullopt);
        // The search starts at the job's row, because overviewButton returns the first match and
        // other parts of the page could hold the same text.
        QPushButton *open = overviewButton(*view.findChild<QWidget *>(u"activeJob:run-1"_s), u"Open"_s);
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(f.model->selection(), std::optional(SidebarItem::Runs));
        QCOMPARE(RunsNavigation::of(f.model->auth()).pending()->runId, std::optional(u"run-1"_s));

        // Step: a failing stop shows its error in the banner and re-enables the button.
        auto *stop = view.findChild<QWidget *>(u"activeJob:run-1"_s)->findChild<QToolButton *>(u"stopRun"_s);
        QTest::mouseClick(stop, Qt::LeftButton);
        QTRY_VERIFY(view.errorBanner()->isVisible());
        QCOMPARE(view.errorBanner()->message(), u"Run is finishing"_s);
        // The run must leave the stopping set as well, since that set and the button's enabled
        // state are checked as two separate results of the failed request.
        QTRY_VERIFY(view.model().stopping().isEmpty());
        QTRY_VERIFY(view.findChild<QWidget *>(u"activeJob:run-1"_s)
                        ->findChild<QToolButton *>(u"stopRun"_s)
                        ->isEnabled());

        // Step: cards and their links.
        QVERIFY(overviewFind<QWidget>(view, u"anomalies"_s)->isVisible());
        QVERIFY(overviewFind<QWidget>(view, u"failures"_s)->isVisible());
        RunsNavigation::of(f.model->auth()).setPending(std::nullopt);
        QTest::mouseClick(overviewFind<QPushButton>(view, u"failure:b"_s), Qt::LeftButton);
        QCOMPARE(RunsNavigation::of(f.model->auth()).pending()->runId, std::optional(u"b"_s));
        QTest::mouseClick(overviewFind<QPushButton>(view, u"failuresShowAll"_s), Qt::LeftButton);
        // The whole request is compared, so this also proves that run b from the click before is
        // no longer in it.
        RunsNavigation::Request failed;
        failed.status = u"failed"_s;
        QCOMPARE(RunsNavigation::of(f.model->auth()).pending(), std::optional(failed));
        // The last click left a status filter pending. With it cleared, the check below sees just
        // what the plain list's link sets, which must be nothing.
        RunsNavigation::of(f.model->auth()).setPending(std::nullopt);
        QTest::mouseClick(overviewFind<QPushButton>(view, u"recentShowAll"_s), Qt::LeftButton);
        QVERIFY(!RunsNavigation::of(f.model->auth()).pending());
        QTest::mouseClick(overviewFind<QPushButton>(view, u"recentRun:a"_s), Qt::LeftButton);
        QCOMPARE(RunsNavigation::of(f.model->auth()).pending()->runId, std::optional(u"a"_s));
        RunsNavigation::of(f.model->auth()).setPending(std::nullopt);
        QTest::mouseClick(overviewButton(view, u"View analytics"_s), Qt::LeftButton);
        QCOMPARE(f.model->selection(), std::optional(SidebarItem::Analytics));

        // Step: the refresh button loads again.
        const int loads = f.count(u"/api/stats/anomalies"_s);
        QTest::mouseClick(view.refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(f.count(u"/api/stats/anomalies"_s), loads + 1);
        // Waiting for the load to end keeps the view and the fixture from being destroyed while
        // requests are still under way.
        QTRY_VERIFY(!view.model().loading());
    }

    // Adds no canned data, so the fixture's own replies must load without an error and leave the
    // page with its empty texts and without the two cards.
    void emptyDashboard()
    {
        Test::OverviewFixture f;
        f.makeReady();
        OverviewView view(*f.model);
        view.resize(800, 900);
        view.show();
        QTRY_VERIFY(!view.model().loading());
        QCOMPARE(view.findChild<QLabel *>(u"recentRunsEmpty"_s)->text(), u"No workflow runs yet."_s);
        QVERIFY(!view.findChild<QWidget *>(u"anomalies"_s)->isVisible());
        QVERIFY(!view.findChild<QWidget *>(u"failures"_s)->isVisible());
        QVERIFY(!view.errorBanner()->isVisible());
        bool hint = false;
        for (QLabel *label : view.findChildren<QLabel *>())
            hint |= label->text().startsWith(u"Nothing is running."_s);
        QVERIFY(hint);
    }
    // A webapp's address of a megabyte that is no URL: its recently tested row holds a bounded
    // start, not the whole text each paint elides again.
    void aMegabyteAddressShowsItsStart()
    {
        Test::OverviewFixture f;
        overviewCannedData(f);
        // Replaces the canned reply before makeReady. The address is 1 << 20, or 1,048,576,
        // letters without a scheme, which lets the loop below find its label by the first four.
        f.replies[u"/api/beta-testing/projects"_s]
            = QStringLiteral(R"({"projects":[{"id":"w","name":"Storefront","url":"%1"}]})")
                  .arg(QString(1 << 20, u'a'))
                  .toUtf8();
        f.makeReady();
        OverviewView view(*f.model);
        view.resize(1280, 1000);
        view.show();
        QTRY_VERIFY(!view.model().loading());
        QTRY_COMPARE(view.model().betaProjects().size(), 1);
        QLabel *where = nullptr;
        for (QLabel *label : view.findChildren<QLabel *>())
            if (label->text().startsWith(u"aaaa"))
                where = label;
        QVERIFY(where);
        QVERIFY2(where->text().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(where->text().size())));
    }

    // A first load with one request failing shows what the others read, names what failed, and
    // shows no zero or "nothing yet" for it.
    void aFailedFirstLoadKeepsWhatTheOtherRequestsRead()
    {
        Test::OverviewFixture f;
        // Without a reply these two requests fail, while the others still succeed.
        f.replies.remove(u"/api/runs"_s);
        f.replies.remove(u"/api/stats/anomalies"_s);
        f.replies[u"/api/app-testing/projects"_s] = R"({"projects":[{"id":"a"},{"id":"b"}]})";
        f.makeReady();
        OverviewView view(*f.model);
        view.resize(800, 900);
        view.show();
        QTRY_VERIFY(!view.errorBanner()->isHidden());
        // The banner can appear before the other requests have ended, so the end of loading is
        // awaited too before the tiles are compared.
        QTRY_VERIFY(!view.model().loading());
        // Both failures share one sentence, and their common error text, broken, is given once on
        // the second line.
        QCOMPARE(view.errorBanner()->message(), u"Couldn't load: recent runs and anomalies.\nbroken"_s);
        QCOMPARE(view.findChild<QLabel *>(u"recentRunsEmpty"_s)->text(), u"Couldn't load the recent runs."_s);
        QCOMPARE(view.tiles().at(3)->valueLabel()->text(), u"—"_s); // no "Anomalies 0 · Within normal range"
        QCOMPARE(view.tiles().at(3)->detailLabel()->text(), u"Couldn't load"_s);
        QCOMPARE(view.tiles().at(4)->valueLabel()->text(), u"2"_s); // Testing: read
        QCOMPARE(view.tiles().at(2)->valueLabel()->text(), u"0 runs"_s); // Last hour: read

        // Retry asks again, and a load that reads everything takes the banner down.
        f.replies[u"/api/runs"_s] = R"({"runs":[]})";
        f.replies[u"/api/stats/anomalies"_s] = R"({"anomalies":[]})";
        const int before = f.count(u"/api/stats/anomalies"_s);
        view.errorBanner()->retryButton()->click();
        QTRY_VERIFY(view.errorBanner()->isHidden());
        // No polling is needed here: the banner goes down only after a load that read the
        // anomalies, so that request has been counted by then.
        QCOMPARE(f.count(u"/api/stats/anomalies"_s), before + 1);
        QTRY_VERIFY(!view.model().loading());
        QCOMPARE(view.findChild<QLabel *>(u"recentRunsEmpty"_s)->text(), u"No workflow runs yet."_s);
        QCOMPARE(view.tiles().at(3)->valueLabel()->text(), u"0"_s);
    }
};

PELORIN_TEST(tst_OverviewView)
#include "tst_OverviewView.moc"
