/*
 * Drives the comparison of runs from HTTP replies to widgets: RunCompareModel loads from a fake
 * server, and some tests put a RunCompareView over it. A loading test sets its routes, calls
 * reload and waits with the QTRY macros, since replies arrive through the event loop. A load has
 * two stages: the compare reply gives the runs and the runner's own differences, then a steps
 * request for each id asked fills the rows. The difference rule and the delta texts are static
 * functions and are tested without a server.
 */
#include "Charts/GroupedBarChart.h"
#include "FakeRunnerFixture.h"
#include "JsonFixture.h"
#include "ManualClock.h"
#include "PostedEvents.h"
#include "Runs/RunCompareModel.h"
#include "Runs/RunCompareView.h"
#include "Shared/EditGuard.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/KeptPage.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeRequest;
using Test::FakeResponse;
using Cells = QMap<QString, RunCompareCell>;

namespace {

struct CompareFixture
{
    Test::FakeRunnerFixture runner;
    // The clock stands still at noon, so nothing the model takes from it depends on when the test
    // runs.
    Test::ManualClock clock { QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC) };
    // Declared last and so destroyed first, while the runner and clock it was built on still
    // exist. It is null until start succeeds.
    std::unique_ptr<RunCompareModel> model;

    // Only builds the model. Loading is left to the test, which can first set its routes and then
    // call reload.
    bool start(const QStringList &ids)
    {
        if (!runner.start())
            return false;
        model
            = std::make_unique<RunCompareModel>(WFRunnerLink { *runner.supervisor, runner.auth }, ids, clock);
        return true;
    }
    QStringList runIds() const
    {
        QStringList out;
        for (const WorkflowRun &run : model->runs())
            out.append(run.id.wire());
        return out;
    }
    // Writes each row as one string, so a whole table compares at once: "3! a=completed,b=failed"
    // is step index 3, marked as differing, with one status per run id.
    QStringList rows() const
    {
        QStringList out;
        for (const RunCompareStepRow &row : model->stepDiff()) {
            QStringList cells;
            for (auto it = row.cells.cbegin(); it != row.cells.cend(); ++it)
                cells.append(it.key() + u'=' + it->status.wire());
            out.append(QString::number(row.id) + (row.differs ? u"!" : u"") + u' ' + cells.join(u','));
        }
        return out;
    }
};

// Leaves the cell's third field empty, as the difference rule's rows look only at status and
// duration.
RunCompareCell cell(const QString &status, std::optional<double> ms = std::nullopt)
{
    return { Outside(status), ms, std::nullopt };
}

// Sets the id alone, which is what the difference rule needs to tell which cells belong to the
// runs compared.
WorkflowRun compareRun(const QString &id)
{
    WorkflowRun run;
    run.id = Outside(id);
    return run;
}

// Seconds are padded to two digits within one minute, so they must lie in 0 to 59: 0 and 12 make a
// run of 12 seconds. Each arg call fills the lowest marker left, so an id must not hold one
// itself, such as %2. The id goes in unescaped and must be valid inside a JSON string.
QByteArray compareRunJson(
    const QString &id, int startS, int endS, const QString &status = QStringLiteral("completed"))
{
    return QStringLiteral(
        R"({"id":"%1","workflowId":"w","workflowName":"Checkout","status":"%4","totalSteps":3,)"
        R"("startedAt":"2026-01-01T10:00:%2Z","completedAt":"2026-01-01T10:00:%3Z"})")
        .arg(id)
        .arg(startS, 2, 10, QChar(u'0'))
        .arg(endS, 2, 10, QChar(u'0'))
        .arg(status)
        .toUtf8();
}

} // namespace

class tst_RunCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wrongNumberOfIdsSendsNothing_data();
    void wrongNumberOfIdsSendsNothing();
    void differenceRule_data();
    void differenceRule();
    void runsFollowTheOrderAsked();
    void stepsAndServerDifferencesMakeRows();
    void noneOfTheRunsKnown();
    void theRunnersFormsCompare();
    void failedStepsAreNamedAndNotCompared();
    void aStatusOfTheRunnersOwnIsItsBadgesStart();
    void aLongRunIdShowsItsStart();
    void newerLoadCancelsTheOlder();
    void deltaTexts();
    void contentByClicks();
    void aCompareTheEndedSessionRefusedIsReadAgainOnItsReturn();
};

void tst_RunCompare::wrongNumberOfIdsSendsNothing_data()
{
    // One id is just below the allowed range of 2 to 4 and five is just above it.
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("one") << QStringList { "a" };
    QTest::newRow("five") << QStringList { "a", "b", "c", "d", "e" };
}

void tst_RunCompare::wrongNumberOfIdsSendsNothing()
{
    QFETCH(QStringList, ids);
    CompareFixture f;
    QVERIFY(f.start(ids));
    f.model->reload();
    // Waiting for the failure first gives the count below its meaning: the load has ended by then,
    // and no request was made for it.
    QTRY_VERIFY(f.model->state().isFailed());
    QCOMPARE(f.model->state().message, "Pick between 2 and 4 runs to compare.");
    QCOMPARE(f.runner.server.requestCount(), 0);
}

void tst_RunCompare::differenceRule_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("differs");
    // The ratio alone doesn't decide: 90 is 2.25 times 40 and still no difference, while 120,
    // three times 40, is one.
    QTest::newRow("40 and 90 ms") << Cells { { "a", cell("completed", 40) }, { "b", cell("completed", 90) } }
                                  << false << false;
    QTest::newRow("40 and 120 ms") << Cells { { "a", cell("completed", 40) },
        { "b", cell("completed", 120) } }
                                   << false << true;
    // Exactly twice as long is not a difference; one millisecond more is.
    QTest::newRow("200 and 400 ms") << Cells { { "a", cell("completed", 200) },
        { "b", cell("completed", 400) } }
                                    << false << false;
    QTest::newRow("200 and 401 ms") << Cells { { "a", cell("completed", 200) },
        { "b", cell("completed", 401) } }
                                    << false << true;
    // With a duration on one side only there is nothing to compare, however long it is.
    QTest::newRow("one duration") << Cells { { "a", cell("completed", 5000) }, { "b", cell("completed") } }
                                  << false << false;
    // Run b was asked for and has no cell, which counts as a difference although no status
    // disagrees.
    QTest::newRow("one run missing") << Cells { { "a", cell("completed") } } << false << true;
    QTest::newRow("status case counts")
        << Cells { { "a", cell("Failed") }, { "b", cell("failed") } } << false << true;
    QTest::newRow("listed by the runner")
        << Cells { { "a", cell("completed") }, { "b", cell("completed") } } << true << true;
    // Counted in, x would differ by status and by duration; it is ignored because it isn't among
    // the runs passed.
    QTest::newRow("cells of other ids ignored")
        << Cells { { "a", cell("completed") }, { "b", cell("completed") }, { "x", cell("failed", 9000) } }
        << false << false;
}

void tst_RunCompare::differenceRule()
{
    // QFETCH is a macro, and the comma in the full QMap type would split its argument, so the
    // alias is needed.
    QFETCH(Cells, cells);
    QFETCH(bool, server);
    // The 4 is the step index passed to differs below, so the server's set names just this step.
    const QSet<qint64> serverSet = server ? QSet<qint64> { 4 } : QSet<qint64> {};
    // QTEST reads the expected value from the column itself, so that column needs no QFETCH.
    QTEST(RunCompareModel::differs(4, cells, { compareRun("a"), compareRun("b") }, serverSet), "differs");
}

void tst_RunCompare::runsFollowTheOrderAsked()
{
    CompareFixture f;
    QVERIFY(f.start({ "b", "x", "a" }));
    // The reply has the runs in another order than asked, leaves out x and lists a twice, the
    // second time with another end.
    f.runner.server.route("GET", "/api/runs/compare",
        FakeResponse::json("{\"runs\":[" + compareRunJson("a", 0, 10) + "," + compareRunJson("b", 0, 12) + ","
            + compareRunJson("a", 0, 50) + "]}"));
    // The compare path starts with this prefix too, so the test relies on the exact route above
    // winning.
    f.runner.server.routePrefix("GET", "/api/runs/", FakeResponse::json(R"({"steps":[]})"));
    f.model->reload();
    QTRY_COMPARE(f.model->state().kind, LoadState::Kind::Loaded);
    QCOMPARE(f.runIds(), (QStringList { "b", "a" }));
    // Of the two entries for a the first is kept: it ends at 10 seconds, the second at 50.
    QCOMPARE(f.model->runs().at(1).completedAt, QDateTime(QDate(2026, 1, 1), QTime(10, 0, 10), Qt::UTC));
    QStringList asked;
    // The raw query is used so that the percent-encoding can be checked; the commas between the
    // ids must arrive as %2C.
    for (const FakeRequest &request : f.runner.server.requests())
        asked.append(
            request.path + (request.hasQuery ? u'?' + QString::fromUtf8(request.rawQuery) : QString()));
    QCOMPARE(asked.first(), "/api/runs/compare?ids=b%2Cx%2Ca");
    // Steps are requested for x too, though the compare reply didn't contain it.
    QVERIFY(asked.contains("/api/runs/x/steps"));
    // The subtitle counts the ids asked for, not the two runs found.
    QCOMPARE(f.model->subtitle(), "3 runs");
}

void tst_RunCompare::stepsAndServerDifferencesMakeRows()
{
    CompareFixture f;
    QVERIFY(f.start({ "a", "b/1" }));
    // Four kinds of difference entry: step 3 has an object per run, 7 has no differences, 8 has a
    // list in place of an object, and 9 has a number in place of a cell. Steps 7 and 8 have no
    // cells from anywhere and so make no row.
    f.runner.server.route("GET", "/api/runs/compare",
        FakeResponse::json("{\"runs\":[" + compareRunJson("a", 0, 10) + ","
            + compareRunJson("b/1", 0, 12).replace("\"b/1\"", "\"b/1\"") + R"(],
            "comparison":{"stepDiff":[{"stepIndex":3,"differences":{"a":{"status":"x"},"b/1":{}}},
            {"stepIndex":7},{"stepIndex":8,"differences":[{"a":{}}]},{"stepIndex":9,"differences":{"a":5}}]}})"));
    // Both steps replies are held, so the test can look at the model between the two stages and
    // choose the order of the answers.
    f.runner.server.route("GET", "/api/runs/a/steps", FakeResponse::held());
    // The slash in the id must be sent as %2F, or it would split the path into one more segment.
    f.runner.server.route("GET", "/api/runs/b%2F1/steps", FakeResponse::held());
    f.model->reload();
    QTRY_COMPARE(f.runner.server.heldCount(), 2);
    QCOMPARE(f.runIds(), (QStringList { "a", "b/1" })); // runs show before the steps arrive
    // Released out of order: the second request first.
    const int first = f.runner.server.heldRequest(0).path == u"/api/runs/a/steps" ? 0 : 1;
    // The requests may arrive in either order, so the index was looked up by path. The second
    // release uses the other index, which counts on this one not renumbering what is held.
    f.runner.server.release(
        1 - first, FakeResponse::json(R"({"steps":[{"stepIndex":2,"status":"completed","durationMs":40},
        {"stepIndex":0,"status":"completed"}]})"));
    // Step 0 comes twice for run a and the last one counts: with the first, the row would be
    // failed against completed and marked.
    f.runner.server.release(first,
        FakeResponse::json(
            R"({"steps":[{"stepIndex":0,"status":"failed"},{"stepIndex":0,"status":"completed"},
        {"stepIndex":2,"status":"completed","durationMs":90},{"stepIndex":3,"status":"completed"}]})"));
    QTRY_COMPARE(f.model->state().kind, LoadState::Kind::Loaded);
    // Step 2 is 40 against 90 ms and stays unmarked. In step 3 the status from a's steps replaces
    // the x of the difference entry, and b/1, whose entry is empty, shows a dash.
    QCOMPARE(f.rows(),
        (QStringList { "0 a=completed,b/1=completed", "2 a=completed,b/1=completed", "3! a=completed,b/1=—",
            // Differences of another kind than an object are none; a value that is no object is a
            // cell of no status.
            "9! a=—" }));
    f.model->setOnlyDifferences(true);
    // Steps 3 and 9 are left of the four rows.
    QCOMPARE(f.model->visibleSteps().size(), 2);
    QCOMPARE(f.model->visibleSteps().first().id, 3);
    // The chart keeps every step with a duration, run by run.
    QStringList points;
    for (const RunCompareDurationPoint &point : f.model->durationPoints())
        points.append(
            point.id + u'@' + point.step + u'@' + point.run + u'@' + QString::number(point.seconds));
    // Step index 2 shows as 3 and 90 ms as 0.09 seconds, with the runs numbered in the order
    // asked. Step 2 doesn't differ and the filter is still on, so the filter doesn't reach the
    // chart.
    QCOMPARE(points, (QStringList { "a-2@3@Run 1@0.09", "b/1-2@3@Run 2@0.04" }));
}

void tst_RunCompare::noneOfTheRunsKnown()
{
    CompareFixture f;
    QVERIFY(f.start({ "p", "q" }));
    // The reply is well formed, but its only run was not asked for, which is a failure of its own
    // with its own message.
    f.runner.server.route(
        "GET", "/api/runs/compare", FakeResponse::json("{\"runs\":[" + compareRunJson("other", 0, 1) + "]}"));
    f.model->reload();
    QTRY_VERIFY(f.model->state().isFailed());
    QCOMPARE(f.model->state().message, "None of these runs is on the runner.");
    // A reply of the wrong shape says nothing of the runs: it can't be read, and no run shows.
    const QByteArray p = compareRunJson("p", 0, 1);
    const QByteArray q = compareRunJson("q", 0, 1);
    // One unreadable entry spoils the whole reply: a good run p followed by a 1 fails, and so do
    // two good runs when a step difference isn't an object.
    for (const QByteArray &body : QList<QByteArray> { QByteArray(R"({"runs":{"id":"p"}})"), QByteArray("{}"),
             QByteArray(R"({"runs":[1,"two",null]})"), "{\"runs\":[" + p + ",1]}",
             "{\"runs\":[" + QByteArray(p).replace(R"("id":"p")", R"("id":true)") + "]}",
             "{\"runs\":[" + p + "," + q + R"(],"comparison":{"stepDiff":[1]}})" }) {
        f.runner.server.route("GET", "/api/runs/compare", FakeResponse::json(body));
        f.model->reload();
        QTRY_COMPARE(f.model->state().message, "The runner's reply couldn't be read.");
        QVERIFY2(f.model->runs().isEmpty(), body.constData());
    }
    f.runner.server.route("GET", "/api/runs/compare", FakeResponse::json(R"({"error":"boom"})", 500));
    f.model->reload();
    // For an HTTP error the message carries the runner's own error text.
    QTRY_VERIFY(f.model->state().message.text().contains("boom"));
}

// Runs read as the runner writes them: one without its workflow or name compares, a step index
// as text is that step, and a step or a difference without a readable index is dropped.
void tst_RunCompare::theRunnersFormsCompare()
{
    CompareFixture f;
    QVERIFY(f.start({ "a", "b" }));
    QByteArray a = compareRunJson("a", 0, 10);
    // The text to remove must match what compareRunJson writes to the letter, or replace changes
    // nothing and the run keeps its workflow.
    a.replace(R"("workflowId":"w","workflowName":"Checkout",)", "");
    // The index 1 is given as text and without differences; the second entry has differences but
    // no index to put them under.
    f.runner.server.route("GET", "/api/runs/compare",
        FakeResponse::json("{\"runs\":[" + a + "," + compareRunJson("b", 0, 10) + R"(],
            "comparison":{"stepDiff":[{"stepIndex":"1"},{"differences":{"a":{"status":"x"}}}]}})"));
    f.runner.server.route("GET", "/api/runs/a/steps",
        FakeResponse::json(
            R"({"steps":[{"stepIndex":"0","status":"completed"},{"stepIndex":"1","status":"completed"},
            {"status":"failed"}]})"));
    f.runner.server.route("GET", "/api/runs/b/steps",
        FakeResponse::json(
            R"({"steps":[{"stepIndex":0,"status":"completed"},{"stepIndex":1,"status":"completed"}]})"));
    f.model->reload();
    QTRY_COMPARE(f.model->state().kind, LoadState::Kind::Loaded);
    QCOMPARE(f.runIds(), (QStringList { "a", "b" }));
    QCOMPARE(f.model->runs().first().workflowName.wire(), u"Workflow"_s);
    QVERIFY(f.model->runs().first().workflowId.wire().isEmpty());
    // Step 1 has the same status in both runs and no durations, so its mark comes only from the
    // runner's list. That shows the text index was understood there too.
    QCOMPARE(f.rows(), (QStringList { "0 a=completed,b=completed", "1! a=completed,b=completed" }));
    // A step dropped for want of an index is not reported as a failure to load.
    QVERIFY(f.model->unread().isEmpty());
}

void tst_RunCompare::failedStepsAreNamedAndNotCompared()
{
    // Run 2's steps fail or can't be read: the page says so, and no step differs for want of them.
    const QList<std::pair<const char *, FakeResponse>> replies {
        { "500", FakeResponse::json(R"({"error":"boom"})", 500) },
        { "wrong items", FakeResponse::json(R"({"steps":[1,"two",null]})") },
        { "list as an object", FakeResponse::json(R"({"steps":{"stepIndex":0}})") },
    };
    for (const auto &[name, reply] : replies) {
        CompareFixture f;
        // The failing run is in the middle, so the rows show that runs on both sides of it are
        // still compared with each other.
        QVERIFY(f.start({ "a", "b", "c" }));
        f.runner.server.route("GET", "/api/runs/compare",
            FakeResponse::json("{\"runs\":[" + compareRunJson("a", 0, 10) + "," + compareRunJson("b", 0, 10)
                + "," + compareRunJson("c", 0, 10) + "]}"));
        const QByteArray steps = R"({"steps":[{"stepIndex":0,"status":"completed","durationMs":40},
            {"stepIndex":1,"status":"failed"}]})";
        f.runner.server.route("GET", "/api/runs/a/steps", FakeResponse::json(steps));
        f.runner.server.route("GET", "/api/runs/b/steps", reply);
        f.runner.server.route("GET", "/api/runs/c/steps", FakeResponse::json(steps));
        f.model->reload();
        // Steps that fail for one run don't fail the load; the state is Loaded and unread names
        // what is missing.
        QTRY_COMPARE(f.model->state().kind, LoadState::Kind::Loaded);
        QVERIFY2(f.model->unread().startsWith("Couldn't load: the steps of run 2."), name);
        // Run b has no cells, yet nothing is marked. A run whose steps were read but lack one
        // would differ, so the model has to tell the two cases apart.
        QCOMPARE(f.rows(), (QStringList { "0 a=completed,c=completed", "1 a=failed,c=failed" }));
        RunCompareView view(*f.model);
        QVERIFY(view.unreadLine());
        QCOMPARE(view.unreadLine()->text(), f.model->unread());
        // The view is never shown here, so isVisible would be false in any case; isHidden tells
        // whether the line itself was hidden.
        QVERIFY(!view.unreadLine()->isHidden());
    }
    // Read again whole, the line goes.
    CompareFixture f;
    QVERIFY(f.start({ "a", "b" }));
    f.runner.server.route("GET", "/api/runs/compare",
        FakeResponse::json(
            "{\"runs\":[" + compareRunJson("a", 0, 10) + "," + compareRunJson("b", 0, 10) + "]}"));
    f.runner.server.route("GET", "/api/runs/a/steps", FakeResponse::json(R"({"steps":[]})"));
    f.runner.server.route("GET", "/api/runs/b/steps", FakeResponse::json(R"({"error":"boom"})", 500));
    f.model->reload();
    QTRY_VERIFY(!f.model->unread().isEmpty());
    // Routing the same path again replaces the earlier reply, so only the second load finds b's
    // steps readable.
    f.runner.server.route("GET", "/api/runs/b/steps", FakeResponse::json(R"({"steps":[]})"));
    f.model->reload();
    // The message belongs to one load and must not outlive the next one that reads everything.
    QTRY_VERIFY(f.model->unread().isEmpty());
    QCOMPARE(f.model->state().kind, LoadState::Kind::Loaded);
}

// A step status of the runner's own shows as its badge's bounded start, where a megabyte one went
// whole into the badge; the step still differs by the whole status.
void tst_RunCompare::aStatusOfTheRunnersOwnIsItsBadgesStart()
{
    CompareFixture f;
    QVERIFY(f.start({ "a", "b" }));
    f.runner.server.route("GET", "/api/runs/compare",
        FakeResponse::json(
            "{\"runs\":[" + compareRunJson("a", 0, 10) + "," + compareRunJson("b", 0, 10) + "]}"));
    // 1 << 20 is 1,048,576 characters, far more than a badge can hold.
    const QByteArray status(1 << 20, 'z');
    f.runner.server.route("GET", "/api/runs/a/steps",
        FakeResponse::json("{\"steps\":[{\"stepIndex\":0,\"status\":\"" + status + "\"}]}"));
    f.runner.server.route("GET", "/api/runs/b/steps",
        FakeResponse::json(R"({"steps":[{"stepIndex":0,"status":"completed"}]})"));
    f.model->reload();
    QTRY_COMPARE(f.model->state().kind, LoadState::Kind::Loaded);
    QCOMPARE(f.model->stepDiff().size(), 1);
    RunCompareView view(*f.model);
    view.resize(1000, 700);
    const auto badges = view.findChildren<Capsule *>();
    // Checked before the sizes, since the loop below would also pass if the long status had no
    // badge at all. The badge capitalizes the first letter.
    QVERIFY(std::ranges::any_of(
        badges, [](const Capsule *badge) { return badge->text().startsWith(QStringLiteral("Zzz")); }));
    for (const Capsule *badge : badges)
        QVERIFY2(badge->text().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(badge->text().size())));
}

// A run's id as the runner gave it shows in its card as its bounded start, where the whole id went
// into the label and widened the page.
void tst_RunCompare::aLongRunIdShowsItsStart()
{
    // This id also travels in the compare query and in the path of its steps request, not only
    // into the label.
    const QString id(20'000, u'r');
    CompareFixture f;
    QVERIFY(f.start({ u"a"_s, id }));
    f.runner.server.route("GET", "/api/runs/compare",
        FakeResponse::json(
            "{\"runs\":[" + compareRunJson("a", 0, 10) + "," + compareRunJson(id, 0, 10) + "]}"));
    f.runner.server.routePrefix("GET", "/api/runs/", FakeResponse::json(R"({"steps":[]})"));
    f.model->reload();
    QTRY_COMPARE(f.model->state().kind, LoadState::Kind::Loaded);
    // The model keeps the id whole, as requests and lookups need it; shortening is left to the
    // view.
    QCOMPARE(f.runIds(), QStringList({ u"a"_s, id }));
    RunCompareView view(*f.model);
    view.resize(1000, 700);
    const auto labels = view.findChildren<QLabel *>();
    const auto shown = std::ranges::find_if(
        labels, [](const QLabel *label) { return label->text().startsWith(u"rrrr"_s); });
    // The label must be found before it is dereferenced below.
    QVERIFY(shown != labels.end());
    QVERIFY2((*shown)->text().size() <= OutsideText::shownLimit + 1,
        qPrintable(QString::number((*shown)->text().size())));
    // A widget's minimum width is 0 unless something sets it, so this checks that the label was
    // given one of its own.
    QVERIFY((*shown)->minimumWidth() > 0);
}

void tst_RunCompare::newerLoadCancelsTheOlder()
{
    CompareFixture f;
    QVERIFY(f.start({ "a", "b" }));
    f.runner.server.route("GET", "/api/runs/compare", FakeResponse::held());
    f.runner.server.routePrefix("GET", "/api/runs/", FakeResponse::json(R"({"steps":[]})"));
    f.model->reload();
    // Waiting for the first request before asking again fixes the indexes: 0 is the older load and
    // 1 the newer.
    QTRY_COMPARE(f.runner.server.heldCount(), 1);
    f.model->reload();
    QTRY_COMPARE(f.runner.server.heldCount(), 2);
    // Only the newer load is answered, and that must be enough to reach Loaded while the older one
    // still hangs.
    QVERIFY(f.runner.server.release(1,
        FakeResponse::json(
            "{\"runs\":[" + compareRunJson("a", 0, 1) + "," + compareRunJson("b", 0, 2) + "]}")));
    QTRY_COMPARE(f.model->state().kind, LoadState::Kind::Loaded);
    // The older one was cancelled: its connection is gone, so its answer reaches nobody.
    f.runner.server.release(0, FakeResponse::json(R"({"runs":[]})"));
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives a late
    // answer time to do damage. Had its empty list been applied, the runs checked below would be
    // gone.
    QTest::qWait(50); // the cancelled reply changes nothing meanwhile
    QCOMPARE(f.runIds(), (QStringList { "a", "b" }));
    QCOMPARE(f.model->state().kind, LoadState::Kind::Loaded);
}

void tst_RunCompare::deltaTexts()
{
    QCOMPARE(RunCompareModel::deltaText(2500), "+2.5s vs run 1");
    // The minus is the sign U+2212, not the hyphen of the keyboard.
    QCOMPARE(RunCompareModel::deltaText(-3000), "\u22123.0s vs run 1");
    // No difference still takes a plus, and short times are written in milliseconds.
    QCOMPARE(RunCompareModel::deltaText(0), "+0ms vs run 1");
    WorkflowRun running = compareRun("r");
    running.startedAt = QDateTime(QDate(2026, 1, 1), QTime(11, 59), Qt::UTC);
    // A run with no end is measured up to the time passed in: 11:59 to 12:00 is 60,000 ms.
    QCOMPARE(RunCompareModel::runDurationMs(running, QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC)),
        60000.0);
}

void tst_RunCompare::contentByClicks()
{
    CompareFixture f;
    QVERIFY(f.start({ "a", "b" }));
    // The run's JSON has a single closing brace, so the replacement adds the error once, at its
    // end. In the raw string \n is JSON's own escape, which gives an error of four lines.
    f.runner.server.route("GET", "/api/runs/compare",
        FakeResponse::json("{\"runs\":[" + compareRunJson("a", 0, 10) + ","
            + compareRunJson("b", 0, 12, "failed")
                  .replace("}", R"(,"error":"Step 3 failed:\nno such element\nline 3\nline 4"})")
            + "]}"));
    f.runner.server.route("GET", "/api/runs/a/steps",
        FakeResponse::json(R"({"steps":[{"stepIndex":0,"status":"completed","durationMs":800},
        {"stepIndex":1,"status":"completed","durationMs":1200},{"stepIndex":2,"status":"completed","durationMs":300}]})"));
    f.runner.server.route("GET", "/api/runs/b/steps",
        FakeResponse::json(R"({"steps":[{"stepIndex":0,"status":"completed","durationMs":900},
        {"stepIndex":1,"status":"completed","durationMs":4100},{"stepIndex":2,"status":"failed","error":"no such element"}]})"));
    // The view is built before the load, so it has to follow the model's changes, not just read a
    // finished state.
    RunCompareView view(*f.model);
    view.resize(1100, 800);
    view.show();
    QVERIFY(!view.showsContent());
    f.model->reload();
    QTRY_COMPARE(f.model->state().kind, LoadState::Kind::Loaded);
    QVERIFY(view.showsContent());
    // One card for each run.
    QCOMPARE(view.summary()->findChildren<CardFrame *>().size(), 2);
    auto *delta = view.summary()->findChild<QLabel *>(QStringLiteral("delta"));
    QVERIFY(delta);
    // Run a took 10 seconds and run b 12, so b is 2 seconds behind the first run.
    QCOMPARE(delta->text(), "+2.0s vs run 1");
    QCOMPARE(delta->palette().color(QPalette::WindowText), Theme::color(NamedColor::Orange));
    // Three bars for run a and two for run b, whose failed step has no duration.
    QCOMPARE(view.chart()->barCount(), 5);
    // Collects the labels anew on each call, since the grid's rows change with the toggle.
    const auto gridTexts = [&view] {
        QStringList texts;
        for (QLabel *label : view.stepsGrid()->findChildren<QLabel *>())
            texts.append(label->text());
        return texts;
    };
    QVERIFY(gridTexts().contains("Run 2"));
    QVERIFY(gridTexts().contains("no such element"));
    // Pictures are written only when the variable names a folder; an ordinary run skips this
    // block.
    if (const QString dir = qEnvironmentVariable("RUNS_SHOTS"); !dir.isEmpty()) {
        for (const bool dark : { false, true }) {
            Theme::apply(dark);
            // Lets events posted by the theme change run first, so that the grab shows the new
            // colours.
            Test::handlePosted();
            view.grab().save(dir + (dark ? u"/compare-dark.png" : u"/compare-light.png"));
        }
        // The theme isn't tied to this view, so the light one is put back for what follows.
        Theme::apply(false);
    }
    // The toggle leaves the differing rows: 1 (4100 > 2 × 1200) and 2 (statuses).
    QTest::mouseClick(view.onlyDifferencesToggle(), Qt::LeftButton);
    QVERIFY(f.model->onlyDifferences());
    QCOMPARE(f.model->visibleSteps().size(), 2);
    // The label 1 is step index 0, which at 800 against 900 ms doesn't differ. The list matches
    // whole texts, so the heading "Run 1" doesn't count.
    QVERIFY(!gridTexts().contains("1"));
    // The bars stay at five, as the chart doesn't follow the toggle.
    QCOMPARE(view.chart()->barCount(), 5);
}

// Refused by the 401 that ended the session, the compare shows the failure kit's view, which the
// account gate runs again once the same account is back: the runs show, with no Try Again.
void tst_RunCompare::aCompareTheEndedSessionRefusedIsReadAgainOnItsReturn()
{
    // Declared first so that the model outlives the gate, which owns the view reading from it.
    CompareFixture f;
    QVERIFY(f.start({ "a", "b" }));
    f.runner.server.route("GET", "/api/runs/compare", FakeResponse::json(R"({"error":"expired"})", 401));
    QWidget gate;
    EditGuard edits;
    KeptPage kept(edits, EditGuard::Place::Runner, &gate);
    auto *view = new RunCompareView(*f.model, &gate);
    kept.keep(view, u"ada"_s);
    // A child counts as visible only when its parents are shown, and the check on the failure view
    // needs that.
    gate.show();
    f.model->reload();
    // The same text serves twice: it must appear in the failure shown, and it tells retryFailures
    // below which failures to run again.
    const QString cause = RunnerError::unauthorized().errorDescription();
    QTRY_VERIFY(view->failure()->isVisible());
    QVERIFY2(view->failure()->message().contains(cause), qPrintable(view->failure()->message()));

    // The good replies must be in place before the retry, or it would meet the 401 again.
    f.runner.server.route("GET", "/api/runs/compare",
        FakeResponse::json(
            "{\"runs\":[" + compareRunJson("a", 0, 10) + "," + compareRunJson("b", 0, 10) + "]}"));
    f.runner.server.routePrefix("GET", "/api/runs/", FakeResponse::json(R"({"steps":[]})"));
    // The test neither clicks nor calls reload from here on, so the content below can only come
    // from this retry.
    kept.retryFailures(cause);
    QTRY_VERIFY(view->showsContent());
    QCOMPARE(f.runIds(), (QStringList { "a", "b" }));
}

PELORIN_TEST(tst_RunCompare)
#include "tst_RunCompare.moc"
