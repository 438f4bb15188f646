/*
 * Tests the list of auto-testing sessions, the page of a single session and the log store they
 * share, against a fake runner whose replies are set by method and path. A test sets replies,
 * makes the fixture ready, and then calls a model directly or pushes events through the stream; it
 * checks the model's state and the exact requests sent. Progress events are merged into what is
 * loaded, and a finished or unlisted session causes a reload from the runner. The models refer to
 * the fixture's app model, so the fixture is declared first and destroyed last.
 */
#include "AppModel/DeepLinks.h"
#include "AppModel/SidebarItem.h"
#include "AutoTesting/AutoTestLogStore.h"
#include "AutoTesting/AutoTestSessionModel.h"
#include "AutoTesting/AutoTestingModel.h"
#include "BrowserFixture.h"
#include "SettleRequests.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// `value()` takes for granted that the text parses, so this is meant for literals written in the
// tests.
JSONValue autoJson(const char *text)
{
    return JSONValue::parse(QByteArray(text)).value();
}

// Pairs each id with its status, as in "7:scanning", so one comparison covers membership, order
// and status.
QStringList autoIds(const QList<AutoTestSession> &sessions)
{
    QStringList ids;
    for (const AutoTestSession &s : sessions)
        ids.append(s.id.wire() + u':' + s.status.wire());
    return ids;
}

// The order here is the runner's, which differs from the sorted one: by date, 7 comes before s1,
// and s3 has no date. The middle session is at index 1, which later checks rely on.
const QByteArray autoSessions = R"({"sessions":[
  {"id":"s1","status":"completed","createdAt":"2026-01-01T00:00:00Z"},
  {"id":"7","status":"scanning","createdAt":"2026-01-02T00:00:00Z","phases":[{"phase":"scanning","status":"running"}]},
  {"id":"s3","status":"failed"}]})";

} // namespace

class tst_AutoTestingModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The two flags are separate: a repository may be given without a scheme, while another
    // address needs one to be startable. That is why "github.com/owner/repo" can start and
    // "app.test" can't.
    void theStartFormKnowsARepositoryFromAnAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("github");
        QTest::addColumn<bool>("canStart");
        QTest::newRow("repository without scheme") << u"github.com/owner/repo"_s << true << true;
        QTest::newRow("deeper path") << u"https://www.github.com/o/r/tree/main"_s << true << true;
        QTest::newRow("spaces around") << u"  github.com/o/r  "_s << true << true;
        // The host is matched with its case. In capitals and without a scheme the text is neither
        // a repository nor a web address, so it can't start.
        QTest::newRow("host in capitals") << u"GITHUB.COM/o/r"_s << false << false;
        // An owner alone isn't a repository, but with the scheme it is still a web address that
        // can be tested. Without the scheme, in the next row, nothing is left to start.
        QTest::newRow("owner only") << u"https://github.com/owner"_s << false << true;
        QTest::newRow("owner only, no scheme") << u"github.com/owner"_s << false << false;
        // The host has to match as a whole. Searching for "github.com/" in the text would accept
        // this row and the next, and a token would then be sent along for an address that isn't a
        // repository.
        QTest::newRow("look-alike host") << u"https://notgithub.com/o/r"_s << false << true;
        QTest::newRow("named in the query") << u"https://evil.test/?u=github.com/a/b"_s << false << true;
        QTest::newRow("bare host") << u"app.test"_s << false << false;
        QTest::newRow("host and port") << u"localhost:3000"_s << false << false;
        QTest::newRow("web address") << u" https://app.test "_s << false << true;
    }
    void theStartFormKnowsARepositoryFromAnAddress()
    {
        QFETCH(QString, url);
        Test::BrowserFixture f;
        AutoTestingModel model(*f.model);
        model.setUrl(url);
        QTEST(model.isGitHub(), "github");
        QTEST(model.canStart(), "canStart");
    }

    void aTokenGoesOnlyWithARepository()
    {
        Test::BrowserFixture f;
        AutoTestingModel model(*f.model);
        model.setUrl(u" https://app.test "_s);
        model.setToken(u"secret"_s);
        // The token is set but left out, because the address isn't a repository. The address
        // itself is sent without the spaces around it.
        QCOMPARE(model.startBody(), autoJson(R"({"url":"https:\/\/app.test"})"));
        model.setUrl(u"github.com/o/r"_s);
        model.setToken(u"  "_s);
        // A token of spaces is sent as typed; only an empty one is left out, as the last check
        // shows.
        QCOMPARE(model.startBody(), autoJson(R"({"url":"github.com/o/r","githubToken":"  "})"));
        model.setToken(QString());
        QCOMPARE(model.startBody(), autoJson(R"({"url":"github.com/o/r"})"));
    }

    void startingReloadsThenOpensTheSession()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/auto-testing/sessions"_s, autoSessions);
        f.reply(u"POST /api/auto-testing/sessions"_s, R"({"sessionId":42})");
        f.makeReady();
        AutoTestingModel model(*f.model);
        model.setUrl(u"https://app.test"_s);
        model.setToken(u"t"_s);
        QCoro::waitFor(model.startSession());
        // The runner returns the id as the number 42, and the route holds it as text, the form in
        // which session ids are used for paths.
        QCOMPARE(model.path().routes(), QVariantList { u"42"_s });
        // The form is emptied after a success, so the token doesn't stay in the model.
        QVERIFY(model.url().isEmpty() && model.token().isEmpty());
        QCOMPARE(model.sessions().size(), 3);
        QVERIFY(!model.starting());
        // The order matters: the list is loaded after the session was created, so it can already
        // contain it.
        QCOMPARE(f.sent(),
            (QStringList { u"POST /api/auto-testing/sessions"_s, u"GET /api/auto-testing/sessions"_s }));

        // A reply that names no session opens nothing and keeps what was typed, saying why.
        model.path().setRoutes({});
        // The replies are a missing id, an empty id and a body that isn't an object. They arrive
        // with a success status, so the model has to look at the content to notice that there is
        // nothing to open.
        for (const QByteArray &unnamed : { "{}"_ba, R"({"sessionId":""})"_ba, "[]"_ba }) {
            f.reply(u"POST /api/auto-testing/sessions"_s, unnamed);
            model.setUrl(u"github.com/o/r"_s);
            model.setToken(u"tok"_s);
            QCoro::waitFor(model.startSession());
            QVERIFY2(model.path().isEmpty(), unnamed.constData());
            QCOMPARE(model.startError(), u"The runner didn't return a session ID."_s);
            QCOMPARE(model.url(), u"github.com/o/r"_s);
            QCOMPARE(model.token(), u"tok"_s);
            QVERIFY(!model.starting());
        }
        // With an error status the runner's own message is shown in place of the general one.
        f.reply(u"POST /api/auto-testing/sessions"_s, R"({"error":"Repository not found"})", 422);
        model.setUrl(u"github.com/o/r"_s);
        model.setToken(u"tok"_s);
        QCoro::waitFor(model.startSession());
        QCOMPARE(model.startError(), u"Repository not found"_s);
        QCOMPARE(model.url(), u"github.com/o/r"_s);
        QCOMPARE(model.token(), u"tok"_s);
        // The address is still there and `starting` is off again, so the user can retry without
        // typing.
        QVERIFY(model.canStart());
    }

    void progressMergesOrReloads()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/auto-testing/sessions"_s, autoSessions);
        f.makeReady();
        AutoTestingModel model(*f.model);
        model.start();
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        // The newest comes first: 7 of January 2, then s1 of January 1. s3 has no date and goes
        // last.
        QCOMPARE(autoIds(model.sortedSessions()),
            (QStringList { u"7:scanning"_s, u"s1:completed"_s, u"s3:failed"_s }));
        QCOMPARE(model.subtitle(), u"3 sessions"_s);
        // Clearing the requests of the first load makes the counts below start from zero.
        f.runner.clearRequests();
        // A numeric id names the session "7"; a running phase only merges.
        f.pushEvent(R"({"type":"auto_test_progress","sessionId":7,"phase":"creating_projects"})");
        // `sessions()` keeps the runner's order, so index 1 is session 7 although it is first in
        // the sorted list.
        QTRY_COMPARE(model.sessions()[1].status, u"creating_projects"_s);
        QCOMPARE(f.sent(), QStringList());
        // Unusable ids and other types are ignored.
        f.pushEvent(R"({"type":"auto_test_progress","sessionId":null,"phase":"failed"})");
        // This event names a listed session and the phase "failed", so its type alone keeps it
        // from changing the session.
        f.pushEvent(R"({"type":"auto_test_log","sessionId":"7","phase":"failed"})");
        // A session not listed reloads; a finished one merges, then reloads.
        f.pushEvent(R"({"type":"auto_test_progress","sessionId":"new","phase":"analyzing"})");
        // The counts are running totals since the clearing: 1 for the unlisted session, then 2 and
        // 3 for the two finished ones.
        QTRY_COMPARE(f.count(u"GET /api/auto-testing/sessions"_s), 1);
        f.pushEvent(R"({"type":"auto_test_progress","sessionId":"7","phase":"completed"})");
        QTRY_COMPARE(f.count(u"GET /api/auto-testing/sessions"_s), 2);
        f.pushEvent(R"({"type":"auto_test_progress","sessionId":"s1","phase":"completed"})");
        QTRY_COMPARE(f.count(u"GET /api/auto-testing/sessions"_s), 3); // already finished: again
        // A failed load keeps the list.
        f.reply(u"GET /api/auto-testing/sessions"_s, R"({"error":"Down"})", 500);
        // The reply now fails, but the three sessions loaded before remain usable next to the
        // error.
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), Test::failedShowing(u"Down"_s));
        QCOMPARE(model.sessions().size(), 3);
    }

    void rowActions()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/auto-testing/sessions"_s, autoSessions);
        f.reply(u"DELETE /api/auto-testing/sessions/s1"_s, "");
        f.reply(u"DELETE /api/auto-testing/sessions/s3"_s, R"({"error":"Locked"})", 423);
        f.reply(u"POST /api/auto-testing/sessions/7/stop"_s, R"({"error":"Too late"})", 409);
        f.makeReady();
        AutoTestingModel model(*f.model);
        QCoro::waitFor(model.reload());
        // Turns a menu into texts, with "-" for a divider and "(off)" after a disabled entry, so
        // that one comparison covers order, presence and state.
        const auto labels = [](const AutoTestSession &s) {
            QStringList out;
            for (const auto &item : AutoTestingModel::menu(s))
                out.append(item.kind == AutoTestingModel::MenuItem::Kind::Divider
                        ? u"-"_s
                        : item.label + (item.enabled ? u""_s : u" (off)"_s));
            return out;
        };
        // A running session can be stopped but not deleted: the entry is shown disabled. A
        // finished one, below, has no Stop and can be deleted.
        QCOMPARE(labels(*model.target({ u"7"_s })),
            (QStringList { u"Open"_s, u"Stop"_s, u"Copy Session ID"_s, u"-"_s, u"Delete… (off)"_s }));
        QCOMPARE(labels(*model.target({ u"s1"_s })),
            (QStringList { u"Open"_s, u"Copy Session ID"_s, u"-"_s, u"Delete…"_s }));
        // With several rows selected, the action goes to the one that comes first in the runner's
        // list, whatever the order of the selection.
        QCOMPARE(model.target({ u"s3"_s, u"s1"_s })->id.wire(), u"s1"_s); // the runner's order
        QCoro::waitFor(model.stop(*model.target({ u"7"_s })));
        QCOMPARE(model.actionError().value()->title, u"Couldn't stop the session"_s);
        // The refused deletion leaves s3 in the list, which the comparison after the next deletion
        // confirms.
        QCoro::waitFor(model.remove(*model.target({ u"s3"_s })));
        QCOMPARE(model.actionError().value()->title, u"Couldn't delete the session"_s);
        QCoro::waitFor(model.remove(*model.target({ u"s1"_s })));
        QCOMPARE(autoIds(model.sessions()), (QStringList { u"7:scanning"_s, u"s3:failed"_s }));
        // The one request is the load at the start. A successful deletion takes the row out of the
        // local list without asking the runner again.
        QCOMPARE(f.count(u"GET /api/auto-testing/sessions"_s), 1);
    }

    void aPendingSessionOpensAndTheStoreListensOnce()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/auto-testing/sessions"_s, R"({"sessions":[]})");
        f.makeReady();
        // The id is set before the page exists, so `start()` has to pick it up; no later change
        // announces it.
        f.model->deepLinks().setId(DeepLinks::Target::AutoTestSession, u"s9"_s);
        AutoTestingModel page(*f.model);
        page.start();
        QCOMPARE(page.path().routes(), QVariantList { u"s9"_s });
        // Opening uses up the pending id. If it stayed, the page would open the same session again
        // at its next start.
        QVERIFY(!f.model->deepLinks().id(DeepLinks::Target::AutoTestSession));
        AutoTestSessionModel session(*f.model, u"s9"_s);
        session.start(); // starts the store again: still one listener
        AutoTestLogStore &store = AutoTestLogStore::of(*f.model);
        // The store belongs to the app model and not to a page, so both pages reach the same
        // object and its lines outlast either of them.
        QVERIFY(&store == &session.logs());
        f.pushEvent(R"({"type":"auto_test_log","sessionId":7,"message":"one"})");
        f.pushEvent(R"({"type":"auto_test_progress","sessionId":7,"message":"not a line"})");
        f.pushEvent(R"({"type":"auto_test_log","sessionId":7,"message":"two"})");
        QTRY_COMPARE(store.count(u"7"_s), 2);
        QCOMPARE(store.lines(u"7"_s)[1].message.wire(), u"two"_s);
    }

    void theSessionPageShowsItsSession()
    {
        Test::BrowserFixture f;
        // The slash of the id is sent as %2F. Left as it is, it would split the id into two path
        // segments and address something else.
        const QString key = u"GET /api/auto-testing/sessions/a%2Fb"_s;
        f.reply(key, R"({"error":"Unknown session"})", 404);
        f.makeReady();
        AutoTestSessionModel model(*f.model, u"a/b"_s);
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), Test::failedShowing(u"Unknown session"_s));
        // Without a session there is no address to use as the title, so a general word stands in
        // and the subtitle stays empty.
        QCOMPARE(model.title(), u"Session"_s);
        QCOMPARE(model.subtitle(), QString());
        // Progress before any load changes nothing.
        QCoro::waitFor(model.handle(RunnerEvent::fromPayload(
            autoJson(R"({"type":"auto_test_progress","event":{}, "sessionId":"a/b","phase":"completed"})"),
            {})));
        QVERIFY(!model.session());

        f.reply(key, R"({"session":{"id":"a/b","inputUrl":"https:\/\/app.test","status":"running_tests",
            "createdAt":"2026-01-01T00:00:00Z","criticalFindings":3,"totalFindings":9,
            "detectedUrl":"https:\/\/app.test:8443\/home",
            "phases":[{"phase":"analyzing","status":"done","startedAt":"2026-01-01T00:00:00Z","completedAt":"2026-01-01T00:00:05Z"},
                      {"phase":"analyzing","status":"error"},
                      {"phase":"completed","status":"done"}]}})");
        QCoro::waitFor(model.reload());
        QCOMPARE(model.title(), u"https://app.test"_s);
        QVERIFY(model.isRunning());
        // A fixed time, one minute after the creation, makes the durations independent of when the
        // test runs.
        const QDateTime now(QDate(2026, 1, 1), QTime(0, 1, 0), Qt::UTC);
        const auto tiles = model.tiles(now);
        QCOMPARE(tiles[0].value, u"Run tests"_s);
        QCOMPARE(tiles[0].detail, u"In progress"_s);
        QCOMPARE(tiles[1].value, u"0"_s);
        QCOMPARE(tiles[2].detail, u"3 critical"_s);
        // The tile shows the host alone, while its detail keeps the full address with port and
        // path.
        QCOMPARE(tiles[3].value, u"app.test"_s);
        QCOMPARE(tiles[3].detail, u"https://app.test:8443/home"_s);
        QStringList rows;
        for (const auto &row : model.phaseRows(now))
            rows.append(
                row.key + u'=' + row.status.wire() + u'/' + (row.duration ? row.duration->text() : u"-"_s));
        // The rows follow a fixed list of phases and not the reply. The first "analyzing" record
        // counts, 00:00:00 to 00:00:05 giving 5.0s, and the later one with an error is ignored.
        // Phases without a record are pending, "running_tests" is running because the session's
        // status says so, and "completed" gets no row.
        QCOMPARE(rows,
            (QStringList { u"analyzing=done/5.0s"_s, u"detecting=pending/-"_s, u"scanning=pending/-"_s,
                u"creating_projects=pending/-"_s, u"running_tests=running/-"_s }));
        QCOMPARE(model.noProjectsText(), u"Projects appear here once they're set up."_s);

        // A finished event merges, then reloads; so does every later one.
        f.runner.clearRequests();
        f.reply(key,
            R"({"session":{"id":"a/b","status":"completed","createdAt":"2026-01-01T00:00:00Z","completedAt":"2026-01-01T00:02:05Z"}})");
        // The event is handed over directly, so waiting for the call also waits for the reload it
        // causes.
        QCoro::waitFor(model.handle(RunnerEvent::fromPayload(
            autoJson(R"({"type":"auto_test_progress","sessionId":"a/b","phase":"completed"})"), {})));
        QCOMPARE(f.count(key), 1);
        QCOMPARE(model.tiles(now)[0].value, u"Completed"_s);
        // The duration of a finished session ends at its completion: 00:00:00 to 00:02:05 gives 2m
        // 5s, although `now` is earlier than that.
        QCOMPARE(model.tiles(now)[0].detail, u"2m 5s"_s);
        QCOMPARE(model.tiles(now)[3].value, u"—"_s);
        QCOMPARE(model.noActivityText(),
            u"Activity is shown live while a session runs and isn't stored by the runner."_s);
        // A reply without "session" can't be read: the session shown stays.
        f.reply(key, "{}");
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), Test::failedShowing(u"The runner's reply couldn't be read."_s));
        QCOMPARE(model.session()->status, u"completed"_s);
        // Nor can one of another session, or of an id that is none.
        for (const QByteArray &body : { R"({"session":{"id":"c","status":"running_tests"}})"_ba,
                 R"({"session":{"id":true,"status":"running_tests"}})"_ba,
                 R"({"session":{"inputUrl":"https:\/\/app.test"}})"_ba }) {
            // Accepting such a reply would show another session's data under this page's id. The
            // second body has `true` as its id and the third has none, so neither can be matched
            // to a/b.
            f.reply(key, body);
            QCoro::waitFor(model.reload());
            QCOMPARE(model.loadState(), Test::failedShowing(u"The runner's reply couldn't be read."_s));
            QCOMPARE(model.session()->id.wire(), u"a/b"_s);
            QCOMPARE(model.session()->status, u"completed"_s);
        }
        // The session asked for reads as the runner writes it: without its status it is analyzing,
        // and a status of 5 is "5".
        f.reply(key, R"({"session":{"id":"a/b","inputUrl":"https:\/\/app.test"}})");
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), LoadState::loaded());
        QCOMPARE(model.session()->status, u"analyzing"_s);
        f.reply(key, R"({"session":{"id":"a/b","status":5}})");
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), LoadState::loaded());
        QCOMPARE(model.session()->status, u"5"_s);
    }

    // A list of the wrong items is no sessions; a session without an id shows, but nothing is sent
    // for it.
    void aListOfTheWrongItemsIsNoSessionsAndARowWithoutIdSendsNothing()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/auto-testing/sessions"_s, R"({"sessions":[1,"two",null]})");
        f.makeReady();
        AutoTestingModel model(*f.model);
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), Test::failedShowing(u"The runner's reply couldn't be read."_s));
        QVERIFY(model.sessions().isEmpty());
        QCOMPARE(model.subtitle(), QString()); // no count of a list never read
        f.reply(u"GET /api/auto-testing/sessions"_s, R"({"sessions":[{"status":"scanning"}]})");
        QCoro::waitFor(model.reload());
        QCOMPARE(model.sessions().size(), 1);
        const AutoTestSession session = model.sessions().first();
        // The runner gave no id, so the model makes one to tell the row apart in the list. Its key
        // works for selecting but means nothing to the runner.
        QVERIFY(session.id.isMade());
        QVERIFY(model.target({ session.id.key() }));
        // The loads above are cleared, so an empty list of requests at the end proves that neither
        // action sent one.
        f.runner.clearRequests();
        QCoro::waitFor(model.stop(session));
        QCOMPARE(model.actionError().value()->message, u"This item has no ID, so the request wasn't sent."_s);
        QCoro::waitFor(model.remove(session));
        // Waiting until requests have settled gives a wrongly sent one time to arrive before the
        // check for none.
        QVERIFY(Test::settleRequests({ &f.runner }));
        QCOMPARE(f.sent(), QStringList());
    }

    void aSessionWithoutAnIdIsAnErrorNotTheList()
    {
        Test::BrowserFixture f;
        // The list is given a valid reply on purpose: if an empty id led to the list's address,
        // the page would get an answer and the mistake would show.
        f.reply(u"GET /api/auto-testing/sessions"_s, R"({"sessions":[{"id":"s1","status":"completed"}]})");
        f.makeReady();
        AutoTestSessionModel model(*f.model, QString());
        QCoro::waitFor(model.reload());
        // The model reports a failure of its own here, since no request is made that could fail.
        QCOMPARE(model.loadState().kind, LoadState::Kind::Failed);
        QVERIFY(!model.session());
        QCOMPARE(f.sent(), QStringList());
    }

    void openSelectsTheProjectsPage_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<int>("page");
        QTest::newRow("app") << u"app-testing"_s << int(SidebarItem::AppTesting);
        QTest::newRow("beta") << u"beta-testing"_s << int(SidebarItem::BetaTesting);
        QTest::newRow("browser") << u"browser-testing"_s << int(SidebarItem::BrowserTesting);
        // An unknown system opens the browser testing page, so a project of a kind added later
        // still leads somewhere.
        QTest::newRow("other") << u"load-testing"_s << int(SidebarItem::BrowserTesting);
    }
    void openSelectsTheProjectsPage()
    {
        QFETCH(QString, system);
        Test::BrowserFixture f;
        AutoTestSessionModel model(*f.model, u"s"_s);
        AutoTestCreatedProject project;
        project.system = Outside(system);
        // The project is opened without loading the session: its `system` alone determines the
        // page, so no reply needs to be set.
        model.open(project);
        QTEST(int(f.model->selection().value()), "page");
    }
};

// The registration names the class, and the include after it brings in the meta-object code that
// Q_OBJECT needs for a class declared in a .cpp.
PELORIN_TEST(tst_AutoTestingModel)
#include "tst_AutoTestingModel.moc"
