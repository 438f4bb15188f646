// Every place that keeps what it read through a failed reload, walked with two accounts: Ada loads,
// a failed reload keeps her values, then Ada signs out, Bob signs in (to the runner and to the
// cloud) and the same reload fails again: nothing of Ada's may show to Bob.
#include "Analytics/RunnerAnalyticsModel.h"
#include "Analytics/WorkflowAnalyticsModel.h"
#include "AppFixture.h"
#include "AppModel/AppModel.h"
#include "BetaTesting/BetaFlowsModel.h"
#include "Cloud/DevelopersModel.h"
#include "FakeCloud.h"
#include "JsonFixture.h"
#include "PelorinKit/CloudSession.h"
#include "PelorinKit/TokensStore.h"
#include "RunDetail/RunDetailModel.h"
#include "Runner/RunnerAgentStore.h"
#include "Settings/Accounts/CloudSyncSectionModel.h"
#include "Settings/Connect/SecretsModel.h"
#include "Shared/InMemoryKeychain.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

// Named: the folder's tests build in unity batches.
namespace AccountWalk {

// What Ada's runner and cloud answer, the runner by path; `failing` paths answer 500.
struct Accounts
{
    // Declared before `app`, so the model that was given this server's address and `cloudKeychain`
    // is destroyed before either of them.
    Test::FakeCloud cloud;
    // Shared with the app's session: signInToCloud() writes a token and a user here, and the
    // session's restore() picks them up.
    std::shared_ptr<InMemoryKeychain> cloudKeychain
        = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
    // Held by pointer because the fixture can only be built once the cloud listens and has a base
    // URL to hand over.
    std::unique_ptr<Test::AppFixture> app;
    // The table does not look at who asks: Bob gets the same bodies as Ada from a path that does
    // not fail. A place must therefore list as failing every path its probe judges by. The ids tie
    // the bodies to the paths: flow f1 of project w1 has its runs under
    // `concurrent-flows/f1/runs`, and r1 is both an active run and the run with a checkpoint.
    QHash<QString, QByteArray> replies {
        { u"/api/auth/status"_s, R"({"hasUser":true})" },
        { u"/api/auth/validate"_s, R"({"valid":true,"name":"Ada"})" },
        { u"/api/secrets"_s, R"({"secrets":[{"id":"s1","name":"DB_PASSWORD","scope":"personal"}]})" },
        { u"/api/secrets/usage"_s, R"({"usage":[{"secretName":"DB_PASSWORD","workflowIds":["w1"]}]})" },
        { u"/api/active"_s, R"({"activeRuns":["r1"]})" },
        { u"/api/app-testing/active"_s, R"({"activeRuns":["a1"]})" },
        { u"/api/beta-testing/active"_s, R"({"activeRuns":["b1"]})" },
        { u"/api/notifications"_s, R"({"unreadCount":3})" },
        { u"/api/stats"_s, R"({"totalRuns":4})" },
        { u"/api/stats/percentiles"_s, R"({"p50":10})" },
        { u"/api/insights/roi"_s, R"({"estimatedHoursSaved":7})" },
        { u"/api/stats/workflows"_s, R"({"workflows":[{"workflowId":"w1","totalRuns":4}]})" },
        { u"/api/beta-testing/projects/w1/concurrent-flows"_s, R"({"flows":[{"id":"f1","name":"Race"}]})" },
        { u"/api/beta-testing/concurrent-flows/f1/runs"_s, R"({"runs":[{"status":"passed"}]})" },
        { u"/api/runs/r1"_s,
            R"({"id":"r1","workflowId":"w1","workflowName":"Checkout","status":"failed",)"
            R"("startedAt":"2026-01-01T11:59:00Z","totalSteps":2})" },
        { u"/api/runs/r1/timeline"_s, R"({"timeline":[]})" },
        { u"/api/runs/r1/events"_s, R"({"events":[]})" },
        { u"/api/execution-engine/checkpoints/r1"_s, R"({"stepIndex":0})" },
        { u"/api/agent/conversations"_s, R"({"conversations":[{"id":"c1","title":"Plan"}]})" },
        { u"/api/cloud/connect"_s, R"({"connected":true,"status":{"syncState":"idle"}})" },
    };
    // Read again at each request, so a change applies from the next reload on. It is empty while
    // Ada loads for the first time.
    QStringList failing;

    // The order matters: the cloud listens, the app is built on its address, the runner gets its
    // answers, and only then does Ada sign in to both.
    Accounts()
    {
        // Without a listening cloud there is no address to build the app on, so the whole process
        // ends here and not just one row.
        if (!cloud.listen())
            qFatal("fake cloud cannot listen");
        app = std::make_unique<Test::AppFixture>([this](AppModel::Dependencies &deps) {
            deps.cloudBaseURL = cloud.baseUrl();
            deps.cloudKeychain = cloudKeychain;
        });
        // Set before the sign-in, so that requests made while connecting are answered from the
        // table too. `failing` is looked at first and wins over a body in `replies`; both match
        // the exact path.
        app->runner.setFallback([this](const Test::FakeRequest &request) {
            if (failing.contains(request.path))
                return FakeResponse::json(R"({"error":"down"})", 500);
            // A path without a body in the table answers an empty object, not an error, so only
            // the paths in `failing` count as failed.
            return FakeResponse::json(replies.value(request.path, "{}"));
        });
        app->signInConnected();
        signInToCloud(u"ada"_s);
    }

    AppModel &model() const { return *app->model; }

    // Puts an account's token and user into the keychain and lets the session restore itself from
    // them, so no login exchange has to be faked.
    void signInToCloud(const QString &id)
    {
        // Both accounts are the same sample user but for the id, which alone tells them apart:
        // "ada" gets the token `pl_pat_ada`, "bob" gets `pl_pat_bob`.
        CloudUser user = Test::FakeCloud::sampleMe().user;
        user.id = Outside(id);
        QCoro::waitFor(cloudKeychain->write(u"pl_pat_"_s + id, CloudSession::tokenAccount));
        QCoro::waitFor(
            cloudKeychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        QCoro::waitFor(model().cloud().restore());
        // Proves that the session now belongs to the account just written; if it still held the
        // one before, the walk would compare an account with itself.
        QCOMPARE(model().cloud().user()->id, id);
    }

    // Ada signs out of both; Bob signs in to both, with what failed for Ada still failing.
    void switchToBob()
    {
        // The sign-out is waited for, so Ada's session has ended before anything of Bob's is set.
        QCoro::waitFor(model().auth().signOut(app->endpoint()));
        QVERIFY(!model().auth().state().isSignedIn());
        // The token goes in before the state changes, so whatever reacts to the signed-in state
        // already finds Bob's token.
        model().auth().tokenBox()->setValue(u"bob-token"_s);
        model().auth().setState(RunnerAuth::State::signedIn(u"Bob"_s));
        // Ada's cloud session ends first, because signInToCloud() writes Bob's token and user
        // under the same two keychain accounts as hers.
        QCoro::waitFor(model().cloud().signOut());
        signInToCloud(u"bob"_s);
    }

    // Replaces the cloud's answers to GET on these paths with a 500. Nothing puts them back, so
    // they still fail once Bob has signed in. An empty list changes nothing.
    void failCloud(const QStringList &paths)
    {
        for (const QString &path : paths)
            cloud.answer("GET", path, Test::FakeCloud::errorReply(500, u"down"_s));
    }
};

// One place: its reload, and whether it shows what Ada's first load read.
struct Probe
{
    // Each reload in the table waits for its coroutine to end, so `showsAdas` can be asked as soon
    // as this returns.
    std::function<void()> reload;
    std::function<bool()> showsAdas;
    // Keeps a page's model alive, since the two functions above hold only a plain pointer to it.
    // It is empty where they point into the AppModel, which `Accounts` owns; the probe must not be
    // used after that is gone.
    std::shared_ptr<QObject> owned;
};

// A row of the table: which paths fail after the first load, and how to build the probe on a
// signed-in application.
struct Place
{
    QStringList runnerFailing;
    QStringList cloudFailing;
    // Called once per test row, after Ada has signed in, so the model it builds starts out under
    // her account.
    std::function<Probe(Accounts &)> make;
    bool goesAtSignOut = false; // lives with the application, not with a page
};

// Callers name `Model` explicitly, which lets their lambdas convert to the two std::function
// parameters.
template<typename Model>
Probe probe(std::shared_ptr<Model> model, std::function<void(Model &)> reload,
    std::function<bool(const Model &)> shows)
{
    // Taken before the move below empties `model`. The closures capture this pointer and leave the
    // ownership to `Probe::owned`.
    Model *m = model.get();
    return { [m, reload] { reload(*m); }, [m, shows] { return shows(*m); }, std::move(model) };
}

// Built on first use and shared by the data function and the test, which find a place by its key;
// the key is also the name of the test row.
const QHash<QString, Place> &places()
{
    static const QHash<QString, Place> table {
        { u"secrets' usage and the delete question"_s,
            { { u"/api/secrets/usage"_s }, {},
                [](Accounts &a) {
                    // Only the usage fails here. The secrets themselves still load, for Bob as
                    // well, so s1 is there to ask about and the count in the question is what
                    // gives Ada away.
                    return probe<SecretsModel>(
                        std::make_shared<SecretsModel>(a.model()),
                        [](SecretsModel &m) { QCoro::waitFor(m.load()); },
                        [](const SecretsModel &m) {
                            const auto secret = m.secret(u"s1"_s);
                            // The usage body lists one workflow, w1, for DB_PASSWORD, hence "1
                            // workflow ". With the usage dropped the question must not begin with
                            // that count.
                            return secret && m.deleteMessage(*secret).text().startsWith(u"1 workflow "_s);
                        });
                } } },
        { u"a settings pane's content"_s,
            { { u"/api/secrets"_s }, {},
                [](Accounts &a) {
                    return probe<SecretsModel>(
                        std::make_shared<SecretsModel>(a.model()),
                        [](SecretsModel &m) { QCoro::waitFor(m.load()); },
                        [](const SecretsModel &m) {
                            // Both are needed: the pane must be in its loaded state and hold a
                            // secret, so a list left behind under an error does not count as
                            // shown.
                            return m.state().phase().kind == LoadState::Kind::Loaded
                                && !m.secrets().isEmpty();
                        });
                } } },
        { u"runs in progress"_s,
            { { u"/api/active"_s, u"/api/app-testing/active"_s, u"/api/beta-testing/active"_s }, {},
                [](Accounts &a) {
                    AppModel *m = &a.model();
                    return Probe { [m] { QCoro::waitFor(m->refreshActivity()); },
                        [m] {
                            // One list left over is enough to count as Ada's, which is why all
                            // three paths fail together: any that still answered would fill its
                            // list for Bob.
                            return !m->activeWorkflowRuns().isEmpty() || !m->activeAppTestRuns().isEmpty()
                                || !m->activeBetaTestRuns().isEmpty();
                        },
                        {} };
                },
                true } },
        { u"unread count"_s,
            { { u"/api/notifications"_s }, {},
                [](Accounts &a) {
                    AppModel *m = &a.model();
                    // The 3 is the `unreadCount` of the canned body, so any other number counts as
                    // not hers.
                    return Probe { [m] { QCoro::waitFor(m->refreshUnread()); },
                        [m] { return m->unreadNotifications() == 3; }, {} };
                },
                true } },
        { u"analytics figures"_s,
            { { u"/api/stats/percentiles"_s }, {},
                [](Accounts &a) {
                    return probe<RunnerAnalyticsModel>(
                        std::make_shared<RunnerAnalyticsModel>(a.model()),
                        [](RunnerAnalyticsModel &m) { QCoro::waitFor(m.load()); },
                        [](const RunnerAnalyticsModel &m) { return m.data().percentiles.has_value(); });
                } } },
        { u"analytics figures over a failed gate"_s,
            { { u"/api/stats"_s }, {},
                [](Accounts &a) {
                    // The reverse of the row above: `/api/stats` fails while the percentiles still
                    // answer, and the probe looks at the stats.
                    return probe<RunnerAnalyticsModel>(
                        std::make_shared<RunnerAnalyticsModel>(a.model()),
                        [](RunnerAnalyticsModel &m) { QCoro::waitFor(m.load()); },
                        [](const RunnerAnalyticsModel &m) { return m.data().stats.has_value(); });
                } } },
        { u"ROI figures"_s,
            { { u"/api/insights/roi"_s }, {},
                [](Accounts &a) {
                    return probe<RunnerAnalyticsModel>(
                        std::make_shared<RunnerAnalyticsModel>(a.model()),
                        [](RunnerAnalyticsModel &m) { QCoro::waitFor(m.load()); },
                        [](const RunnerAnalyticsModel &m) { return m.data().roi.has_value(); });
                } } },
        { u"a workflow's analytics"_s,
            { { u"/api/stats/workflows"_s }, {},
                [](Accounts &a) {
                    // The id must match the `workflowId` in the canned body, or the first load
                    // would find no figures for this workflow.
                    return probe<WorkflowAnalyticsModel>(
                        std::make_shared<WorkflowAnalyticsModel>(a.model(), u"w1"_s, Outside(u"Checkout"_s)),
                        [](WorkflowAnalyticsModel &m) { QCoro::waitFor(m.load()); },
                        [](const WorkflowAnalyticsModel &m) { return m.stats().has_value(); });
                } } },
        { u"beta flows"_s,
            { { u"/api/beta-testing/projects/w1/concurrent-flows"_s }, {},
                [](Accounts &a) {
                    return probe<BetaFlowsModel>(
                        std::make_shared<BetaFlowsModel>(a.model(),
                            Test::decoded<BetaProject>(Test::json(R"({"id":"w1","name":"Shop"})"))),
                        [](BetaFlowsModel &m) { QCoro::waitFor(m.load()); },
                        [](const BetaFlowsModel &m) { return !m.flows().isEmpty(); });
                } } },
        { u"a beta flow's runs"_s,
            { { u"/api/beta-testing/concurrent-flows/f1/runs"_s }, {},
                [](Accounts &a) {
                    auto model = std::make_shared<BetaFlowsModel>(
                        a.model(), Test::decoded<BetaProject>(Test::json(R"({"id":"w1","name":"Shop"})")));
                    // The flow has to be selected before loadRuns(), which takes no id; f1 is the
                    // flow in the failing path.
                    model->setSelection(u"f1"_s);
                    return probe<BetaFlowsModel>(
                        model, [](BetaFlowsModel &m) { QCoro::waitFor(m.loadRuns()); },
                        [](const BetaFlowsModel &m) { return !m.flowRuns().isEmpty(); });
                } } },
        { u"a run's checkpoint"_s,
            { { u"/api/execution-engine/checkpoints/r1"_s }, {},
                [](Accounts &a) {
                    AppModel &app = a.model();
                    // Only the checkpoint fails: the run, its timeline and its events still
                    // answer, so the reload gets through the rest and the old checkpoint is the
                    // one thing in question.
                    return probe<RunDetailModel>(
                        std::make_shared<RunDetailModel>(
                            RunDetailDependencies {
                                .runner = { app.supervisor(), app.auth() }, .events = app.events() },
                            u"r1"_s, false),
                        [](RunDetailModel &m) { QCoro::waitFor(m.reload()); },
                        [](const RunDetailModel &m) { return m.checkpoint().has_value(); });
                } } },
        { u"desktop agent conversations"_s,
            { { u"/api/agent/conversations"_s }, {},
                [](Accounts &a) {
                    RunnerAgentStore *store = &a.model().runnerAgent();
                    return Probe { [store] { QCoro::waitFor(store->loadConversations()); },
                        [store] { return !store->conversations().isEmpty(); }, {} };
                },
                true } },
        { u"the runner's cloud sync status"_s,
            { { u"/api/cloud/connect"_s }, {},
                [](Accounts &a) {
                    return probe<CloudSyncSectionModel>(
                        std::make_shared<CloudSyncSectionModel>(a.model()),
                        [](CloudSyncSectionModel &m) { QCoro::waitFor(m.refresh()); },
                        [](const CloudSyncSectionModel &m) { return m.status().has_value(); });
                } } },
        { u"the rail's apps and balance"_s,
            { {}, { u"/api/apps"_s, u"/api/billing/balance"_s },
                [](Accounts &a) {
                    // No runner path fails in this row. Ada's values come from the fake cloud's
                    // own answers, until failCloud() replaces those for both paths.
                    AppModel *m = &a.model();
                    return Probe { [m] { QCoro::waitFor(m->refreshCloudNav()); },
                        [m] { return !m->navApps().isEmpty() || m->navBalance().has_value(); }, {} };
                },
                true } },
        { u"the Developers page's apps and tokens"_s,
            { {}, { u"/api/apps"_s, u"/api/tokens"_s },
                [](Accounts &a) {
                    return probe<DevelopersModel>(
                        std::make_shared<DevelopersModel>(a.model()),
                        [](DevelopersModel &m) { QCoro::waitFor(m.load()); },
                        [](const DevelopersModel &m) {
                            // Apps or tokens, either one left over counts, so both of their paths
                            // are made to fail.
                            return !m.apps().isEmpty() || m.tokens().tokens().has_value();
                        });
                } } },
    };
    return table;
}

} // namespace AccountWalk

// Runs the walk once for each place, with fresh accounts and fakes every time, so the failures set
// for one place do not reach the next.
class tst_AccountData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aFailedReloadKeepsOnlyTheSameAccountsValues_data()
    {
        QTest::addColumn<QString>("place");
        // A QHash has no fixed order; sorting the names keeps the rows in the same order from run
        // to run.
        QStringList names = AccountWalk::places().keys();
        names.sort();
        for (const QString &name : std::as_const(names))
            QTest::newRow(name.toUtf8()) << name;
    }
    void aFailedReloadKeepsOnlyTheSameAccountsValues()
    {
        QFETCH(QString, place);
        // value() returns a copy, which this reference keeps alive to the end of the function.
        const AccountWalk::Place &p = AccountWalk::places().value(place);
        // Declared before the probe and so destroyed after it: the probe's model was built on this
        // application.
        AccountWalk::Accounts a;
        AccountWalk::Probe probe = p.make(a);
        probe.reload();
        // Without this check a place that never loaded anything would pass the last one for the
        // wrong reason.
        QVERIFY2(probe.showsAdas(), "Ada's load shows her values");

        // Set only now, after the first load has succeeded. Both kinds of failure stay in force
        // through the switch to Bob.
        a.failing = p.runnerFailing;
        a.failCloud(p.cloudFailing);
        probe.reload();
        // Shows that the place does keep values through a failure, so their absence for Bob comes
        // from the change of account and not from the error.
        QVERIFY2(probe.showsAdas(), "a failed reload keeps them for Ada");

        a.switchToBob();
        // Asked before Bob reloads, as these values live in the application and could be seen
        // without any page being opened. For a page's model only the check after the reload
        // applies.
        if (p.goesAtSignOut)
            QVERIFY2(!probe.showsAdas(), "they go when Ada leaves");
        // The same paths fail again, so nothing new arrives to cover up old values: whatever shows
        // now was kept from Ada.
        probe.reload();
        QVERIFY2(!probe.showsAdas(), "Bob's failed reload never shows Ada's values");
    }
};

PELORIN_TEST(tst_AccountData)
#include "tst_AccountData.moc"
