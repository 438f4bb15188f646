/*
 * Drives the log list's model against the fake runner: loading and paging, filters, live
 * following, pushed events, deletes, clears and exports. Most tests set the fixture's answers,
 * make the app ready, bring the model to a loaded page with startLoaded(), then act and compare
 * rows, totals and the requests sent. Time for the search wait and the polling passes by
 * f.clock.advance(), and held requests let a test choose the order in which replies arrive. Calls
 * are awaited with QCoro::waitFor() or detached while their reply is held; work started by a
 * setter is awaited with QTRY checks.
 */
#include "Logs/RunnerLogsModel.h"
#include "LogsFixture.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;
using Item = RunnerLogsModel::MenuItem;
using LogsQuery = QMap<QString, QString>;

namespace {

// Uses key(), which is filled even for an entry the runner gave no id.
QStringList logIds(const RunnerLogsModel &model)
{
    QStringList ids;
    for (const AgentLogEntry &entry : model.logs())
        ids.append(entry.id.key());
    return ids;
}

// A map, so that comparisons ignore the order of the parameters; a name that came twice keeps its
// last value.
QMap<QString, QString> queryOf(const FakeRequest &request)
{
    QMap<QString, QString> items;
    for (const auto &[name, value] : request.query)
        items.insert(name, value);
    return items;
}

// `log` goes in as raw JSON, so a test can also push a member of the wrong shape.
QByteArray logEvent(const QByteArray &log)
{
    return "{\"type\":\"agent_log\",\"log\":" + log + "}";
}

// A started page model over `f` whose first page has loaded.
void startLoaded(LogsFixture &f, RunnerLogsModel &model)
{
    // start() returns before its loads end, so the waits follow. `f` must be ready and must list
    // at least one source, or the last wait runs out. Afterwards one page request and one sources
    // request are on record, the base that later counts build on.
    model.start();
    QTRY_COMPARE(model.loadState(), LoadState::loaded());
    QTRY_COMPARE(f.sent("GET", "/api/agent-logs/sources").size(), 1);
    QTRY_VERIFY(!model.sources().isEmpty());
}

} // namespace

// Tests that need a model build the fixture first and the model over it second. Locals are
// destroyed in reverse order, so the model goes before the application model it was given.
class tst_RunnerLogsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The subtitle groups digits by the default locale, so "1,234" needs a fixed one whatever the
    // machine uses.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Sources that couldn't be read are said whichever of the two reads ends first (the entries
    // loading after them doesn't end it), keep those listed, and go with the next good read.
    void sourcesThatCouldntBeReadAreSaid_data()
    {
        // The rows cover a refused request, a body that isn't JSON, and JSON in which the list is
        // missing or is something else. Null counts as unreadable, not as an empty list.
        QTest::addColumn<FakeResponse>("reply");
        QTest::newRow("server error") << FakeResponse::json(R"({"error":"boom"})", 500);
        QTest::newRow("not JSON") << FakeResponse::text("<html>");
        QTest::newRow("a bare string") << FakeResponse::json(R"("walk")");
        QTest::newRow("no list") << FakeResponse::json("{}");
        QTest::newRow("a list of an object") << FakeResponse::json(R"({"sources":{"a":"agent"}})");
        QTest::newRow("a null list") << FakeResponse::json(R"({"sources":null})");
    }

    // Sources are texts: numbers and booleans as their text, other elements skipped.
    void sourcesReadAsTheirText()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &) { return LogsFixture::reply(LogsFixture::entries(3), 3); };
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        // The new route takes the place of the fixture's. reload() then reads the entries and the
        // sources, so awaiting it is enough before the checks.
        f.runner.route("GET", QStringLiteral("/api/agent-logs/sources"),
            FakeResponse::json(R"({"sources":["two",1,true,null,{}]})"));
        QCoro::waitFor(model.reload());
        QVERIFY(!model.sourcesError());
        // Sorted after reading: "two" was sent first and ends last.
        QCOMPARE(
            model.sources(), (QList<Outside> { Outside(u"1"_s), Outside(u"true"_s), Outside(u"two"_s) }));
    }

    void sourcesThatCouldntBeReadAreSaid()
    {
        QFETCH(FakeResponse, reply);
        LogsFixture f;
        f.page = [](const FakeRequest &) { return LogsFixture::reply(LogsFixture::entries(3), 3); };
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        f.runner.route("GET", QStringLiteral("/api/agent-logs/sources"), reply);
        QCoro::waitFor(model.reload());
        QVERIFY(model.sourcesError());
        QVERIFY2(model.sourcesError()->text().startsWith(u"Couldn't load the log sources: "_s),
            qPrintable(*model.sourcesError()));
        // Kept from the first read. Capitals sort before small letters: the runner sent agent,
        // Cmd, beta.
        QCOMPARE(
            model.sources(), (QList<Outside> { Outside(u"Cmd"_s), Outside(u"agent"_s), Outside(u"beta"_s) }));
        // A failed read of the sources doesn't turn the page itself into a failed one.
        QCOMPARE(model.loadState(), LoadState::loaded());
        // The sources failing before the entries load: still said.
        QCoro::waitFor(model.loadSources());
        QCoro::waitFor(model.load());
        QVERIFY(model.sourcesError());
        f.runner.route(
            "GET", QStringLiteral("/api/agent-logs/sources"), FakeResponse::json(R"({"sources":["agent"]})"));
        QCoro::waitFor(model.reload());
        QVERIFY(!model.sourcesError());
        QCOMPARE(model.sources(), QList<Outside> { Outside(u"agent"_s) });
    }

    // An entry's number id is its text and the total may come as text: the page loads, and a delete
    // names the runner's id.
    void aNumberIdLoadsThePage()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &) {
            return QByteArray(
                R"({"logs":[{"id":"e1","message":"one"},{"id":42,"message":"two"}],"total":"2"})");
        };
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        QCOMPARE(logIds(model), (QStringList { u"e1"_s, u"42"_s }));
        QCOMPARE(model.total(), 2);
        // The entry is taken from the loaded list, so the path is built from the id as it was
        // read: the number 42 gives a path ending in "/42".
        QCoro::waitFor(model.deleteEntries({ model.logs().at(1) }));
        QCOMPARE(f.sent("DELETE", "/api/agent-logs/42").size(), 1);
    }

    void aNewPageLoadsTheFirstPageAndTheSources()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &) { return LogsFixture::reply(LogsFixture::entries(500), 1234); };
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        QCOMPARE(f.pages().size(), 1);
        // Unset filters are left out of the query rather than sent empty.
        QCOMPARE(queryOf(f.pages().first()),
            (QMap<QString, QString> { { u"limit"_s, u"500"_s }, { u"offset"_s, u"0"_s } }));
        QCOMPARE(model.logs().size(), size_t(500));
        QCOMPARE(model.subtitle(), u"500 of 1,234 entries"_s);
        QCOMPARE(
            model.sources(), (QList<Outside> { Outside(u"Cmd"_s), Outside(u"agent"_s), Outside(u"beta"_s) }));
        // Filled while there is more to load, here 500 of 1,234. Further down, with 12 of 12
        // loaded, it is absent.
        QCOMPARE(model.lastLoadedId(), u"e500"_s);

        // Without "total" the count is what came: nothing older is asked for.
        f.page
            = [](const FakeRequest &) { return LogsFixture::reply(LogsFixture::entries(12), std::nullopt); };
        QCoro::waitFor(model.load());
        QCOMPARE(model.total(), 12);
        QCOMPARE(model.subtitle(), u"12 entries"_s);
        QCOMPARE(model.lastLoadedId(), std::nullopt);
        QCoro::waitFor(model.loadMore());
        // One page from the start and one from load(); loadMore() added none.
        QCOMPARE(f.pages().size(), 2);

        // A next page of another shape is no end of the log: the rows stay and the page says so.
        f.page = [](const FakeRequest &request) -> QByteArray {
            // Only the older page is malformed: load() asks from offset 0 and gets a good one,
            // loadMore() asks from 500 and gets an object in place of the list.
            if (request.queryValue(u"offset"_s) != u"0"_s)
                return R"({"logs":{"0":{}},"total":600})";
            return LogsFixture::reply(LogsFixture::entries(500), 600);
        };
        QCoro::waitFor(model.load());
        QCOMPARE(model.logs().size(), size_t(500));
        QCoro::waitFor(model.loadMore());
        QCOMPARE(model.logs().size(), size_t(500));
        QCOMPARE(model.loadState(), LoadState::failed(RunnerError::unreadable().errorDescription()));
        // A good load takes the failure back.
        QCoro::waitFor(model.load());
        QCOMPARE(model.loadState(), LoadState::loaded());

        // A first page of the wrong items shows none of them: the rows stay and the page says so.
        f.page = [](const FakeRequest &) -> QByteArray { return R"({"logs":[1,"two",null],"total":3})"; };
        QCoro::waitFor(model.load());
        QCOMPARE(model.logs().size(), size_t(500));
        // The 3 in the unreadable reply isn't taken over; the total stays at the 600 of the last
        // good page.
        QCOMPARE(model.total(), 600);
        QCOMPARE(model.loadState(), LoadState::failed(RunnerError::unreadable().errorDescription()));
    }

    void theQueryCarriesTheFilters_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("key");
        QTest::addColumn<LogsQuery>("extra");
        // The expected `from` values count back from here, so they hold as long as the fixture's
        // clock stands at this moment. A range of 24 hours gives this value minus 86,400,000
        // milliseconds.
        const qint64 now = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        // The key joins level, source, search and range with bars, so no filter at all gives
        // "|||0".
        QTest::newRow("none") << QString() << QString() << QString() << 0 << u"|||0"_s
                              << QMap<QString, QString>();
        QTest::newRow("level and source, a day")
            << u"error"_s << u"agent"_s << QString() << 24 << u"error|agent||24"_s
            << QMap<QString, QString> { { u"level"_s, u"error"_s }, { u"source"_s, u"agent"_s },
                   { u"from"_s, QString::number(now - 24 * 3'600'000LL) } };
        // The blanks around the search text are part of it, in the key and in the query alike.
        QTest::newRow("search untrimmed, last hour")
            << QString() << QString() << u" a b "_s << 1 << u"|| a b |1"_s
            << QMap<QString, QString> { { u"search"_s, u" a b "_s },
                   { u"from"_s, QString::number(now - 3'600'000) } };
        QTest::newRow("seven days") << QString() << QString() << QString() << 168 << u"|||168"_s
                                    << QMap<QString, QString> { { u"from"_s,
                                           QString::number(now - 168 * 3'600'000LL) } };
    }
    void theQueryCarriesTheFilters()
    {
        QFETCH(QString, level);
        QFETCH(QString, source);
        QFETCH(QString, search);
        QFETCH(int, range);
        QFETCH(QString, key);
        QFETCH(LogsQuery, extra);
        LogsFixture f;
        // Neither made ready nor started: the key and the query are worked out from the filters
        // and the clock, without a request.
        RunnerLogsModel model(*f.model);
        model.setLevel(level);
        model.setSource(Outside(source));
        model.setSearch(search);
        model.setRange(range);
        QCOMPARE(model.filterKey(), key);
        QCOMPARE(
            model.isFiltered(), range != 0 || !level.isEmpty() || !source.isEmpty() || !search.isEmpty());
        QMap<QString, QString> expected = extra;
        expected.insert(u"limit"_s, u"100"_s);
        expected.insert(u"offset"_s, u"7"_s);
        // The offset comes first, then the limit: query(7, 100) must give offset 7 and limit 100.
        QCOMPARE(model.query(7, 100), expected);
    }

    void typingReloadsOnceAfterTheSearchRests()
    {
        LogsFixture f;
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        // Five keys 200 ms apart take a full second, but each one restarts the 300 ms wait, so no
        // request has gone out when the loop ends.
        for (const QString &typed : { u"f"_s, u"fa"_s, u"fai"_s, u"fail"_s, u"faile"_s }) {
            model.setSearch(typed);
            f.clock.advance(200);
        }
        QCOMPARE(f.pages().size(), 1);
        // The 200 ms after the last key plus these 100 make the 300 that end the wait. The one
        // request carries the last text typed.
        f.clock.advance(100);
        QTRY_COMPARE(f.pages().size(), 2);
        QCOMPARE(f.pages().last().queryValue(u"search"_s), u"faile"_s);
        QTRY_COMPARE(model.loadState(), LoadState::loaded());

        // With a search set every change waits; with none a level change reloads at once.
        model.setSearch(QString());
        // The clock isn't advanced here: emptying the search reloads at once.
        QTRY_COMPARE(f.pages().size(), 3);
        model.setLevel(u"warn"_s);
        QTRY_COMPARE(f.pages().size(), 4);
        QCOMPARE(f.pages().last().queryValue(u"level"_s), u"warn"_s);
        QVERIFY(f.pages().last().queryValue(u"search"_s).isNull());
    }

    void overlappingLoadsLetTheNewestApply()
    {
        LogsFixture f;
        f.makeReady();
        RunnerLogsModel model(*f.model);
        f.hold = true;
        model.start();
        QTRY_COMPARE(f.runner.heldCount(), 1); // the filter task's load
        // Detached, since its reply is held and awaiting it here would block the test before it
        // could release anything.
        detach(model.reload());
        QTRY_COMPARE(f.runner.heldCount(), 2);
        // The index counts requests in the order they were held, and released ones keep their
        // place: 0 is the first load, 1 the reload, and the next one held below is 2. Releasing 1
        // before 0 makes the older reply arrive last.
        f.runner.release(1, FakeResponse::json(LogsFixture::reply(LogsFixture::entries(2, u"new"_s), 2)));
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        f.runner.release(0, FakeResponse::json(LogsFixture::reply(LogsFixture::entries(3, u"old"_s), 3)));
        // A dropped reply gives no sign to wait for, so the event loop runs for a while before the
        // list is compared.
        QTest::qWait(50); // the stale reply changes nothing meanwhile
        QCOMPARE(logIds(model), (QStringList { u"new1"_s, u"new2"_s }));

        // A filter change cancels the filter task's load; the next one applies.
        f.hold = true;
        model.setLevel(u"error"_s);
        QTRY_COMPARE(f.runner.heldCount(), 3);
        // The load for "error" stays held as request 2, while the one for "warn" is answered at
        // once.
        f.hold = false;
        f.page = [](const FakeRequest &) { return LogsFixture::reply(LogsFixture::entries(1, u"err"_s), 1); };
        model.setLevel(u"warn"_s);
        QTRY_COMPARE(logIds(model), QStringList { u"err1"_s });
        QCOMPARE(model.loadState(), LoadState::loaded());
        f.runner.release(2, FakeResponse::json(LogsFixture::reply(LogsFixture::entries(1, u"late"_s), 1)));
        QTest::qWait(50); // the stale reply changes nothing meanwhile
        QCOMPARE(logIds(model), QStringList { u"err1"_s });
    }

    void aFailedLoadKeepsTheListAndSelection()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &) { return LogsFixture::reply(LogsFixture::entries(3), 3); };
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        model.setSelection({ u"e1"_s, u"e3"_s });
        f.page = [](const FakeRequest &) { return LogsFixture::reply(LogsFixture::entries(2), 2); };
        QCoro::waitFor(model.load());
        // A good load trims the selection to the rows that are still listed; the failed one
        // further on leaves it alone.
        QCOMPARE(model.selection(), QSet<QString> { u"e1"_s }); // e3 is no longer loaded
        f.pageStatus = 500;
        QCoro::waitFor(model.load());
        QCOMPARE(model.loadState(), LoadState::failed(Outside(u"Logs broke"_s).wrapped()));
        QCOMPARE(model.logs().size(), size_t(2));
        QCOMPARE(model.selection(), QSet<QString> { u"e1"_s });
        // No head refresh after a failed load.
        const qsizetype before = f.pages().size();
        QCoro::waitFor(model.refreshHead());
        QCOMPARE(f.pages().size(), before);
    }

    void olderPagesAppendWhatIsNotLoadedOnce()
    {
        LogsFixture f;
        // The first page holds e1 to e500, and the total grows from 700 to 702 by the next one.
        // The quotes are part of the text that replace() looks for, so o1 is renamed but o10 and
        // o100 are not.
        f.page = [](const FakeRequest &request) {
            if (request.queryValue(u"offset"_s) == u"0")
                return LogsFixture::reply(LogsFixture::entries(500), 700);
            // Two entries repeat the end of the first page: the log grew meanwhile.
            return LogsFixture::reply(LogsFixture::entries(202, u"o"_s, 0)
                                          .replace("\"o1\"", "\"e499\"")
                                          .replace("\"o2\"", "\"e500\""),
                702);
        };
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        f.hold = true;
        detach(model.loadMore());
        // The second call finds an older page already on its way and sends nothing, so one request
        // is held.
        detach(model.loadMore());
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QVERIFY(model.loadingMore());
        const FakeRequest older = f.runner.heldRequest(0);
        QCOMPARE(older.queryValue(u"offset"_s), u"500"_s);
        QCOMPARE(older.queryValue(u"limit"_s), u"500"_s);
        f.hold = false;
        // Turning `hold` off doesn't answer a request that is already waiting, so the page
        // function is called by hand with that very request.
        f.runner.release(0, FakeResponse::json(f.page(older)));
        QTRY_VERIFY(!model.loadingMore());
        // 500 loaded plus 202 received, less the 2 repeats, make 700; the total is the newer 702.
        QCOMPARE(model.logs().size(), size_t(700));
        QCOMPARE(model.total(), 702);
        // Index 498 is the 499th row: the repeated entries keep their old place and o3 follows
        // straight on.
        QCOMPARE(logIds(model).mid(498, 3), (QStringList { u"e499"_s, u"e500"_s, u"o3"_s }));

        // An older page asked under other filters is dropped.
        f.hold = true;
        // With 700 of 702 loaded there is still something to ask for.
        detach(model.loadMore());
        QTRY_COMPARE(f.runner.heldCount(), 2);
        // The new filter starts a load of its own, held as request 2. Request 1 is then answered
        // too late: neither its entries nor its total of 900 may be taken over, though
        // loadingMore() must still end.
        model.setRange(24);
        QTRY_COMPARE(f.runner.heldCount(), 3);
        f.runner.release(1, FakeResponse::json(LogsFixture::reply(LogsFixture::entries(2, u"late"_s), 900)));
        QTRY_VERIFY(!model.loadingMore());
        QCOMPARE(model.total(), 702);
        QVERIFY(!logIds(model).contains(u"late1"_s));
    }

    void theHeadRefreshMergesOrReloads()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &) { return LogsFixture::reply(LogsFixture::entries(3), 10); };
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        // Keeps polls out of the request counts below; refreshHead() works all the same when
        // called directly.
        model.setLive(false);

        // Two new entries from a new source, one already loaded: both go in front, the sources are
        // read again once.
        f.page = [](const FakeRequest &) {
            // mid(1).chopped(1) strips the brackets off each array so that the two can be joined
            // into one. The -2 dates the new entries 12:02 and 12:01, which puts them before e1 at
            // 12:00 with the newest first.
            return LogsFixture::reply("[" + LogsFixture::entries(2, u"n"_s, -2, u"zeta"_s).mid(1).chopped(1)
                    + "," + LogsFixture::entries(1).mid(1).chopped(1) + "]",
                12);
        };
        QCoro::waitFor(model.refreshHead());
        // A head refresh asks for 100 entries and a full load for 500, which is how this test
        // tells the two apart.
        QCOMPARE(f.pages().last().queryValue(u"limit"_s), u"100"_s);
        // e1 is both in the reply and in the list, but is listed once.
        QCOMPARE(logIds(model), (QStringList { u"n1"_s, u"n2"_s, u"e1"_s, u"e2"_s, u"e3"_s }));
        QCOMPARE(model.total(), 12);
        QTRY_COMPARE(f.sent("GET", "/api/agent-logs/sources").size(), 2);

        // Nothing new and a smaller total: the log shrank under the page, so it reloads.
        f.page = [](const FakeRequest &request) {
            // Answers by limit: the head refresh gets e1 alone, the full load e1 and e2. The total
            // of 11 is below the 12 taken over before.
            return LogsFixture::reply(
                LogsFixture::entries(request.queryValue(u"limit"_s) == u"100" ? 1 : 2), 11);
        };
        const qsizetype before = f.pages().size();
        QCoro::waitFor(model.refreshHead());
        // The head request and the reload it leads to.
        QTRY_COMPARE(f.pages().size(), before + 2);
        QCOMPARE(f.pages().last().queryValue(u"limit"_s), u"500"_s);
        QTRY_COMPARE(logIds(model), (QStringList { u"e1"_s, u"e2"_s }));
        QCOMPARE(model.total(), 11);

        // The runner not ready: no request.
        f.auth().setState(RunnerAuth::State::of(RunnerAuth::State::Kind::NeedsLogin));
        QCoro::waitFor(model.refreshHead());
        QCOMPARE(f.pages().size(), before + 2);
    }

    void liveFollowPollsEveryThreeSecondsWhileOn()
    {
        LogsFixture f;
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        // One millisecond short of three seconds, so that the period is pinned from both sides.
        f.clock.advance(2999);
        QCOMPARE(f.pages().size(), 1);
        f.clock.advance(1);
        QTRY_COMPARE(f.pages().size(), 2);
        QCOMPARE(f.pages().last().queryValue(u"limit"_s), u"100"_s);
        // Waits until a timer is pending again, so that following is switched off during a wait
        // and not while the poll's reply is being handled.
        QTRY_VERIFY(f.clock.pendingTimers() > 0);
        model.setLive(false);
        // Long enough for three polls, had following stayed on.
        f.clock.advance(9000);
        QTest::qWait(20); // no page is asked meanwhile
        QCOMPARE(f.pages().size(), 2);
        model.setLive(true);
        // Switching on starts a fresh period: the next poll comes a full 3,000 ms later.
        f.clock.advance(3000);
        QTRY_COMPARE(f.pages().size(), 3);
    }

    void agentLogEventsMergeThroughTheFilters()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &) { return LogsFixture::reply(LogsFixture::entries(2), 2); };
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        model.setLive(false); // events merge all the same
        // With no search set the source change reloads at once; the search set after it has to sit
        // out its 300 ms.
        model.setSource(Outside(u"agent"_s));
        QTRY_COMPARE(f.pages().size(), 2);
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        model.setSearch(u"DISK"_s);
        f.clock.advance(300);
        QTRY_COMPARE(f.pages().size(), 3);
        QTRY_COMPARE(model.loadState(), LoadState::loaded());

        // "DISK" finds "disk": the search ignores case when it is applied to pushed entries.
        f.pushEvent(logEvent(R"({"id":"x1","source":"agent","message":"disk full"})"));
        f.pushEvent(logEvent(R"({"id":"x2","source":"cmd","message":"disk full"})")); // other source
        f.pushEvent(logEvent(R"({"id":"x3","source":"agent","message":"cpu hot"})")); // no match
        // It passes both filters, so nothing but its known id keeps it from being listed twice.
        f.pushEvent(logEvent(R"({"id":"e1","source":"agent","message":"disk again"})")); // loaded
        f.pushEvent(R"({"type":"run_started","log":{"id":"x4","source":"agent","message":"disk"}})");
        f.pushEvent(logEvent(R"({"id":"x5","source":"agent","message":"Disk ok"})"));
        // An accepted event goes in front of the rows already there, so x5 precedes x1.
        QTRY_COMPARE(logIds(model), (QStringList { u"x5"_s, u"x1"_s, u"e1"_s, u"e2"_s }));
        // The 2 loaded plus x1 and x5; the filtered and repeated events don't count.
        QCOMPARE(model.total(), 4);

        // Without a "log" member, or with one of the wrong shape: no entry of defaults. A number id is
        // its text; one without an id shows under an id of ours, with the defaults of what it left out.
        model.clearFilters();
        // Clearing drops the search too, so the reload comes without a clock advance, and the two
        // entries of the page replace the pushed ones.
        QTRY_COMPARE(f.pages().size(), 4);
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        f.pushEvent(R"({"type":"agent_log"})");
        f.pushEvent(logEvent(R"({"id":true,"message":"true"})"));
        f.pushEvent(logEvent(R"({"id":5,"message":"five"})"));
        f.pushEvent(logEvent(R"({"message":"late"})"));
        // The two from the page plus "five" and "late". The event without an entry and the one
        // whose id is true add nothing.
        QTRY_COMPARE(model.logs().size(), size_t(4));
        QCOMPARE(model.logs().front().message.wire(), u"late"_s);
        QVERIFY(model.logs().front().id.isMade());
        QCOMPARE(model.logs().front().source, u"system"_s);
        QCOMPARE(model.logs().front().level, u"info"_s);
        QCOMPARE(model.logs().at(1).id.wire(), u"5"_s);
        QCOMPARE(model.logs().at(1).message.wire(), u"five"_s);
        QCOMPARE(model.total(), 4);
    }

    void theRowMenuFollowsWhatIsPicked()
    {
        // menu() is static and works from the entries it is given, so no fixture is needed. The
        // two entries differ in their id and in that the second has a session.
        AgentLogEntry lone;
        lone.id = RowId::given(u"a"_s);
        lone.source = Outside(u"cmd"_s);
        AgentLogEntry withSession = lone;
        withSession.id = RowId::given(u"b"_s);
        withSession.sessionId = Outside(u"s"_s);
        QCOMPARE(RunnerLogsModel::menu({ lone }),
            (QList<Item> { { Item::Kind::Copy, u"Copy Message"_s },
                { Item::Kind::ShowOnly, u"Show Only “\u2068cmd\u2069”"_s }, { Item::Kind::Divider, {} },
                { Item::Kind::Delete, u"Delete Entry"_s } }));
        // With a session its item comes third, where the divider stood before.
        QCOMPARE(RunnerLogsModel::menu({ withSession })[2],
            (Item { Item::Kind::CopySession, u"Copy Session ID"_s }));
        QList<AgentLogEntry> many;
        for (int i = 0; i < 1200; ++i)
            many.append(lone);
        // Several entries lose the item for showing one source, even though they all share it
        // here. The count is written without grouping: 1200, not 1,200.
        QCOMPARE(RunnerLogsModel::menu(many),
            (QList<Item> { { Item::Kind::Copy, u"Copy 1200 Messages"_s }, { Item::Kind::Divider, {} },
                { Item::Kind::Delete, u"Delete 1200 Entries"_s } }));
        QVERIFY(RunnerLogsModel::menu({}).isEmpty());
    }

    void deletingKeepsWhatTheRunnerKept()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &) { return LogsFixture::reply(LogsFixture::entries(6), 6); };
        f.deleteStatus = { { u"e3"_s, 500 }, { u"e4"_s, 404 } };
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        // e1 will be deleted, e3 refused, and e6 isn't asked for, so the selection meets all three
        // cases.
        model.setSelection({ u"e1"_s, u"e3"_s, u"e6"_s });
        QCoro::waitFor(model.deleteEntries(model.picked({ u"e1"_s, u"e2"_s, u"e3"_s, u"e4"_s, u"e5"_s })));
        QStringList paths;
        for (const FakeRequest &request : f.runner.requests())
            if (request.method == "DELETE")
                paths.append(QString::fromUtf8(request.rawPath));
        // The refusal of e3 doesn't stop the rest: one request goes out per entry, with e3 third
        // as picked.
        QCOMPARE(paths.size(), 5);
        QCOMPARE(paths[2], u"/api/agent-logs/e3"_s);
        // The refused e3 stays listed and counted; the 404 is gone already.
        QCOMPARE(logIds(model), (QStringList { u"e3"_s, u"e6"_s }));
        // 6 less the 4 that are gone: e1, e2, e4 and e5.
        QCOMPARE(model.total(), 2);
        QCOMPARE(model.selection(), (QSet<QString> { u"e3"_s, u"e6"_s }));
        // The alert names the entry that stayed, and why.
        QVERIFY(model.actionError().value());
        QCOMPARE(model.actionError().value()->title, u"Couldn't delete a log entry"_s);
        const QString why = model.actionError().value()->message;
        QVERIFY2(why.startsWith(u"\u201c\u2068line 3\u2069\u201d stayed: "_s) && !why.contains(u'\n'),
            qPrintable(why));

        // An id of ours is never sent; the entry stays, and says why.
        AgentLogEntry blank = model.logs().front();
        blank.id = RowId();
        AgentLogEntry failing = model.logs().back();
        // Points at e3, which the runner refuses again, so both entries fail, each for a reason of
        // its own.
        failing.id = RowId::given(u"e3"_s);
        failing.message = Outside(QString(100, u'x') + u"\nmore"_s);
        QCoro::waitFor(model.deleteEntries({ blank, failing }));
        // Neither an empty id nor the made one may reach the path.
        QCOMPARE(f.sent("DELETE", "/api/agent-logs/").size(), 0);
        QCOMPARE(f.sent("DELETE", "/api/agent-logs/" + blank.id.key().toUtf8()).size(), 0);
        QCOMPARE(model.actionError().value()->title, u"Couldn't delete 2 log entries"_s);
        // One line per entry. The line feed in the second message would make it three, but the
        // quoted part ends before it.
        const QStringList lines = model.actionError().value()->message.text().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], u"\u201c\u2068line 3\u2069\u201d stayed: \u2068the runner gave it no id.\u2069"_s);
        // 59 characters and the ellipsis: the quoted message is cut to 60.
        QVERIFY2(
            lines[1].startsWith(u"\u201c\u2068"_s + QString(59, u'x') + u"\u2026\u2069\u201d stayed: "_s),
            qPrintable(lines[1]));
    }

    void clearingSendsOnlyLevelAndSource_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // The source goes into the label and the title, the level into the message; without them
        // the wording speaks of all logs and the body is an empty object.
        QTest::newRow("everything") << QString() << QString() << QByteArray("{}") << u"Clear All Logs…"_s
                                    << u"Clear all logs?"_s << u"This permanently deletes the entries."_s;
        QTest::newRow("level and source")
            << u"error"_s << u"agent"_s << QByteArray(R"({"source":"agent","level":"error"})")
            << u"Clear “\u2068agent\u2069” Logs…"_s << u"Clear logs from “\u2068agent\u2069”?"_s
            << u"Only error entries are deleted."_s;
    }
    void clearingSendsOnlyLevelAndSource()
    {
        QFETCH(QString, level);
        QFETCH(QString, source);
        QFETCH(QByteArray, body);
        LogsFixture f;
        f.page = [](const FakeRequest &) { return LogsFixture::reply(LogsFixture::entries(2), 2); };
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        model.setLevel(level);
        model.setSource(Outside(source));
        // Search and range are set to show that they stay out of the body, the label and the two
        // texts.
        model.setSearch(u"ignored"_s);
        model.setRange(24);
        QFETCH(QString, item);
        QCOMPARE(model.clearItemLabel(), item);
        QFETCH(QString, title);
        QCOMPARE(model.clearTitle(), title);
        QFETCH(QString, message);
        QCOMPARE(model.clearMessage(), message);
        // A search is set, so the reload waits 300 ms. It has to be over before the page requests
        // are counted below.
        f.clock.advance(300);
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        model.setSelection({ u"e1"_s });

        const qsizetype pages = f.pages().size();
        QCoro::waitFor(model.clear());
        // Compared as parsed values rather than as bytes, so spacing doesn't matter.
        QCOMPARE(
            JSONValue::parse(f.sent("POST", "/api/agent-logs/clear").last().body), JSONValue::parse(body));
        QVERIFY(model.selection().isEmpty());
        // clear() itself loads the first page again before it ends, so nothing has to be waited
        // for here.
        QCOMPARE(f.pages().size(), pages + 1);
        // The filter changes above read no sources: one read is from the start and the other from
        // the clear.
        QCOMPARE(f.sent("GET", "/api/agent-logs/sources").size(), 2);

        // A refused clear keeps everything and says why.
        model.setSelection({ u"e2"_s });
        f.clearStatus = 500;
        QCoro::waitFor(model.clear());
        QCOMPARE(model.actionError().value()->title, u"Couldn't clear logs"_s);
        QCOMPARE(model.actionError().value()->message, u"Clear refused"_s);
        QCOMPARE(model.selection(), QSet<QString> { u"e2"_s });
        QCOMPARE(model.logs().size(), size_t(2));
    }

    void exportsWriteTheWholeFileOrNothing()
    {
        LogsFixture f;
        f.page = [](const FakeRequest &) { return LogsFixture::reply(LogsFixture::entries(3), 3); };
        f.makeReady();
        RunnerLogsModel model(*f.model);
        startLoaded(f, model);
        QTemporaryDir dir;
        QStringList proposed;
        const QString target = dir.filePath(u"out.jsonl"_s);
        // The export calls this function with a proposed file name and writes to the path it
        // returns.
        model.exportJSONL([&](const QString &name) {
            proposed.append(name);
            return std::optional(target);
        });
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), AgentLogText::jsonLines(model.logs()));
        model.exportCSV([&](const QString &name) {
            proposed.append(name);
            // No path means that nothing is written: the folder below still holds the one file,
            // although the name was proposed.
            return std::optional<QString>();
        });
        QCOMPARE(proposed, (QStringList { u"pelorin-logs.jsonl"_s, u"pelorin-logs.csv"_s }));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { u"out.jsonl"_s });

        // A folder that cannot be written (tests may run as root, who writes anywhere): the alert,
        // and no file at all.
        const QString missing = dir.filePath(u"missing/out.csv"_s);
        // The parent folder doesn't exist, and the export must fail rather than create it.
        model.exportCSV([&](const QString &) { return std::optional(missing); });
        QVERIFY(model.actionError().value().has_value());
        QCOMPARE(model.actionError().value()->title, u"Export failed"_s);
        QVERIFY(!model.actionError().value()->message.isEmpty());
        // Hidden files and folders are listed as well, so a leftover temporary file or a newly
        // made folder would show.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList { u"out.jsonl"_s });
    }
};

PELORIN_TEST(tst_RunnerLogsModel)
#include "tst_RunnerLogsModel.moc"
