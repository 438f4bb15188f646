// The cloud stores against the real client and the fake cloud. Held answers let a test release
// replies in any order, so overlapping loads need no real-time delays.
#include "FakeCloud.h"
#include "TestRegistry.h"

#include "PelorinKit/BillingStore.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CodeStore.h"
#include "PelorinKit/EndUsersStore.h"
#include "PelorinKit/ErrorDetailStore.h"
#include "PelorinKit/ErrorsStore.h"
#include "PelorinKit/InsightsStore.h"
#include "PelorinKit/MetricExplorerStore.h"
#include "PelorinKit/PageStatsStore.h"
#include "PelorinKit/ProjectsStore.h"
#include "PelorinKit/TokensStore.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// The marker travels in the commits total, which the event log prints, so each answer can be
// recognised: a reply made with marker 2 shows up as "stats:2".
FakeResponse codeReply(InsightRange range, double marker)
{
    CodeStats stats = FakeCloud::sampleCodeStats();
    stats.range = range;
    stats.totals.commits = marker;
    return FakeCloud::reply(stats.encode());
}

// Takes the task by reference, so it stays with its owner. The script test awaits a load right
// after its reply and once more at the end; waiting for a finished task returns at once.
template<class T> void finish(QCoro::Task<T> &task)
{
    QCoro::waitFor(task);
}

EndUser user(qint64 id)
{
    EndUser user = FakeCloud::sampleEndUsers().users.first();
    user.id = id;
    return user;
}

// Builds a page with the ids firstId to firstId + count - 1, so usersPage(201, 200, 450) holds
// users 201 to 400 of 450. The users differ in nothing but the id, which is what makes one new or
// already known to the store. total and hasMore stay unset unless given, to see what the store
// concludes without them.
FakeResponse usersPage(
    qint64 firstId, qint64 count, std::optional<qint64> total = {}, std::optional<bool> hasMore = {})
{
    EndUsersResponse page;
    for (qint64 i = 0; i < count; ++i)
        page.users.append(user(firstId + i));
    page.total = total;
    page.hasMore = hasMore;
    return FakeCloud::reply(page.encode());
}

} // namespace

// Each test makes its own store and hands it the client and handler() with every call that needs
// them. The fake cloud answers in two ways: answer() sets a reply that stays in force for a path,
// so a second request gets the same one, and hold() parks requests until release() names one by
// its index. Cloud, client and log are renewed by init() for each test and data row.
class tst_CloudStores : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<CloudClient> m_client;
    QStringList m_log;

    // Plays the app's error handling: it notes the status and gives back a text made from it, so a
    // 503 logs "handle:503" and is shown as "failed 503". Tests can check both the text and how
    // often they were asked for one. An error without an HTTP status comes out as 0, as for the
    // unusable checkout address.
    LoadableStore::Handler handler()
    {
        return [this](const CloudError &error) -> ShownText {
            m_log.append(u"handle:"_s + QString::number(error.status()));
            return ShownText::ours(u"failed "_s + QString::number(error.status()));
        };
    }

    // Waits until `count` requests are held by the fake cloud.
    bool held(int count)
    {
        // Requests that were released still count: a script that has answered load 0 waits for 2
        // after its next load, and release(1) then means that second one. Indexes therefore stay
        // fixed for the whole test. After 10 seconds the wait gives up and returns false.
        return QTest::qWaitFor([&] { return m_cloud->heldCount() >= count; }, 10000);
    }

private Q_SLOTS:
    void init()
    {
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->listen());
        m_client = std::make_unique<CloudClient>(
            m_cloud->baseUrl(), [] { return std::optional<QString>(u"tok"_s); });
        m_log.clear();
    }

    // The loading pattern once, through the range-keyed store, as event logs.
    void loadingPatternEventLog_data()
    {
        // A script is a list of steps run in order. "load" starts a load with its own canceller;
        // "reply 1 30d 2" answers load 1, counted from 0, with range 30d and marker 2; "fail 0
        // 500" answers load 0 with that status; "cancel 0" cancels that load's caller; "range",
        // "reset" and "destroy" act on the store. The expected list names the signals in order, so
        // one that is missing or sent twice fails the row.
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("expected");

        // Load 0 gets no answer in this row, yet the test awaits it at the end, so the newer load
        // has to end it without a reply. "loading" stands once for two loads, because the flag
        // changes with the first start and the last end.
        QTest::newRow("overlapping loads: the newest wins, loading until both end") << QStringList { "load",
            "load", "reply 1 30d 2" } << QStringList { "loading", "stats:2", "idle" };
        QTest::newRow("an older reply released last changes nothing") << QStringList { "load", "load",
            "reply 1 30d 2", "reply 0 30d 1" } << QStringList { "loading", "stats:2", "idle" };
        // The reply is for 30d while the store has moved on to 90d. Applying it would put figures
        // under the wrong range, so the log reaches "idle" with no "stats" line.
        QTest::newRow("range changed mid-load: the reply is dropped, loading still ends")
            << QStringList { "load", "range 90d", "reply 0 30d 1" }
            << QStringList { "loading", "range:90d", "idle" };
        QTest::newRow("range changed mid-load: the outdated failure is silent") << QStringList { "load",
            "range 90d", "fail 0 500" } << QStringList { "loading", "range:90d", "idle" };
        QTest::newRow("cancelled by the caller: silent whatever the client reports")
            << QStringList { "load", "cancel 0", "fail 0 500" } << QStringList { "loading", "idle" };
        // Load 1 fails with 503 after load 0 brought stats:1. No "stats:none" follows, so the old
        // figures stay beside the error. Load 2 sets the data, then clears the error, and "idle"
        // comes last, when both are settled.
        QTest::newRow("a failure keeps the data; a current success clears the error")
            << QStringList { "load", "reply 0 30d 1", "load", "fail 1 503", "load", "reply 2 30d 3" }
            << QStringList { "loading", "stats:1", "idle", "loading", "handle:503", "error:failed 503",
                   "idle", "loading", "stats:3", "error:none", "idle" };
        // Reset drops the data but doesn't outdate the running load, unlike a change of range: the
        // reply to load 1 is still applied.
        QTest::newRow("reset mid-load: the data reappears with the reply")
            << QStringList { "load", "reply 0 30d 1", "load", "reset", "reply 1 30d 2" }
            << QStringList { "loading", "stats:1", "idle", "loading", "stats:none", "stats:2", "idle" };
        // With the store gone the log ends at "loading". The load itself still has to finish,
        // since the test awaits it, but it mustn't use the store once the reply is in.
        QTest::newRow("destroyed mid-load: nothing is touched afterwards")
            << QStringList { "load", "destroy", "reply 0 30d 1" } << QStringList { "loading" };
    }

    void loadingPatternEventLog()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, expected);
        auto store = std::make_unique<CodeStore>();
        connect(store.get(), &CodeStore::isLoadingChanged, this,
            [&] { m_log.append(store->isLoading() ? u"loading"_s : u"idle"_s); });
        connect(store.get(), &CodeStore::dataChanged, this, [&] {
            m_log.append(
                u"stats:"_s + (store->stats() ? QString::number(store->stats()->totals.commits) : u"none"_s));
        });
        connect(store.get(), &CodeStore::errorChanged, this,
            [&] { m_log.append(u"error:"_s + (store->error() ? store->error()->text() : u"none"_s)); });
        connect(store.get(), &CodeStore::rangeChanged, this,
            [&] { m_log.append(u"range:"_s + wireText(store->range())); });
        m_cloud->hold("GET", u"/api/v1/code"_s);

        std::vector<QCoro::Task<>> loads;
        std::vector<std::unique_ptr<CancellationSource>> callers;
        for (const QString &line : script) {
            const QStringList step = line.split(u' ');
            const QString verb = step.first();
            if (verb == u"load") {
                callers.push_back(std::make_unique<CancellationSource>());
                loads.push_back(store->load(*m_client, handler(), callers.back()->token()));
                // The request must have arrived before the next step runs, because held requests
                // are numbered by arrival. With two loads started back to back, the order could
                // swap and "reply 1" would answer load 0.
                QVERIFY2(held(int(loads.size())), qPrintable(line));
            } else if (verb == u"reply" || verb == u"fail") {
                const int index = step.at(1).toInt();
                const FakeResponse response = verb == u"reply"
                    ? codeReply(*fromWireText<InsightRange>(step.at(2)), step.at(3).toDouble())
                    : FakeCloud::errorReply(step.at(2).toInt(), u"down"_s);
                m_cloud->release(index, response);
                finish(loads.at(index));
            } else if (verb == u"range") {
                store->setRange(*fromWireText<InsightRange>(step.at(1)));
            } else if (verb == u"cancel") {
                callers.at(step.at(1).toInt())->cancel();
            } else if (verb == u"reset") {
                store->reset();
            } else if (verb == u"destroy") {
                store.reset();
            }
        }
        for (auto &load : loads)
            finish(load);
        QCOMPARE(m_log, expected);
        if (store)
            QCOMPARE(store->inFlight(), 0);
    }

    void rangeStoresAskForTheirRangeAndApp()
    {
        PageStatsStore all(std::nullopt);
        QCOMPARE(all.range(), InsightRange::Month);
        // An hour as a metric range becomes 7d as an insight range, as the request below shows. A
        // store whose range isn't set asks for its default, Month, which is sent as 30d.
        all.setRange(insightRange(MetricRange::Hour));
        auto load = all.load(*m_client, handler());
        finish(load);
        QVERIFY(all.stats());
        QCOMPARE(m_cloud->lastRequest().queryValue(u"range"_s), u"7d"_s);
        QVERIFY(m_cloud->lastRequest().queryValue(u"appId"_s).isNull());

        PageStatsStore one(u"app_1"_s);
        auto second = one.load(*m_client, handler());
        finish(second);
        QCOMPARE(m_cloud->lastRequest().queryValue(u"appId"_s), u"app_1"_s);
        QCOMPARE(m_cloud->lastRequest().queryValue(u"range"_s), u"30d"_s);
    }

    void insightsStoreIsEmptyOnlyWithoutUsersAndRevenue_data()
    {
        QTest::addColumn<double>("users");
        QTest::addColumn<double>("revenue");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing at all") << 0.0 << 0.0 << true;
        QTest::newRow("revenue without users") << 0.0 << 5.0 << false;
        QTest::newRow("users without revenue") << 3.0 << 0.0 << false;
    }

    void insightsStoreIsEmptyOnlyWithoutUsersAndRevenue()
    {
        QFETCH(double, users);
        QFETCH(double, revenue);
        QFETCH(bool, empty);
        Insights insights = FakeCloud::sampleInsights();
        insights.totals.totalUsers = users;
        insights.totals.lifetimeRevenue = revenue;
        m_cloud->answer("GET", u"/api/v1/insights"_s, FakeCloud::reply(insights.encode()));
        InsightsStore store;
        // Before the first load and after a reset there is no data, and isEmpty is false both
        // times. It means loaded with nothing there, so a page can tell an account without users
        // from one that is still waiting for its reply.
        QVERIFY(!store.isEmpty());
        auto load = store.load(*m_client, handler());
        finish(load);
        QVERIFY(store.insights());
        QCOMPARE(store.isEmpty(), empty);
        store.reset();
        QVERIFY(!store.isEmpty());
        QCOMPARE(store.range(), InsightRange::Month);
    }

    void endUsersHasMoreFollowsThePageRules_data()
    {
        // An explicit hasMore decides, even against the total: 10 of 450 with false is the end.
        // Without it the total is compared with what is loaded, 200 of 450 leaving 250. With
        // neither, a page of 200 counts as full and hints at another, while 199 or 0 doesn't.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<std::optional<qint64>>("total");
        QTest::addColumn<std::optional<bool>>("hasMore");
        QTest::addColumn<bool>("expected");
        QTest::newRow("a full page without hints has more")
            << qint64(200) << std::optional<qint64>() << std::optional<bool>() << true;
        QTest::newRow("199 without hints: no more")
            << qint64(199) << std::optional<qint64>() << std::optional<bool>() << false;
        QTest::newRow("the total decides without hasMore")
            << qint64(200) << std::optional<qint64>(450) << std::optional<bool>() << true;
        QTest::newRow("hasMore wins over the total")
            << qint64(10) << std::optional<qint64>(450) << std::optional<bool>(false) << false;
        QTest::newRow("an empty first page")
            << qint64(0) << std::optional<qint64>() << std::optional<bool>() << false;
    }

    void endUsersHasMoreFollowsThePageRules()
    {
        QFETCH(qint64, count);
        QFETCH(std::optional<qint64>, total);
        QFETCH(std::optional<bool>, hasMore);
        QFETCH(bool, expected);
        m_cloud->answer("GET", u"/api/v1/users"_s, usersPage(1, count, total, hasMore));
        EndUsersStore store(std::nullopt, EndUserSort::Recent);
        auto load = store.load(*m_client, handler());
        finish(load);
        QVERIFY(store.users());
        QCOMPARE(store.users()->size(), count);
        QCOMPARE(store.hasMore(), expected);
        QCOMPARE(store.apps(), FakeCloud::sampleApps().apps);
    }

    void endUsersPagesUntilTheTotal()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EndUsersStore store(u"app_1"_s, EndUserSort::Spend);
        QVERIFY(!store.countLabel());
        m_cloud->answer("GET", u"/api/v1/users"_s, usersPage(1, 200, 450));
        auto first = store.load(*m_client, handler());
        finish(first);
        QCOMPARE(store.countLabel(), u"200 of 450 users"_s);
        m_cloud->answer("GET", u"/api/v1/users"_s, usersPage(201, 200, 450));
        auto second = store.loadMore(*m_client, handler());
        finish(second);
        // The offset is the number of users loaded so far: 200 after the first page, and 400 after
        // this one. The last 50 reach the total of 450, where hasMore turns false and the label no
        // longer says "of".
        QCOMPARE(m_cloud->lastRequest().queryValue(u"offset"_s), u"200"_s);
        QVERIFY(store.hasMore());
        m_cloud->answer("GET", u"/api/v1/users"_s, usersPage(401, 50, 450));
        auto third = store.loadMore(*m_client, handler());
        finish(third);
        QCOMPARE(store.users()->size(), 450);
        QVERIFY(!store.hasMore());
        QCOMPARE(store.countLabel(), u"450 users"_s);

        // Nothing left: no request at all.
        const qsizetype requests = m_cloud->requestCount();
        auto none = store.loadMore(*m_client, handler());
        finish(none);
        QCOMPARE(m_cloud->requestCount(), requests);

        store.reset();
        QVERIFY(!store.countLabel());
        QCOMPARE(store.apps(), FakeCloud::sampleApps().apps);
        QLocale::setDefault(QLocale::c());
    }

    void endUsersNextPageOfKnownUsersEndsTheList()
    {
        m_cloud->answer("GET", u"/api/v1/users"_s, usersPage(1, 200, std::nullopt, true));
        EndUsersStore store(std::nullopt, EndUserSort::Recent);
        auto first = store.load(*m_client, handler());
        finish(first);
        // The answer set above is still in force, so this request brings the ids 1 to 200 again.
        // The reply claims that there is more, yet none of its users is new. The store has to stop
        // there, or every further call would fetch the same page while hasMore stayed true.
        auto more = store.loadMore(*m_client, handler());
        finish(more);
        QCOMPARE(store.users()->size(), 200);
        QVERIFY(!store.hasMore());
    }

    void endUsersSearchIsTrimmedOfBlanks()
    {
        const auto searches = [this] {
            QStringList result;
            for (const FakeRequest &request : m_cloud->requests()) {
                if (request.path == u"/api/v1/users")
                    result.append(request.queryValue(u"q"_s));
            }
            return result;
        };
        EndUsersStore store(std::nullopt, EndUserSort::Recent);
        store.setQuery(u"  ada\t"_s);
        QCOMPARE(store.key().query, u"ada"_s);
        auto load = store.load(*m_client, handler());
        finish(load);
        store.setQuery(u"   "_s);
        auto blank = store.load(*m_client, handler());
        finish(blank);
        QCOMPARE(searches(), (QStringList { u"ada"_s, QString() }));
    }

    // Each of the load's two lists is kept when it reads; the one that failed is named, once handled.
    void endUsersAppListFailureKeepsTheUsers()
    {
        m_cloud->answer("GET", u"/api/apps"_s, FakeCloud::errorReply(503, u"down"_s));
        EndUsersStore store(std::nullopt, EndUserSort::Recent);
        auto load = store.load(*m_client, handler());
        finish(load);
        QCOMPARE(store.users()->size(), FakeCloud::sampleEndUsers().users.size());
        QVERIFY(store.apps().isEmpty());
        QCOMPARE(store.error(), u"failed 503"_s);
        QCOMPARE(store.unreadParts(), QStringList { u"apps"_s });
        QCOMPARE(m_log, QStringList { u"handle:503"_s });

        m_cloud->answer("GET", u"/api/apps"_s, FakeCloud::reply(FakeCloud::sampleApps().encode()));
        m_cloud->answer("GET", u"/api/v1/users"_s, FakeCloud::errorReply(502, u"users down"_s));
        auto failed = store.load(*m_client, handler());
        finish(failed);
        // These users come from the first load: the failed read leaves them in place. The apps,
        // read well this time, are no longer named in unreadParts, which lists the failures of the
        // latest load and doesn't add them up.
        QCOMPARE(store.users()->size(), FakeCloud::sampleEndUsers().users.size());
        QVERIFY(!store.apps().isEmpty());
        QCOMPARE(store.unreadParts(), QStringList { u"users"_s });
        QCOMPARE(store.error(), u"failed 502"_s);

        m_cloud->answer("GET", u"/api/v1/users"_s, FakeCloud::reply(FakeCloud::sampleEndUsers().encode()));
        auto good = store.load(*m_client, handler());
        finish(good);
        QVERIFY(!store.error());
        QVERIFY(store.unreadParts().isEmpty());
    }

    void endUsersNewerLoadOutdatesTheNextPage()
    {
        m_cloud->answer("GET", u"/api/v1/users"_s, usersPage(1, 200));
        EndUsersStore store(std::nullopt, EndUserSort::Recent);
        auto first = store.load(*m_client, handler());
        finish(first);
        m_cloud->hold("GET", u"/api/v1/users"_s);
        auto more = store.loadMore(*m_client, handler());
        QVERIFY(held(1));
        QVERIFY(store.isLoadingMore());
        auto again = store.load(*m_client, handler());
        QVERIFY(held(2));
        // The next page was meant for a list that the reload is about to replace. Its five users,
        // 900 to 904, mustn't be added, though isLoadingMore still has to go back to false. The
        // final count of 3 shows that they weren't kept.
        m_cloud->release(0, usersPage(900, 5));
        finish(more);
        QVERIFY(!store.isLoadingMore());
        m_cloud->release(1, usersPage(1, 3));
        finish(again);
        QCOMPARE(store.users()->size(), 3);
        QVERIFY(m_log.isEmpty());
    }

    void errorsStoreKeepsTheOrderInTheUserDefaults()
    {
        QTemporaryDir home;
        UserDefaults defaults(home.filePath(u"defaults.json"_s));
        QCOMPARE(ErrorsStore(std::nullopt, defaults).sort(), ErrorSort::Events);
        defaults.set(errorsSortSetting, u"bogus"_s);
        QCOMPARE(ErrorsStore(std::nullopt, defaults).sort(), ErrorSort::Events);

        ErrorsStore store(u"app_1"_s, defaults);
        store.setSort(ErrorSort::New);
        QCOMPARE(ErrorsStore(std::nullopt, defaults).sort(), ErrorSort::New);
        defaults.remove(errorsSortSetting);
        // The store already sorts by New and the setting has just been removed, so finding it
        // again shows that setSort doesn't return early for an equal value before it writes.
        store.setSort(ErrorSort::New); // unchanged, written all the same
        QCOMPARE(defaults.get(errorsSortSetting), u"new"_s);

        store.setStatus(std::nullopt);
        store.setProductionOnly(false);
        auto load = store.load(*m_client, handler());
        finish(load);
        const FakeRequest request = m_cloud->lastRequest();
        QVERIFY(request.queryValue(u"status"_s).isNull());
        QCOMPARE(request.queryValue(u"env"_s), u"all"_s);
        QCOMPARE(request.queryValue(u"sort"_s), u"new"_s);
        QCOMPARE(request.queryValue(u"appId"_s), u"app_1"_s);
        QCOMPARE(store.groups(), FakeCloud::sampleErrorGroups().groups);
        store.reset();
        QVERIFY(store.groups().isEmpty());
    }

    void errorsSetStatusReloadsOnlyAfterSuccess()
    {
        QTemporaryDir home;
        UserDefaults defaults(home.filePath(u"defaults.json"_s));
        ErrorsStore store(std::nullopt, defaults);
        m_cloud->answer("GET", u"/api/v1/errors"_s, FakeCloud::errorReply(500, u"x"_s));
        auto changed = store.setStatus(42, ErrorStatus::Resolved, *m_client, handler());
        // Two outcomes travel by different ways. The task returns that of the change itself,
        // nullopt for success, while the failure of the reload lands in the store's error. The
        // change went through and the list request after it got 500, which makes 2 requests.
        QCOMPARE(QCoro::waitFor(changed), std::nullopt);
        QCOMPARE(store.error(), u"failed 500"_s); // the reload's failure
        QCOMPARE(m_cloud->requestCount(), 2);

        m_cloud->answerPrefix("PATCH", u"/api/v1/errors/"_s, FakeCloud::errorReply(409, u"x"_s));
        auto refused = store.setStatus(42, ErrorStatus::Resolved, *m_client, handler());
        QCOMPARE(QCoro::waitFor(refused), u"failed 409"_s);
        QCOMPARE(m_cloud->requestCount(), 3); // no reload
        // The 409 is returned by the task and isn't written to the store, which still shows the
        // 500 of the earlier reload. A refused change adds one request, from 2 to 3, as there is
        // nothing new to fetch.
        QCOMPARE(store.error(), u"failed 500"_s);
    }

    void errorDetailSetStatusRefetchesAndOutdatesARunningLoad()
    {
        ErrorDetailStore store(42);
        m_cloud->hold("GET", u"/api/v1/errors/42"_s);
        auto load = store.load(*m_client, handler());
        QVERIFY(held(1));
        QSignalSpy updating(&store, &ErrorDetailStore::isUpdatingChanged);
        auto change = store.setStatus(ErrorStatus::Ignored, *m_client, handler());
        QVERIFY(store.isUpdating());
        QVERIFY(held(2)); // the refetch, newer than the load
        ErrorGroupDetail fresh = FakeCloud::sampleErrorGroupDetail();
        fresh.g.status = Outside(u"ignored"_s);
        // The newer answer goes out first. The older load's reply stands for the group before the
        // change; applying it afterwards would make the change look undone, so it has to be
        // dropped, while the load itself still ends.
        m_cloud->release(1, FakeCloud::reply(fresh.encode()));
        QCOMPARE(QCoro::waitFor(change), std::nullopt);
        m_cloud->release(0, FakeCloud::reply(FakeCloud::sampleErrorGroupDetail().encode()));
        finish(load);
        QCOMPARE(store.detail()->g.status, u"ignored"_s);
        QVERIFY(!store.isUpdating());
        QCOMPARE(updating.count(), 2);
        QVERIFY(!store.isLoading());

        m_cloud->answerPrefix("PATCH", u"/api/v1/errors/"_s, FakeCloud::errorReply(500, u"x"_s));
        auto failed = store.setStatus(ErrorStatus::Open, *m_client, handler());
        QCOMPARE(QCoro::waitFor(failed), u"failed 500"_s);
        QCOMPARE(store.detail()->g.status, u"ignored"_s);
        QVERIFY(!store.error());
    }

    void tokensCreateRevokeAndTheirFailures()
    {
        TokensStore store;
        QVERIFY(!store.tokens());
        QVERIFY(store.apiTokens().isEmpty());
        auto created = store.create(u"CI"_s, *m_client, handler());
        QCOMPARE(QCoro::waitFor(created), std::nullopt);
        const CreateTokenResponse reply = FakeCloud::sampleCreatedToken();
        QCOMPARE(store.tokens(), QList<ApiToken> { reply.apiToken });
        QCOMPARE(store.newToken(), reply.token);

        ApiToken device = FakeCloud::sampleToken();
        device.id = Outside(u"dev"_s);
        device.kind = ApiToken::Kind::Device;
        ApiToken second = FakeCloud::sampleToken();
        second.id = Outside(u"api2"_s);
        TokensResponse list { { FakeCloud::sampleToken(), device, second } };
        m_cloud->answer("GET", u"/api/tokens"_s, FakeCloud::reply(list.encode()));
        auto load = store.load(*m_client, handler());
        finish(load);
        QCOMPARE(store.apiTokens(), (QList<ApiToken> { FakeCloud::sampleToken(), second }));
        QCOMPARE(store.devices(), QList<ApiToken> { device });
        QCOMPARE(store.newToken(), reply.token); // loads leave the secret alone

        m_cloud->answerPrefix("DELETE", u"/api/tokens/"_s, FakeCloud::errorReply(500, u"x"_s));
        QSignalSpy busy(&store, &TokensStore::busyIdChanged);
        auto refused = store.revoke(u"dev"_s, *m_client, handler());
        QCOMPARE(store.busyId(), u"dev"_s);
        QCOMPARE(QCoro::waitFor(refused), u"failed 500"_s);
        QVERIFY(!store.busyId());
        QCOMPARE(busy.count(), 2);
        QCOMPARE(store.tokens()->size(), 3);
        QVERIFY(!store.error());

        m_cloud->answerPrefix("DELETE", u"/api/tokens/"_s, FakeResponse::empty(204));
        auto revoked = store.revoke(u"dev"_s, *m_client, handler());
        QCOMPARE(QCoro::waitFor(revoked), std::nullopt);
        QVERIFY(store.devices().isEmpty());
        // The answer set for the list still holds all three tokens, so a count of 2 shows that the
        // revoke takes the entry out of the loaded list itself. A reload would bring "dev" back
        // here.
        QCOMPARE(store.tokens()->size(), 2);
    }

    void tokensChangeDuringALoadOutdatesItAndLoadsAfresh()
    {
        TokensStore store;
        m_cloud->hold("GET", u"/api/tokens"_s);
        auto load = store.load(*m_client, handler());
        QVERIFY(held(1));
        auto created = store.create(u"CI"_s, *m_client, handler());
        // The running load may have been answered from before the change, so the store drops it
        // and asks again. The task of create includes this second load: the list is compared as
        // soon as that task ends, with no other wait.
        QVERIFY(held(2)); // the fresh load after the change
        m_cloud->release(0, FakeCloud::reply(TokensResponse {}.encode()));
        finish(load);
        QCOMPARE(store.tokens()->size(), 1); // the stale empty list did not undo the create
        TokensResponse after { { FakeCloud::sampleCreatedToken().apiToken, FakeCloud::sampleToken() } };
        m_cloud->release(1, FakeCloud::reply(after.encode()));
        QCOMPARE(QCoro::waitFor(created), std::nullopt);
        QCOMPARE(store.tokens(), after.tokens);
        QVERIFY(!store.isLoading());
    }

    void projectsSortLatestFirstAndEachListKeepsWhatItRead()
    {
        CloudProject may3 = FakeCloud::sampleProject();
        may3.id = Outside(u"p3"_s);
        may3.updatedAt = QDateTime(QDate(2026, 5, 3), QTime(10, 0), Qt::UTC);
        CloudProject may9 = may3;
        may9.id = Outside(u"p9"_s);
        // Adding 6 days gives 9 May, taking 2 away gives 1 May. The server sends 3, 9, 1 and the
        // store shows 9, 3, 1, so the order is made by the store and not taken from the reply.
        may9.updatedAt = may3.updatedAt.addDays(6);
        CloudProject may1 = may3;
        may1.id = Outside(u"p1"_s);
        may1.updatedAt = may3.updatedAt.addDays(-2);
        m_cloud->answer(
            "GET", u"/api/projects"_s, FakeCloud::reply(ProjectsResponse { { may3, may9, may1 } }.encode()));
        ProjectsStore store;
        auto load = store.load(*m_client, handler());
        finish(load);
        QCOMPARE(store.projects(), (QList<CloudProject> { may9, may3, may1 }));
        QCOMPARE(store.suites(), FakeCloud::sampleSuites().projects);

        m_cloud->answer("GET", u"/api/app-testing/projects"_s, FakeCloud::errorReply(502, u"x"_s));
        m_cloud->answer("GET", u"/api/projects"_s, FakeCloud::reply(ProjectsResponse { { may1 } }.encode()));
        auto failed = store.load(*m_client, handler());
        finish(failed);
        QCOMPARE(store.projects(), (QList<CloudProject> { may1 }));
        QCOMPARE(store.suites(), FakeCloud::sampleSuites().projects);
        QCOMPARE(store.error(), u"failed 502"_s);
        QCOMPARE(store.unreadParts(), QStringList { u"App Testing suites"_s });

        // Removing an id that the list doesn't hold succeeds and leaves the list alone. The create
        // then puts its project in front, which makes two. Neither success clears the 502, because
        // that error belongs to the load.
        auto removed = store.remove(u"elsewhere"_s, *m_client, handler());
        QCOMPARE(QCoro::waitFor(removed), std::nullopt);
        QCOMPARE(store.projects()->size(), 1);
        auto created = store.create(u"New"_s, std::nullopt, *m_client, handler());
        QCOMPARE(QCoro::waitFor(created), std::nullopt);
        QCOMPARE(store.projects()->first(), FakeCloud::sampleProject());
        QCOMPARE(store.error(), u"failed 502"_s);

        m_cloud->answer("GET", u"/api/projects"_s, FakeCloud::errorReply(503, u"y"_s));
        m_cloud->answer(
            "GET", u"/api/app-testing/projects"_s, FakeCloud::reply(AppTestSuitesResponse {}.encode()));
        auto other = store.load(*m_client, handler());
        finish(other);
        // Now the other half fails: the created project and p1 stay as they were. The suites were
        // read and are an empty list, which isn't the same as unread, so unreadParts names the
        // projects alone.
        QCOMPARE(store.projects()->size(), 2);
        QCOMPARE(store.suites(), QList<AppTestSuite>());
        QCOMPARE(store.unreadParts(), QStringList { u"projects"_s });
        QCOMPARE(store.error(), u"failed 503"_s);
    }

    void billingCheckoutMarksTheTierAndReportsThroughError()
    {
        BillingStore store;
        QSignalSpy busy(&store, &BillingStore::busyTierIdChanged);
        // The task yields an address or nullopt and has no room for a text, so a failure is told
        // through the store's error. Changes such as revoke or setStatus differ: they return the
        // text itself.
        auto address = store.checkout(u"tier_pro"_s, *m_client, handler());
        QCOMPARE(store.busyTierId(), u"tier_pro"_s);
        QCOMPARE(QCoro::waitFor(address), QUrl(FakeCloud::sampleCheckout().url));
        QVERIFY(!store.busyTierId());
        QCOMPARE(busy.count(), 2);

        m_cloud->answer(
            "POST", u"/api/billing/checkout"_s, FakeCloud::reply(URLResponse { u"not a url"_s }.encode()));
        auto bad = store.checkout(u"tier_pro"_s, *m_client, handler());
        QCOMPARE(QCoro::waitFor(bad), std::nullopt);
        QCOMPARE(store.error(), u"failed 0"_s);
        QVERIFY(!store.busyTierId());

        CancellationSource cancel;
        m_cloud->hold("POST", u"/api/billing/checkout"_s);
        auto cancelled = store.checkout(u"tier_pro"_s, *m_client, handler(), cancel.token());
        QVERIFY(held(1));
        cancel.cancel();
        QCOMPARE(QCoro::waitFor(cancelled), std::nullopt);
        QVERIFY(!store.busyTierId());
        QCOMPARE(m_log, QStringList { u"handle:0"_s });
    }

    void metricExplorerPicksAMetricAndItsAggregation()
    {
        // "requests" stands last but has the highest number, 2, and is the one picked when the
        // names are loaded. The kind matters for the aggregation: choosing latency_ms, a
        // distribution, sets it to P95.
        const QList<MetricName> catalogue { { Outside(u"errors"_s), Outside(u"counter"_s), 1 },
            { Outside(u"latency_ms"_s), Outside(u"distribution"_s), 1 },
            { Outside(u"requests"_s), Outside(u"counter"_s), 2 } };
        m_cloud->answer("GET", u"/api/metrics/names"_s,
            FakeCloud::reply(MetricNamesResponse {
                catalogue, QList<Outside> { Outside(u"country"_s), Outside(u"plan"_s) } }
                                 .encode()));
        MetricExplorerStore store(MetricExplorerStore::Grouping::Tag);
        auto none = store.query(*m_client, handler(), std::nullopt, MetricRange::Day);
        finish(none);
        QCOMPARE(m_cloud->requestCount(), 0);

        auto names = store.loadNames(*m_client, handler());
        finish(names);
        QCOMPARE(store.metric(), u"requests"_s);
        store.setMetric(u"latency_ms"_s);
        QCOMPARE(store.agg(), MetricAggregation::P95);
        store.setTagKey(u" country "_s);
        QCOMPARE(store.groupBy(), u"none"_s); // not a known tag key yet
        auto keys = store.loadTagKeys(*m_client);
        finish(keys);
        QCOMPARE(store.tagKeys(), (QList<Outside> { Outside(u"country"_s), Outside(u"plan"_s) }));
        QCOMPARE(store.tagKey(), u"country"_s);
        // U+2068 and U+2069 isolate each name that comes from outside, so a right-to-left metric
        // or tag name can't reorder the text around it. The parts here are the aggregation p95,
        // the metric latency_ms, {app} because the argument is true, and the tag country as the
        // grouping.
        QCOMPARE(store.describe(true), u"p95:\u2068latency_ms\u2069{app} by {\u2068country\u2069}"_s);

        // Tag keys asked for a metric no longer chosen are dropped; a failure for the chosen one
        // reads as none and leaves the tag grouping.
        m_cloud->hold("GET", u"/api/metrics/names"_s);
        auto stale = store.loadTagKeys(*m_client);
        QVERIFY(held(1));
        store.setMetric(u"errors"_s);
        m_cloud->release(0, FakeCloud::reply(MetricNamesResponse { catalogue, QList<Outside>() }.encode()));
        finish(stale);
        QCOMPARE(store.tagKeys().size(), 2);
        auto failing = store.loadTagKeys(*m_client);
        QVERIFY(held(2));
        m_cloud->release(1, FakeCloud::errorReply(500, u"x"_s));
        finish(failing);
        // The keys of the former metric can't stay, since the chosen one may not have them, and a
        // grouping by tag has nothing to go by without keys, so it falls back from Tag to None.
        // loadTagKeys takes no handler, so its failure isn't shown as an error and the log stays
        // empty.
        QVERIFY(store.tagKeys().isEmpty());
        QCOMPARE(store.grouping(), MetricExplorerStore::Grouping::None);
        QVERIFY(m_log.isEmpty());
    }

    void metricExplorerAppliesOnlyTheNewestQuery()
    {
        MetricExplorerStore store(MetricExplorerStore::Grouping::App);
        store.setMetric(u"requests"_s);
        m_cloud->hold("GET", u"/api/metrics/query"_s);
        auto first = store.query(*m_client, handler(), std::nullopt, MetricRange::Day);
        QVERIFY(held(1));
        auto second = store.query(*m_client, handler(), u"app_1"_s, MetricRange::Day);
        QVERIFY(held(2));
        QVERIFY(store.isLoading());
        QCOMPARE(store.generation(), 2);
        MetricQueryResult late = FakeCloud::sampleQueryResult();
        late.metric = Outside(u"late"_s);
        m_cloud->release(1, FakeCloud::reply(FakeCloud::sampleQueryResult().encode()));
        finish(second);
        // The older reply arrives last and is named "late", so it would show in result() if the
        // order of arrival decided and not the order of asking.
        m_cloud->release(0, FakeCloud::reply(late.encode()));
        finish(first);
        QCOMPARE(store.result()->metric, FakeCloud::sampleQueryResult().metric);
        QVERIFY(!store.isLoading());
        // With false as the argument no {app} follows the metric; the one at the end is the
        // grouping. The isolates surround the metric's name but not the fixed word app.
        QCOMPARE(store.describe(false), u"sum:\u2068requests\u2069 by {app}"_s);
    }
};

PELORIN_TEST(tst_CloudStores)
#include "tst_CloudStores.moc"
