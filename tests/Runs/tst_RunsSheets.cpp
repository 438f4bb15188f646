/*
 * Exercises the bulk-delete and tagging sheets for runs, partly through their models alone and
 * partly through clicks on the real widgets. A test first routes canned replies on a fake server,
 * then starts an operation and waits with the QTRY macros, because replies arrive through the
 * event loop. It then checks the outcome from three sides: the model's state, the text or count
 * handed to the completion callback, and the requests the server recorded. Fixtures, models and
 * sheets are built anew inside each test, so no state passes from one to the next.
 */
#include "JsonFixture.h"
#include "Runs/RunsHistoryView.h"
#include "RunsFixture.h"
#include "TestRegistry.h"
#include "Widgets/ErrorBanner.h"
#include "Workflows/RunsSheetModels.h"
#include "Workflows/RunsSheets.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using Test::FakeRequest;
using Test::FakeResponse;

namespace {

// Sets TZ for the life of the value.
struct ZoneScope
{
    // The member initialiser runs before the constructor body, so the old value is read before TZ
    // is overwritten.
    QByteArray saved = qgetenv("TZ");
    explicit ZoneScope(const char *zone)
    {
        qputenv("TZ", zone);
        // Changing the environment alone is not enough: tzset makes the C library take up the new
        // zone for local time conversions.
        tzset();
    }
    ~ZoneScope()
    {
        qputenv("TZ", saved);
        tzset();
    }
};

// Keeps the server's order, matches the method exactly and the path by its start. That is why
// "/api/tags" finds tag listings and creations but not "/api/runs/r1/tags", which merely ends in
// the same word.
QList<FakeRequest> requestsTo(const Test::FakeServer &server, const QByteArray &method, const QString &prefix)
{
    QList<FakeRequest> out;
    for (const FakeRequest &request : server.requests()) {
        if (request.method == method && request.path.startsWith(prefix))
            out.append(request);
    }
    return out;
}

} // namespace

// Qt Test pairs a slot with its rows by name, so a test that is renamed must take its _data slot
// along.
class tst_RunsSheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bulkDeleteCutoffIsLocalMidnight_data();
    void bulkDeleteCutoffIsLocalMidnight();
    void bulkDeleteFromThePage();
    void bulkDeleteSheetByClicks();
    void tagWithAnExistingTag();
    void tagWithANewTagAndRetryAfterAFailure();
    void tagCreationWithoutIdReloadsTheTags();
    void tagSheetByClicks();
    void tagsThatFailToLoadAreSaidWithRetry_data();
    void tagsThatFailToLoadAreSaidWithRetry();
    void aTagSheetKeptThroughAnEndedSessionForgetsIt_data();
    void aTagSheetKeptThroughAnEndedSessionForgetsIt();
};

// The olderThan column is midnight of the shown day in the row's zone, written in UTC. An invalid
// pick means the model keeps its own default date.
void tst_RunsSheets::bulkDeleteCutoffIsLocalMidnight_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("pick");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QString>("olderThan");
    const QDateTime may31 = QDateTime(QDate(2026, 5, 31), QTime(8, 0), Qt::UTC); // 10:00 two hours east
    // Etc zone names carry an inverted sign, so GMT-2 lies two hours ahead of UTC. Thirty days
    // before May 31 is May 1, and its midnight there is 22:00 UTC on April 30.
    QTest::newRow("two hours east, 30 days back")
        << QByteArray("Etc/GMT-2") << may31 << QDate() << QDate(2026, 5, 1) << "2026-04-30T22:00:00Z";
    // The clocks change during the night, after midnight, so this midnight is still one hour ahead
    // of UTC: 23:00 the day before. An offset taken later that day would give 22:00.
    QTest::newRow("day summer time starts") << QByteArray("Europe/Berlin") << may31 << QDate(2026, 3, 29)
                                            << QDate(2026, 3, 29) << "2026-03-28T23:00:00Z";
    // One day later midnight already falls in summer time, two hours ahead, hence 22:00 UTC.
    QTest::newRow("day after") << QByteArray("Europe/Berlin") << may31 << QDate(2026, 3, 30)
                               << QDate(2026, 3, 30) << "2026-03-29T22:00:00Z";
    // In January this zone is five hours behind UTC, so the cutoff stays on the same UTC date, at
    // 05:00.
    QTest::newRow("west of UTC") << QByteArray("America/New_York") << may31 << QDate(2026, 1, 15)
                                 << QDate(2026, 1, 15) << "2026-01-15T05:00:00Z";
    // June 9 is later than the clock's local day, May 31, so the model falls back to May 31, whose
    // midnight is 22:00 UTC on May 30.
    QTest::newRow("future day clamps to today") << QByteArray("Etc/GMT-2") << may31 << QDate(2026, 6, 9)
                                                << QDate(2026, 5, 31) << "2026-05-30T22:00:00Z";
}

void tst_RunsSheets::bulkDeleteCutoffIsLocalMidnight()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now);
    QFETCH(QDate, pick);
    // Declared ahead of the model so that the zone is in force when the model works out its dates,
    // and stays so until the model is destroyed.
    ZoneScope scope(zone.constData());
    Test::FakeRunnerFixture runner;
    QVERIFY(runner.start());
    // The count comes as a JSON string here and as a number in the other delete tests; both forms
    // have to reach the callback as an integer.
    runner.server.route("DELETE", "/api/data/runs/bulk", FakeResponse::json(R"({"deleted":"3"})"));
    Test::ManualClock clock(now);
    QList<qint64> done;
    RunsBulkDeleteModel model(
        { *runner.supervisor, runner.auth }, clock, {}, [&done](qint64 n) { done.append(n); });
    if (pick.isValid())
        model.setDate(pick);
    QTEST(model.date(), "shown");
    QSignalSpy finished(&model, &RunsBulkDeleteModel::finished);
    model.startRun();
    // Busy is set before startRun returns, without waiting for the event loop. Other tests depend
    // on this when they wait for busy to clear.
    QVERIFY(model.busy());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(done, QList<qint64> { 3 });
    const JSONValue body = Test::json(runner.server.lastRequest().body);
    // The whole key list is compared, so any extra field sent along with the cutoff fails the
    // test.
    QCOMPARE(body.keys(), QStringList { "olderThan" });
    QTEST(body["olderThan"].string().value_or(QString()), "olderThan");
}

void tst_RunsSheets::bulkDeleteFromThePage()
{
    Test::RunsFixture f;
    QVERIFY(f.start());
    int calls = 0;
    // The reply depends on how often the route was hit: first an error, then an object without a
    // count, then one run, and from the fourth call on a request left open until the test releases
    // it.
    f.runner.server.route("DELETE", "/api/data/runs/bulk", [&calls](const FakeRequest &) {
        ++calls;
        if (calls == 1)
            return FakeResponse::json(R"({"error":"database is locked"})", 500);
        if (calls == 2)
            return FakeResponse::json("{}");
        if (calls == 3)
            return FakeResponse::json(R"({"deleted":1})");
        return FakeResponse::held();
    });
    f.model->start();
    QTRY_VERIFY(f.loaded());
    f.model->setShowBulkDelete(true);
    RunsBulkDeleteModel *sheet = f.model->bulkDeleteSheet();
    QVERIFY(sheet);
    QSignalSpy finished(sheet, &RunsBulkDeleteModel::finished);
    sheet->startRun();
    QTRY_VERIFY(!sheet->busy());
    QVERIFY(sheet->error() && sheet->error()->text().contains("database is locked"));
    // A failed delete shows its error in the sheet only: finished is not emitted and the page gets
    // no message.
    QCOMPARE(finished.count(), 0);
    QVERIFY(!f.model->message());

    // A second attempt keeps the old text until its reply; an empty reply deletes 0.
    sheet->startRun();
    QVERIFY(sheet->error().has_value());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(f.model->message()->text, "Deleted 0 runs.");
    // A delete that removed nothing still leads to a second request for the runs.
    QTRY_COMPARE(f.runRequests().size(), 2);
    f.model->setShowBulkDelete(false);

    f.model->setShowBulkDelete(true);
    // The model is fetched again after reopening. A closed sheet's model is deleted once it is
    // idle, as the end of this test shows, so the earlier pointer must not be used.
    f.model->bulkDeleteSheet()->startRun();
    QTRY_COMPARE(f.model->message()->text, "Deleted 1 run.");
    f.model->setShowBulkDelete(false);

    // Closed while its request runs: the reply still reaches the page.
    f.model->setShowBulkDelete(true);
    // A QPointer turns null when its object is deleted, which lets the test see both that the
    // closed model outlives its request and that it goes afterwards.
    QPointer<RunsBulkDeleteModel> pending = f.model->bulkDeleteSheet();
    pending->startRun();
    f.model->setShowBulkDelete(false);
    // The request must have reached the server before it can be released by its index.
    QTRY_COMPARE(f.runner.server.heldCount(), 1);
    QVERIFY(pending);
    f.runner.server.release(0, FakeResponse::json(R"({"deleted":12})"));
    QTRY_COMPARE(f.model->message()->text, "Deleted 12 runs.");
    QTRY_VERIFY(!pending);
}

void tst_RunsSheets::bulkDeleteSheetByClicks()
{
    Test::FakeRunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("DELETE", "/api/data/runs/bulk", FakeResponse::json(R"({"deleted":2})"));
    Test::ManualClock clock;
    // Starts at a value no reply gives, so a callback that never ran can't be mistaken for a
    // count.
    qint64 deleted = -1;
    RunsBulkDeleteModel model(
        { *runner.supervisor, runner.auth }, clock, {}, [&deleted](qint64 n) { deleted = n; });
    RunsBulkDeleteSheet sheet(model);
    QStringList asked;
    bool answer = false;
    // Stands in for the question to the user. It reads answer by reference, so changing that
    // variable later changes what the next click gets.
    sheet.confirm = [&](const QString &title) {
        asked.append(title);
        return answer;
    };
    sheet.show();
    // A picture is saved only when RUNS_SHOTS names a directory; otherwise the test writes
    // nothing.
    if (const QString dir = qEnvironmentVariable("RUNS_SHOTS"); !dir.isEmpty())
        sheet.grab().save(dir + u"/delete-sheet.png");
    // The clock's day is January 1, 2026, and thirty days back gives December 2, 2025. Today is
    // also the latest day the field accepts.
    QCOMPARE(sheet.dateEdit()->date(), QDate(2025, 12, 2));
    QCOMPARE(sheet.dateEdit()->maximumDate(), QDate(2026, 1, 1));
    QVERIFY(sheet.banner()->isHidden());
    // step 1: Delete… asks, and a refusal sends nothing.
    QTest::mouseClick(sheet.deleteButton(), Qt::LeftButton);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().startsWith("Delete all runs before "));
    QVERIFY(asked.first().endsWith("?"));
    QCOMPARE(runner.server.requestCount(), 0);
    // step 2: confirmed, the sheet closes on the reply.
    answer = true;
    QSignalSpy closed(&sheet, &QDialog::accepted);
    QTest::mouseClick(sheet.deleteButton(), Qt::LeftButton);
    // While the request runs Delete is off, which prevents a second send, yet Cancel still works.
    QVERIFY(!sheet.deleteButton()->isEnabled());
    QVERIFY(sheet.cancelButton()->isEnabled());
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(deleted, 2);
}

void tst_RunsSheets::tagWithAnExistingTag()
{
    Test::FakeRunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("GET", "/api/tags",
        FakeResponse::json(R"([{"id":"t1","name":"build","color":"#FF8800"},{"id":"t2","name":"flaky"}])"));
    runner.server.routePrefix("POST", "/api/runs/", FakeResponse::json("{}"));
    QStringList done;
    // The slash in the run id is deliberate: it must travel as %2F, or the server would see an
    // additional path segment. The check on rawPath below covers this.
    RunsTagSheetModel model(
        { *runner.supervisor, runner.auth }, { "a/1" }, {}, [&done](QString s) { done.append(s); });
    QCOMPARE(model.title(), "Tag Run");
    QVERIFY(!model.canApply());
    // A name of nothing but whitespace counts as no name, so Apply stays off.
    model.setNewName(QStringLiteral(" \t "));
    QVERIFY(!model.canApply());
    detach(model.loadTags());
    QTRY_COMPARE(model.tags().size(), 2);
    // Typed name and picked tag exclude each other. Picking t1 empties the name, so applying tags
    // with t1 instead of creating "x".
    model.setNewName(QStringLiteral("x"));
    model.pick("t1");
    QCOMPARE(model.newName(), QString());
    QVERIFY(model.canApply());
    model.startApply();
    // U+2068 and U+2069 isolate the tag name's text direction, so a right-to-left name can't
    // reorder the words around it.
    QTRY_COMPARE(done, QStringList { "Tagged 1 run “\u2068build\u2069”." });
    const FakeRequest tagging = runner.server.lastRequest();
    QCOMPARE(tagging.rawPath, "/api/runs/a%2F1/tags");
    QCOMPARE(Test::json(tagging.body)["tagId"].string(), "t1");
    QCOMPARE(requestsTo(runner.server, "POST", "/api/tags").size(), 0);

    // No runs: nothing is sent.
    RunsTagSheetModel none(
        { *runner.supervisor, runner.auth }, {}, {}, [&done](QString s) { done.append(s); });
    QCOMPARE(none.title(), "Tag 0 Runs");
    // This model never loaded any tags, so it has no name for t9 and the message below shows
    // nothing between the isolates.
    none.pick("t9");
    const qsizetype before = runner.server.requestCount();
    none.startApply();
    // Both models append to the same list, so the second entry is the one from the model without
    // runs.
    QTRY_COMPARE(done.size(), 2);
    QCOMPARE(done.last(), "Tagged 0 runs “\u2068\u2069”.");
    QCOMPARE(runner.server.requestCount(), before);
}

void tst_RunsSheets::tagWithANewTagAndRetryAfterAFailure()
{
    Test::FakeRunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("GET", "/api/tags", FakeResponse::json("[]"));
    runner.server.route("POST", "/api/tags", FakeResponse::json(R"({"id":"new-tag"})"));
    bool secondFails = true;
    runner.server.routePrefix("POST", "/api/runs/", [&secondFails](const FakeRequest &request) {
        if (secondFails && request.path.contains(u"/r2/"))
            return FakeResponse::json(R"({"error":"run r2 is gone"})", 404);
        return FakeResponse::json("{}");
    });
    QStringList done;
    RunsTagSheetModel model({ *runner.supervisor, runner.auth }, { "r1", "r2", "r3" }, {},
        [&done](QString s) { done.append(s); });
    QCOMPARE(model.title(), "Tag 3 Runs");
    // Blocks until the load has finished, unlike detach, so the empty list checked next is the
    // server's answer and not just the initial state.
    QCoro::waitFor(model.loadTags());
    QVERIFY(model.tags().isEmpty());
    // The surrounding spaces are trimmed before sending: the server must see "nightly".
    model.setNewName(QStringLiteral("  nightly  "));
    model.setNewColor(QColor(0, 255, 0));
    model.startApply();
    QTRY_VERIFY(model.error().has_value());
    QVERIFY(!model.busy());
    QVERIFY(model.error()->text().contains("run r2 is gone"));
    QVERIFY(done.isEmpty());
    // Runs are tagged one after another and the first failure ends the round: r1 succeeds, r2 gets
    // the 404, which makes two requests.
    QCOMPARE(requestsTo(runner.server, "POST", "/api/runs/").size(), 2); // r3 not tried
    const QList<FakeRequest> created = requestsTo(runner.server, "POST", "/api/tags");
    QCOMPARE(created.size(), 1);
    QCOMPARE(Test::json(created.first().body)["name"].string(), "nightly");
    QCOMPARE(Test::json(created.first().body)["color"].string(), "#00FF00");
    // The created tag is picked now, so a retry reuses it.
    QCOMPARE(model.picked(), "new-tag");
    secondFails = false;
    model.startApply();
    // The message counts all three runs, including r1, which was already tagged in the first
    // round.
    QTRY_COMPARE(done, QStringList { "Tagged 3 runs “\u2068nightly\u2069”." });
    QCOMPARE(requestsTo(runner.server, "POST", "/api/tags").size(), 1);
}

void tst_RunsSheets::tagCreationWithoutIdReloadsTheTags()
{
    Test::FakeRunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("GET", "/api/tags", FakeResponse::json(R"([{"id":"t7","name":"qa"}])"));
    runner.server.route("POST", "/api/tags", FakeResponse::json(R"({"ok":true})"));
    QStringList done;
    RunsTagSheetModel model(
        { *runner.supervisor, runner.auth }, { "r1" }, {}, [&done](QString s) { done.append(s); });
    model.setNewName(QStringLiteral("qa"));
    model.startApply();
    // The tags were not loaded beforehand, so this one can only come from the reload that follows
    // a creation reply without an id. With no id there is nothing to tag with: no run is touched,
    // no error is shown and the callback stays silent.
    QTRY_COMPARE(model.tags().size(), 1);
    QVERIFY(!model.busy());
    QVERIFY(!model.error());
    QVERIFY(done.isEmpty());
    QCOMPARE(requestsTo(runner.server, "POST", "/api/runs/").size(), 0);
    QCOMPARE(QColor::fromRgb(RunsTagSheetModel::defaultColor), QColor(0x63, 0x66, 0xF1));
}

void tst_RunsSheets::tagSheetByClicks()
{
    Test::RunsFixture f;
    QVERIFY(f.start());
    f.runner.server.route("GET", "/api/tags", FakeResponse::json(R"([{"id":"t1","name":"build"}])"));
    f.runner.server.routePrefix("POST", "/api/runs/", FakeResponse::json("{}"));
    RunsHistoryView view(*f.model, {});
    view.show();
    f.model->start();
    QTRY_VERIFY(f.loaded());
    f.model->setSelection({ "a", "b" });
    f.model->setTagging(true);
    auto *sheet = qobject_cast<RunsTagSheet *>(view.tagSheet());
    QVERIFY(sheet);
    QCOMPARE(sheet->titleLabel()->text(), "Tag 2 Runs");
    // step 1: nothing chosen, Apply is off
    QVERIFY(!sheet->applyButton()->isEnabled());
    // step 2: the tags arrive as chips; clicking one picks it
    QTRY_COMPARE(sheet->chips()->children().size() > 1, true);
    QTRY_VERIFY(sheet->chips()->isVisible());
    // value(0) yields null for an empty list, which the next check reports as a failure, where
    // indexing would be invalid.
    QWidget *chip = sheet->chips()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).value(0);
    QVERIFY(chip);
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    QCOMPARE(f.model->tagSheet()->picked(), "t1");
    QVERIFY(sheet->applyButton()->isEnabled());
    if (const QString dir = qEnvironmentVariable("RUNS_SHOTS"); !dir.isEmpty())
        sheet->grab().save(dir + u"/tag-sheet.png");
    // step 3: typing a name un-picks the chip
    QTest::keyClicks(sheet->nameField(), "qa");
    QVERIFY(!f.model->tagSheet()->picked());
    // step 4: picking again empties the field, Apply tags both runs and closes
    chip = sheet->chips()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).value(0);
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    QCOMPARE(sheet->nameField()->text(), QString());
    // Waiting for this to turn null checks that the dialog is deleted and not merely hidden. The
    // plain sheet pointer must not be used after that.
    QPointer<QDialog> open(sheet);
    QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
    QTRY_VERIFY(!open);
    QCOMPARE(f.model->message()->text, "Tagged 2 runs “\u2068build\u2069”.");
    QVERIFY(!f.model->tagging());
}

void tst_RunsSheets::tagsThatFailToLoadAreSaidWithRetry_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("500") << QByteArray(R"({"error":"tags are down"})") << 500 << "tags are down";
    // Valid JSON with status 200 still counts as a failure when it isn't an array; it must not
    // pass for an empty tag list.
    QTest::newRow("a bare string") << QByteArray(R"("tags")") << 200 << "couldn't be read";
    QTest::newRow("the list as an object")
        << QByteArray(R"({"id":"t1","name":"build"})") << 200 << "couldn't be read";
}

void tst_RunsSheets::tagsThatFailToLoadAreSaidWithRetry()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, said);
    Test::FakeRunnerFixture runner;
    QVERIFY(runner.start());
    bool fails = true;
    // The flag is read on each request, so clearing it later makes the same route succeed.
    runner.server.route("GET", "/api/tags", [&](const FakeRequest &) {
        return fails ? FakeResponse::json(body, status)
                     : FakeResponse::json(R"([{"id":"t1","name":"build"}])");
    });
    RunsTagSheetModel model({ *runner.supervisor, runner.auth }, { "r1" }, {}, [](ShownText) {});
    RunsTagSheet sheet(model);
    sheet.show();
    detach(model.loadTags());
    QTRY_VERIFY(sheet.banner()->isVisible());
    QVERIFY2(sheet.banner()->message().contains(said), qPrintable(sheet.banner()->message()));
    QVERIFY(model.tags().isEmpty());
    QVERIFY(sheet.banner()->retryButton()->isVisible());
    // Retry asks again; the tags that come show, and the banner goes.
    fails = false;
    const qsizetype asked = requestsTo(runner.server, "GET", "/api/tags").size();
    QTest::mouseClick(sheet.banner()->retryButton(), Qt::LeftButton);
    QTRY_COMPARE(model.tags().size(), 1);
    QCOMPARE(requestsTo(runner.server, "GET", "/api/tags").size(), asked + 1);
    // Checked without waiting: once the tags are in the model, the banner has to be hidden
    // already.
    QVERIFY(!sheet.banner()->isVisible());
    QVERIFY(!model.error());
    QVERIFY(sheet.chips()->isVisible());
}

void tst_RunsSheets::aTagSheetKeptThroughAnEndedSessionForgetsIt_data()
{
    QTest::addColumn<QString>("refused"); // what the runner answered with 401, or 500
    QTest::addColumn<bool>("stays"); // the message once the same account is back
    QTest::newRow("its tags") << "tags" << false;
    QTest::newRow("its tagging") << "tagging" << false;
    QTest::newRow("its tags down, the session ended elsewhere") << "down" << true;
}

// The sheet is kept, hidden, while the account signs in again: what only said that the session
// ended goes when the same account is back, and the tags the runner refused are read again; any
// other failure stays until its own retry.
void tst_RunsSheets::aTagSheetKeptThroughAnEndedSessionForgetsIt()
{
    QFETCH(QString, refused);
    QFETCH(bool, stays);
    Test::FakeRunnerFixture runner;
    QVERIFY(runner.start());
    bool fails = true;
    runner.server.route("GET", "/api/tags", [&](const FakeRequest &) {
        // In the "tags" row listing answers 401 and in the "down" row 500. In the "tagging" row
        // listing works, and the 401 comes from the tagging route below.
        if (fails && refused != u"tagging")
            return FakeResponse::json(R"({"error":"tags are down"})", refused == u"tags" ? 401 : 500);
        return FakeResponse::json(R"([{"id":"t1","name":"build"}])");
    });
    runner.server.routePrefix("POST", "/api/runs/", FakeResponse::json("{}", 401));
    RunsTagSheetModel model({ *runner.supervisor, runner.auth }, { "r1" }, {}, [](ShownText) {});
    RunsTagSheet sheet(model);
    sheet.show();
    QCoro::waitFor(model.loadTags());
    if (refused == u"tagging") {
        model.pick("t1");
        model.startApply();
    } else if (refused == u"down") {
        // The 500 must already be shown before the session ends, so that the error kept later is
        // the one from loading. The session is then ended directly through auth, using the serial
        // of the current token.
        QTRY_VERIFY(model.error());
        runner.auth.handle(RunnerError::unauthorized(runner.auth.tokenBox()->serial()));
    }
    QTRY_VERIFY(!runner.auth.state().isSignedIn());
    QTRY_VERIFY(sheet.banner()->isVisible());
    const QString said = sheet.banner()->message();
    // Counted after the sign-out, so later comparisons see only requests caused by signing in
    // again.
    const qsizetype asked = requestsTo(runner.server, "GET", "/api/tags").size();

    // Cleared before the sign-in, so that tags read again because of it load successfully. The new
    // token is likewise in place before the state changes.
    fails = false;
    runner.auth.tokenBox()->setValue(QStringLiteral("session-token-2"));
    runner.auth.setState(RunnerAuth::State::signedIn(QStringLiteral("ada")));
    if (stays) {
        QCOMPARE(model.error().has_value(), true);
        QCOMPARE(sheet.banner()->message(), said);
        QVERIFY(sheet.banner()->isVisible());
        QCOMPARE(requestsTo(runner.server, "GET", "/api/tags").size(), asked);
        return;
    }
    QTRY_VERIFY(!sheet.banner()->isVisible());
    QVERIFY(!model.error());
    // The comparison adds one or zero: refused tags are requested exactly once more, while after
    // refused tagging the list loaded earlier is kept and no new request goes out.
    QTRY_COMPARE(requestsTo(runner.server, "GET", "/api/tags").size(), asked + (refused == u"tags"));
    QTRY_COMPARE(model.tags().size(), 1);
}

// The moc include has to follow the class, because a Q_OBJECT class declared in a .cpp file gets
// its meta-object code compiled in here.
PELORIN_TEST(tst_RunsSheets)
#include "tst_RunsSheets.moc"
