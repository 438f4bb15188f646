/*
 * Tests the models behind the workflow editor's History and Schedule tabs against a fake runner,
 * with no widgets involved. Each test builds a host, which starts the runner and creates the
 * model; it then sets the replies by method and path, runs the model's coroutines to their end
 * with QCoro::waitFor, and compares both the model's state and the requests the runner recorded.
 * Routes may be replaced between two calls, which is how a good read followed by a failure is
 * staged. The schedule's typing delay runs on a manual clock, while replies still arrive in real
 * time.
 */
#include "JsonFixture.h"
#include "LibraryFolder.h"
#include "ManualClock.h"
#include "PelorinKit/Fmt.h"
#include "RunnerFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "WorkflowEditor/WFHistoryModel.h"
#include "WorkflowEditor/WFScheduleModels.h"

#include <QCoroTask>
#include <QLocale>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;
using Test::json;

namespace {

// The id (70) and the version number (7) differ on purpose of telling them apart: selection goes
// by the id, the revert path and the title by the number.
const QByteArray modelsVersion7 = R"({"history":[
    {"id":70,"version":7,"label":"Before AI","workflowJson":{"name":"seven","steps":[{"type":"wait","ms":7}]}}]})";

// The versions as "id:version", in list order.
QString modelsVersions(const WFHistoryModel &history)
{
    QStringList out;
    for (const WFVersion &v : history.versions())
        out.append(QStringLiteral("%1:%2").arg(v.id).arg(v.version));
    return out.join(u',');
}

// The callback given to the model captures this host, so the host must stay where it was built.
// The model is declared last and is therefore destroyed first, while the runner and the list it
// reports to still exist.
struct HistoryHost
{
    Test::RunnerFixture runner;
    // Each document handed over for restoring, with the version number it came from, in the order
    // of the calls.
    QList<std::pair<JSONValue, qint64>> restored;
    // What the callback answers: empty accepts the document, a text refuses it with that reason.
    // It is read at the time of the call, so a test may set it after building the host.
    std::optional<ShownText> refuse;
    std::unique_ptr<WFHistoryModel> history;

    explicit HistoryHost(const QString &workflowId = QStringLiteral("wf1"))
    {
        if (!runner.start())
            qFatal("fake runner did not start");
        history = std::make_unique<WFHistoryModel>(
            runner.link(), workflowId, [this](const JSONValue &doc, qint64 version) {
                // The document is recorded before the answer is given, so a refused one is in the
                // list too.
                restored.append({ doc, version });
                return refuse;
            });
    }
    void routeHistory(const QByteArray &body)
    {
        // The prefix matches whatever workflow id the model asks for, so a test that cares about
        // the path has to check the recorded request.
        runner.server.routePrefix("GET", QStringLiteral("/api/workflows/"), FakeResponse::json(body));
    }
    // Runs the load to its end and tells whether it finished as Loaded. A failed load returns
    // false and leaves its reason in the model's state.
    bool load()
    {
        QCoro::waitFor(history->load());
        return history->state().kind == LoadState::Kind::Loaded;
    }
};

// Brings up a schedule model for the workflow "a/b", with a runner that knows no schedules and
// answers each preview with two dates. Callers replace the routes they want to see fail. As in
// HistoryHost, the model is declared last, so it goes before the library, clock and runner it was
// built on.
struct ScheduleHost
{
    Test::RunnerFixture runner;
    WorkflowLibrary library;
    Test::ManualClock clock;
    std::unique_ptr<WFScheduleEditorModel> schedule;

    explicit ScheduleHost(
        const QByteArray &savedDoc = R"({"id":"a/b","name":"A","steps":[{"type":"wait","ms":1}]})",
        bool read = true)
    {
        if (!runner.start())
            qFatal("fake runner did not start");
        runner.server.route(
            "GET", QStringLiteral("/api/workflow-schedules"), FakeResponse::json(R"({"schedules":[]})"));
        runner.server.route("POST", QStringLiteral("/api/schedule-next"),
            FakeResponse::json(R"({"nextExecutions":["2026-01-05T09:00:00Z","2026-01-06T09:00:00Z"]})"));
        schedule = std::make_unique<WFScheduleEditorModel>(library, runner.link(),
            WFScheduleEditorModel::Inputs {
                QStringLiteral("a/b"), Outside(QStringLiteral("A")), json(savedDoc), false },
            clock);
        // Read once, as the tab does when shown: a schedule never read is never saved over.
        if (read)
            QCoro::waitFor(schedule->load());
        // Drops the requests made while setting up, so tests can count from zero.
        runner.server.clearRequests();
    }
    // Picks out the preview requests by path, so schedule reads and saves do not disturb the
    // counts.
    QList<Test::FakeRequest> previews() const
    {
        QList<Test::FakeRequest> out;
        for (const auto &request : runner.server.requests()) {
            if (request.path == u"/api/schedule-next")
                out.append(request);
        }
        return out;
    }
};

} // namespace

class tst_WFPaneModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void historyLoad_data();
    void historyLoad();
    void historyLoadFailureKeepsTheRows();
    void revertRules_data();
    void revertRules();
    void revertErrorClearsWhenTheNextRevertStarts();
    void cronFields_data();
    void cronFields();
    void previewReplies_data();
    void previewReplies();
    void previewWaitsForAPause();
    void saveSendsTheSavedDocumentAndTheTrimmedExpression();
    void schedulesNotReadAreNoScheduleYet_data();
    void schedulesNotReadAreNoScheduleYet();
};

// ---- the History tab ----

void tst_WFPaneModels::historyLoad_data()
{
    QTest::addColumn<QByteArray>("reply");
    // The expected list as modelsVersions writes it, or "!" when the load must fail because the
    // reply is not a readable history.
    QTest::addColumn<QString>("versions");
    // Sorting by version must be stable: from versions 2, 5, 5, 1 the two fives come first, id 20
    // before id 21 as received, then 2, then 1.
    QTest::newRow("highest first, equal numbers in the order received") << QByteArray(
        R"({"history":[{"id":10,"version":2,"workflowJson":{}},{"id":20,"version":5,"workflowJson":{}},)"
        R"({"id":21,"version":5,"workflowJson":{}},{"id":30,"version":1,"workflowJson":{}}]})")
                                                                        << QStringLiteral(
                                                                               "20:5,21:5,10:2,30:1");
    // Read as none, a history of another shape would say the workflow has no versions.
    QTest::newRow("no history member") << QByteArray(R"({"versions":[{"id":1,"version":1}]})") << u"!"_s;
    QTest::newRow("history not an array") << QByteArray(R"({"history":{"id":1,"version":1}})") << u"!"_s;
    QTest::newRow("an array answer") << QByteArray(R"([{"id":1,"version":1}])") << u"!"_s;
    // A list of the wrong items is no history.
    QTest::newRow("wrong items") << QByteArray(R"({"history":[1,"two",null]})") << u"!"_s;
    // A version without its number is version 0; a number as text is that number.
    QTest::newRow("a version without its number")
        << QByteArray(R"({"history":[{"id":1,"workflowJson":{}}]})") << u"1:0"_s;
    // This item has no id either and comes out as 1:1, so the id is taken from the version number
    // when it is missing.
    QTest::newRow("a version as text")
        << QByteArray(R"({"history":[{"version":"1","workflowJson":{}}]})") << u"1:1"_s;
    // A version without its workflow holds a null document.
    QTest::newRow("a version without its workflow")
        << QByteArray(R"({"history":[{"version":1}]})") << u"1:1"_s;
}

void tst_WFPaneModels::historyLoad()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, versions);
    // The slash and the space in the id have to be percent-encoded. Left raw, the slash would
    // split the id into two path segments and address something else.
    HistoryHost host(QStringLiteral("team/wf 1"));
    host.routeHistory(reply);
    const bool unreadable = versions == u"!";
    QCOMPARE(host.load(), !unreadable);
    if (unreadable)
        QCOMPARE(host.history->state(),
            LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
    else
        QCOMPARE(modelsVersions(*host.history), versions);
    const Test::FakeRequest request = host.runner.server.lastRequest();
    QCOMPARE(request.rawPath, QByteArray("/api/workflows/team%2Fwf%201/history")); // one segment
    QCOMPARE(request.queryValue(QStringLiteral("limit")), QStringLiteral("100"));
}

void tst_WFPaneModels::historyLoadFailureKeepsTheRows()
{
    HistoryHost host;
    host.routeHistory(modelsVersion7);
    QVERIFY(host.load());
    // The selection is set by id, not by version number. It must survive the failed reload below
    // together with the rows.
    host.history->setSelection(70);
    host.runner.server.clearRoutes();
    host.runner.server.routePrefix("GET", QStringLiteral("/api/workflows/"),
        FakeResponse::json(R"({"error":"history store offline"})", 503));
    // The 503 turns the state to failed but does not clear what the first load brought, so both
    // the row 70:7 and the selected version are still there.
    QVERIFY(!host.load());
    QVERIFY(host.history->state().isFailed());
    QCOMPARE(modelsVersions(*host.history), QStringLiteral("70:7"));
    QCOMPARE(host.history->selected()->version, 7);
}

void tst_WFPaneModels::revertRules_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("refuse"); // what the editor answers the restore with
    QTest::addColumn<QByteArray>("restored"); // empty: the editor is not handed a document
    QTest::addColumn<bool>("hasError");
    // The version's own document, as modelsVersion7 lists it. It is the fallback for an answer
    // that succeeds without giving a workflow object.
    const QByteArray own = R"({"name":"seven","steps":[{"type":"wait","ms":7}]})";
    QTest::newRow("the answer's workflow") << 200 << QByteArray(R"({"workflow":{"name":"r","steps":[]}})")
                                           << QString() << QByteArray(R"({"name":"r","steps":[]})") << false;
    QTest::newRow("workflow null: the version's own")
        << 200 << QByteArray(R"({"workflow":null})") << QString() << own << false;
    QTest::newRow("no workflow: the version's own")
        << 200 << QByteArray(R"({"ok":true})") << QString() << own << false;
    // An array is not searched for a workflow inside it; the whole answer counts as having none,
    // so the version's own document is used.
    QTest::newRow("not an object: the version's own")
        << 200 << QByteArray(R"([{"workflow":{"steps":[]}}])") << QString() << own << false;
    QTest::newRow("a runner error: nothing restored")
        << 500 << QByteArray(R"({"error":"revert failed"})") << QString() << QByteArray() << true;
    // Refusing differs from a runner error: the document does reach the editor, so it is expected
    // in the restored column, and the error is the editor's reason.
    QTest::newRow("the editor refuses: its reason")
        << 200 << QByteArray(R"({"workflow":{"name":"r"}})")
        << QStringLiteral("The document needs a \"steps\" array.") << QByteArray(R"({"name":"r"})") << true;
}

void tst_WFPaneModels::revertRules()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, refuse);
    QFETCH(QByteArray, restored);
    QFETCH(bool, hasError);
    HistoryHost host;
    host.routeHistory(modelsVersion7);
    host.runner.server.routePrefix(
        "POST", QStringLiteral("/api/workflows/"), FakeResponse::json(reply, status));
    if (!refuse.isEmpty())
        host.refuse = ShownText::ours(refuse);
    QVERIFY(host.load());
    const WFVersion version = host.history->versions().first();
    QCOMPARE(WFHistoryModel::confirmTitle(version), QStringLiteral("Revert to version 7?"));
    // Removes the history load from the record, so the first request below is the revert itself.
    host.runner.server.clearRequests();

    // The coroutine runs up to its first suspension when called, so reverting() is already true
    // before anything is waited for.
    auto revert = host.history->revert(version);
    QVERIFY(host.history->reverting());
    QCoro::waitFor(std::move(revert));
    QVERIFY(!host.history->reverting());

    // On success the list is loaded again after the POST, so the revert is the first request and
    // not the last.
    const Test::FakeRequest request = host.runner.server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/api/workflows/wf1/revert/7"));
    QCOMPARE(json(request.body), json("{}"));
    if (restored.isEmpty()) {
        QVERIFY(host.restored.isEmpty());
        QCOMPARE(host.runner.server.requestCount(), 1); // no reload after a failure
    } else {
        QCOMPARE(host.restored.size(), 1);
        QCOMPARE(host.restored.first().first, json(restored));
        QCOMPARE(host.restored.first().second, 7);
        // Holds for the refused row as well: the runner has reverted by then, so the list is read
        // again whatever the editor answered.
        QCOMPARE(host.runner.server.lastRequest().method, QByteArray("GET")); // the list again
    }
    QCOMPARE(host.history->error().has_value(), hasError);
    if (!refuse.isEmpty())
        QCOMPARE(host.history->error(), refuse);
    // The runner's message is looked for inside the shown text, which may hold more than the
    // message.
    if (status >= 400)
        QVERIFY2(host.history->error()->text().contains(u"revert failed"),
            qPrintable(host.history->error()->text()));
}

void tst_WFPaneModels::revertErrorClearsWhenTheNextRevertStarts()
{
    HistoryHost host;
    host.routeHistory(modelsVersion7);
    host.runner.server.routePrefix(
        "POST", QStringLiteral("/api/workflows/"), FakeResponse::json(R"({"error":"busy"})", 409));
    QVERIFY(host.load());
    const WFVersion version = host.history->versions().first();
    QCoro::waitFor(host.history->revert(version));
    QVERIFY(host.history->error());

    // A held reply keeps the second revert in flight, so the error can be checked before any
    // answer could have cleared it.
    host.runner.server.routePrefix("POST", QStringLiteral("/api/workflows/"), FakeResponse::held());
    auto again = host.history->revert(version);
    QVERIFY(!host.history->error()); // cleared as the revert starts
    // The request has to reach the server first, as release(0, ...) answers the held request at
    // index 0.
    QTRY_COMPARE(host.runner.server.heldCount(), 1);
    host.runner.server.release(0, FakeResponse::json("{}"));
    QCoro::waitFor(std::move(again));
    QVERIFY(!host.history->error());
    // The 409 restored nothing. The "{}" answer names no workflow, so the version's own document
    // is restored, and that is the single entry.
    QCOMPARE(host.restored.size(), 1);
}

// ---- the Schedule tab's expression ----

void tst_WFPaneModels::cronFields_data()
{
    QTest::addColumn<QString>("cron");
    QTest::addColumn<QString>("sent"); // empty: refused here, nothing sent
    QTest::newRow("five fields") << "0 9 * * 1-5"
                                 << "0 9 * * 1-5";
    // Runs of spaces count as one separator when the fields are counted, but the text goes out
    // with its inner spaces untouched. Only the blanks at both ends are removed.
    QTest::newRow("several spaces separate once, sent as typed") << "0  9   * * 1-5"
                                                                 << "0  9   * * 1-5";
    QTest::newRow("blanks around are trimmed") << "  \t0 9 * * 1-5 \t"
                                               << "0 9 * * 1-5";
    QTest::newRow("a no-break space around is trimmed")
        << QStringLiteral("\u00a00 9 * * *\u2003") << "0 9 * * *";
    // The local check refuses too few fields, not this sixth one; judging the expression is left
    // to the runner.
    QTest::newRow("six fields go to the runner") << "0 0 9 * * 1-5"
                                                 << "0 0 9 * * 1-5";
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("blanks only") << " \t " << QString();
    QTest::newRow("four fields") << "0 9 * *" << QString();
    // Fields are split at spaces alone. This text gives "0", "9\t*", "*" and "1-5", which makes
    // four, so it is refused although a tab around the whole text would simply be trimmed.
    QTest::newRow("a tab joins two fields") << "0 9\t* * 1-5" << QString();
}

void tst_WFPaneModels::cronFields()
{
    QFETCH(QString, cron);
    QFETCH(QString, sent);
    ScheduleHost host;
    host.schedule->setCron(cron);
    // Asks for the preview directly instead of letting the typing delay pass, so the clock plays
    // no part here.
    QCoro::waitFor(host.schedule->loadPreview());
    const QList<Test::FakeRequest> previews = host.previews();
    if (sent.isEmpty()) {
        // A refused expression never reaches the runner. The model itself empties the dates, sets
        // the message and turns Save off.
        QVERIFY(previews.isEmpty());
        QVERIFY(host.schedule->preview().isEmpty());
        QCOMPARE(host.schedule->previewError(),
            QStringLiteral("A cron expression has five fields: minute hour day month weekday."));
        QVERIFY(!host.schedule->canSave());
        return;
    }
    QCOMPARE(previews.size(), 1);
    // Five dates are asked for, while the fake runner returns two; the preview shows the number
    // received.
    QCOMPARE(json(previews.first().body), JSONValue::object({ { "cronExpr", sent }, { "count", 5 } }));
    QVERIFY(!host.schedule->previewError());
    // The readable dates only, ISO text and seconds since 1970.
    QCOMPARE(host.schedule->preview().size(), 2);
    QCOMPARE(host.schedule->preview().first(), QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));
    QVERIFY(host.schedule->canSave());
    // A row says when, in local time without seconds, and how far off that is.
    const QDateTime first = host.schedule->preview().first();
    const QString line = host.schedule->previewLine(first);
    QVERIFY2(line.startsWith(QLocale().toString(first.toLocalTime().date(), QLocale::LongFormat)),
        qPrintable(line));
    QVERIFY2(line.endsWith(u" \u00B7 " + Fmt::relative(first, host.clock.now())), qPrintable(line));
    // In UTC this looks for "00:00", which "9:00:00 AM" contains and "9:00 AM" does not, so
    // seconds in the row would be caught.
    QVERIFY2(!line.contains(QLocale().toString(first.toLocalTime().time(), QStringLiteral("mm:ss"))),
        qPrintable(line));
}

void tst_WFPaneModels::previewReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("dates"); // -1: the earlier two stay
    QTest::addColumn<QString>("error");
    // Without the list, or without a date in it, the preview shows "—" and no error: saving stays open.
    QTest::newRow("no nextExecutions") << 200 << QByteArray(R"({"next":[]})") << 0 << QString();
    QTest::newRow("no readable dates")
        << 200 << QByteArray(R"({"nextExecutions":["x",null,{}]})") << 0 << QString();
    QTest::newRow("nextExecutions not a list")
        << 200 << QByteArray(R"({"nextExecutions":"2026-01-05T09:00:00Z"})") << 0 << QString();
    // The runner writes a date as an ISO text or as seconds since 1970.
    QTest::newRow("dates as the runner writes them")
        << 200 << QByteArray(R"({"nextExecutions":["2026-01-05T09:00:00Z",1767690000]})") << 2 << QString();
    // A date that reads as none is skipped.
    QTest::newRow("one date of another kind")
        << 200 << QByteArray(R"({"nextExecutions":["2026-01-05T09:00:00Z",true,"soon"]})") << 1 << QString();
    // Seconds are also read when they come as text: "1767690000" is 2026-01-06T09:00:00Z and
    // counts as one date.
    QTest::newRow("dates as text of seconds")
        << 200 << QByteArray(R"({"nextExecutions":["1767690000"]})") << 1 << QString();
    QTest::newRow("an array answer") << 200 << QByteArray(R"(["2026-01-05T09:00:00Z"])") << 0 << QString();
    // An error answer is a verdict on the expression: the two earlier dates go, the runner's text
    // is shown unchanged, and Save turns off.
    QTest::newRow("the runner's own message, dates cleared")
        << 400 << QByteArray(R"({"error":"Invalid cron expression: field 5"})") << 0
        << QStringLiteral("Invalid cron expression: field 5");
}

void tst_WFPaneModels::previewReplies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    ScheduleHost host;
    // Fills the preview with two dates first, so a row expecting 0 proves that they were cleared
    // and not merely that none were ever there.
    QCoro::waitFor(host.schedule->loadPreview());
    QCOMPARE(host.schedule->preview().size(), 2);
    host.runner.server.route("POST", QStringLiteral("/api/schedule-next"), FakeResponse::json(reply, status));
    QCoro::waitFor(host.schedule->loadPreview());
    QTEST(int(host.schedule->preview().size()), "dates");
    // No error is compared as an empty text, which is what the rows without a message hold.
    QTEST(host.schedule->previewError().value_or(ShownText()).text(), "error");
    QCOMPARE(host.schedule->canSave(), !host.schedule->previewError());

    // A failure without an answer keeps the dates and shows why.
    ScheduleHost down;
    QCoro::waitFor(down.schedule->loadPreview());
    // Closing the connection is not an answer about the expression, unlike the 400 above, so the
    // two dates stay while the error is set.
    down.runner.server.route(
        "POST", QStringLiteral("/api/schedule-next"), FakeResponse::closeWithoutAnswer());
    QCoro::waitFor(down.schedule->loadPreview());
    QCOMPARE(down.schedule->preview().size(), 2);
    QVERIFY(down.schedule->previewError());
}

void tst_WFPaneModels::previewWaitsForAPause()
{
    ScheduleHost host;
    host.schedule->start();
    QTRY_VERIFY(host.schedule->loaded());
    // One millisecond short of the delay nothing may have been sent; the next millisecond triggers
    // the request. Sending is still asynchronous, hence the polling after it.
    host.clock.advance(WFScheduleEditorModel::PreviewDelayMs - 1);
    QCOMPARE(host.previews().size(), 0);
    host.clock.advance(1);
    QTRY_COMPARE(host.previews().size(), 1);
    QCOMPARE(json(host.previews().last().body)["cronExpr"], JSONValue("0 9 * * 1-5"));
    QTRY_COMPARE(host.schedule->preview().size(), 2);

    // Typing: one request after the last key, with the last text.
    host.schedule->setCron(QStringLiteral("0 9 * *"));
    // Each change restarts the delay. After the second 200 ms step, 400 ms have passed since the
    // first text but just 200 since the last one, so nothing is sent. The further 150 ms bring it
    // to 350 and one request leaves, with the final text; the four-field text in between is never
    // judged.
    host.clock.advance(200);
    host.schedule->setCron(QStringLiteral("0 9 * * *"));
    host.clock.advance(200);
    QCOMPARE(host.previews().size(), 1);
    // Until the preview judges the new text, the primary button follows the previous one.
    QVERIFY(host.schedule->canSave());
    host.clock.advance(150);
    QTRY_COMPARE(host.previews().size(), 2);
    QCOMPARE(json(host.previews().last().body)["cronExpr"], JSONValue("0 9 * * *"));

    // The zone alone asks for nothing.
    host.schedule->setTimezone(QStringLiteral("Europe/Paris"));
    host.clock.advance(1000);
    // The manual clock does not move the network, so real time has to pass before a stray request
    // could show up.
    QTest::qWait(50); // no preview is asked meanwhile
    QCOMPARE(host.previews().size(), 2);
}

void tst_WFPaneModels::saveSendsTheSavedDocumentAndTheTrimmedExpression()
{
    ScheduleHost host;
    host.runner.server.routePrefix(
        "PUT", QStringLiteral("/api/workflow-schedules/"), FakeResponse::json("{}"));
    host.schedule->setCron(QStringLiteral(" 0 9 * * 1 "));
    // The model does not check the zone: a name it cannot know must not block saving or be
    // replaced.
    host.schedule->setTimezone(QStringLiteral("Not/AZone"));
    host.schedule->setEnabled(false);
    QCoro::waitFor(host.schedule->save());
    // Other requests may be recorded around the save, so the PUT is picked by method. If none was
    // sent, this stays default-constructed and the path comparison fails.
    Test::FakeRequest put;
    for (const auto &request : host.runner.server.requests()) {
        if (request.method == "PUT")
            put = request;
    }
    // The slash in the id "a/b" is encoded, so the id stays one path segment.
    QCOMPARE(put.rawPath, QByteArray("/api/workflow-schedules/a%2Fb"));
    const JSONValue body = json(put.body);
    QCOMPARE(body["cronExpr"], JSONValue("0 9 * * 1"));
    QCOMPARE(body["timezone"], JSONValue("Not/AZone")); // sent back unchanged
    QCOMPARE(body["enabled"], JSONValue(false));
    QCOMPARE(body["workflowName"], JSONValue("A"));
    // The body carries the saved document given to the host, whose single step is the wait.
    QCOMPARE(body["workflowJson"]["steps"].count(), 1);
    QCOMPARE(host.schedule->message()->text, QStringLiteral("Schedule saved."));

    // A saved document without steps cannot be scheduled.
    ScheduleHost empty(R"({"id":"a/b","steps":[]})");
    QVERIFY(!empty.schedule->savedHasSteps());
    QVERIFY(!empty.schedule->canSave());
}

// Schedules not read say nothing of this workflow's: the editor says why, and isn't "loaded" with
// no schedule; a later good read clears it.
void tst_WFPaneModels::schedulesNotReadAreNoScheduleYet_data()
{
    QTest::addColumn<FakeResponse>("reply");
    QTest::addColumn<QString>("reason");
    QTest::newRow("failed") << FakeResponse::json(R"({"error":"down"})", 500) << u"down"_s;
    QTest::newRow("another shape") << FakeResponse::json(R"({"schedules":{}})")
                                   << u"The runner's reply couldn't be read."_s;
}

void tst_WFPaneModels::schedulesNotReadAreNoScheduleYet()
{
    QFETCH(FakeResponse, reply);
    QFETCH(QString, reason);
    // With false the host skips its own first read, so the failing reply below is the first thing
    // the model learns about schedules.
    ScheduleHost host(R"({"id":"a/b","name":"A","steps":[{"type":"wait","ms":1}]})", false);
    host.runner.server.route("GET", QStringLiteral("/api/workflow-schedules"), reply);
    QCoro::waitFor(host.schedule->load());
    QVERIFY(!host.schedule->loaded());
    QVERIFY(host.schedule->message());
    // The reason is set apart by OutsideText::isolated before it joins the fixed words, so the
    // expected text has to be built the same way.
    QCOMPARE(
        host.schedule->message()->text, u"Couldn't load the schedule: "_s + OutsideText::isolated(reason));
    QVERIFY(host.schedule->message()->isError);
    // Nothing is saved over a schedule that could not be read.
    QVERIFY2(!host.schedule->canSave(), "Save is on over a schedule that could not be read");
    // Counts afresh at each call, adding one for each recorded PUT.
    const auto puts = [&] {
        qsizetype n = 0;
        for (const auto &request : host.runner.server.requests())
            n += request.method == "PUT";
        return n;
    };
    // Calls save() although canSave() is false: the refusal must sit in the model as well, not
    // just in a disabled button.
    QCoro::waitFor(host.schedule->save());
    QCOMPARE(puts(), 0);
    host.runner.server.route(
        "GET", QStringLiteral("/api/workflow-schedules"), FakeResponse::json(R"({"schedules":[]})"));
    QCoro::waitFor(host.schedule->load());
    QVERIFY(host.schedule->loaded());
    QVERIFY(!host.schedule->message());
    QTRY_VERIFY(host.schedule->canSave());

    // A reload that fails after a good one: Save is off again until a read succeeds.
    host.runner.server.route("GET", QStringLiteral("/api/workflow-schedules"), reply);
    // An earlier good read does not carry over. The reply that blocked saving at the start blocks
    // it again here, though a schedule list was read in between.
    QCoro::waitFor(host.schedule->load());
    QVERIFY(!host.schedule->canSave());
}

PELORIN_TEST(tst_WFPaneModels)
#include "tst_WFPaneModels.moc"
