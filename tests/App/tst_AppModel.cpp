/*
 * Runs an AppModel against a fake runner, a fake cloud, a manual clock and a window host that
 * records its calls, and checks what the model requests, posts, stores and selects. A test builds
 * a Harness, adds routes or stored defaults, then calls make() for a bare model or ready() for one
 * attached and signed in to the runner. Runner events go straight into handle(), while polls and
 * probes travel as requests the fake servers log. The polls follow the manual clock and the
 * answers come through the event loop, so tests alternate clock steps with settle() before they
 * read a result. Routes can be replaced at any point, which is how a poll that worked is made to
 * fail later.
 */
#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "AppModel/Notifier.h"
#include "AppModel/RunsNavigation.h"
#include "FakeCloud.h"
#include "FakeServer.h"
#include "ManualClock.h"
#include "PelorinKit/CloudSession.h"
#include "ReservedPort.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerEvent.h"
#include "Runner/RunnerSupervisor.h"
#include "SettleRequests.h"
#include "Shared/InMemoryKeychain.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;

namespace {

// A value drawn from a range comes out as the lower bound, so whatever the model randomises is the
// same on each run.
struct FixedRandom final : RandomSource
{
    double uniform(double low, double) override { return low; }
};

// Reports the window state a test sets and records the calls in order. showMainWindow() doesn't
// change `window`, so a test that needs the window visible afterwards sets it itself.
class FakeWindows final : public WindowHost
{
public:
    MainWindow window = MainWindow::None;
    bool active = false;
    QStringList calls;

    MainWindow mainWindow() const override { return window; }
    void showMainWindow(bool activate) override
    {
        calls.append(activate ? QStringLiteral("show+activate") : QStringLiteral("show"));
    }
    void activateApplication() override { calls.append(QStringLiteral("activate")); }
    bool isApplicationActive() const override { return active; }
    void requestAttention() override { calls.append(QStringLiteral("attention")); }
};

// A model over a temporary defaults file, attached (never launching) to a fake runner on a free
// port, with a fake cloud and a manual clock.
struct Harness
{
    // The order of these members matters: defaults refers to clock, and the model gets plain
    // pointers to defaults, clock and random, so they are declared before it and outlive it.
    QTemporaryDir dir;
    Test::ManualClock clock;
    FixedRandom random;
    Test::FakeServer runner;
    Test::FakeCloud cloud;
    // Shared with the model's cloud session: what signInToCloud() writes here is what restore()
    // reads back.
    std::shared_ptr<InMemoryKeychain> keychain
        = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
    // Built in the constructor body, and replaced by tests that prepare the file themselves.
    // Replace it only before make(), because the model keeps the plain pointer it was given there.
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppModel> model;
    FakeWindows windows;
    QList<Notifier::Notification> posted;
    QList<QUrl> opened;
    Test::ReservedPort reservedPort; // nobody answers there until the fake runner listens
    // Initialised from reservedPort, so it must stay declared after it. ready() overwrites it with
    // the port the fake runner really got.
    int port = reservedPort.port();

    Harness()
    {
        // The variable belongs to the whole process, so two harnesses can't live side by side: the
        // second would redirect the first, and whichever ended first would unset it for both.
        qputenv("PELORIN_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")), clock);
        runner.route("GET", QStringLiteral("/api/health"), Test::FakeResponse::json(R"({"status":"ok"})"));
        runner.acceptWebSockets();
        cloud.listen();
    }
    ~Harness()
    {
        // windows, posted and opened are declared after model and would be destroyed before it,
        // while the model still holds a pointer to the one and callbacks into the others. Ending
        // the model here, first, keeps all three alive for as long as it can call them.
        model.reset();
        qunsetenv("PELORIN_HOME");
    }

    AppModel &make()
    {
        AppModel::Dependencies deps;
        deps.defaults = defaults.get();
        deps.clock = &clock;
        deps.random = &random;
        // The number is copied now, so ready() has to listen and update port before it calls
        // make(). A bare make() leaves the reserved port, where nothing answers, and the runner
        // stays unready.
        deps.supervisor.defaultPort = port;
        deps.supervisor.storedConnectionMode = [] { return QStringLiteral("attachOnly"); };
        deps.cloudBaseURL = cloud.baseUrl();
        deps.cloudKeychain = keychain;
        deps.openExternal = [this](const QUrl &url) { opened.append(url); };
        model = std::make_unique<AppModel>(std::move(deps));
        model->setWindowHost(&windows);
        // Notifications land in `posted` instead of on the desktop. This replaces the callback
        // after construction, so `posted` holds what the model delivers from here on.
        model->notifier().deliver = [this](const Notifier::Notification &n) { posted.append(n); };
        return *model;
    }

    // The runner attached and its account signed in; `cloudUser` signed in to the cloud first.
    AppModel &ready(const QString &cloudUser = {})
    {
        // Listening on a port picked earlier could race another process for it.
        if (!runner.listen())
            qFatal("fake runner cannot listen");
        port = runner.port();
        auto &m = make();
        if (!cloudUser.isEmpty())
            signInToCloud(cloudUser);
        // The runner account is put in place by hand, with no sign-in request, and before
        // launch(), so the model is already signed in when it attaches. A cloud user, if asked
        // for, is restored earlier still, so that work done on the runner becoming ready already
        // knows who is signed in.
        m.auth().tokenBox()->setValue(QStringLiteral("session-token"));
        m.auth().setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        m.launch();
        runUntil([&] { return m.isRunnerReady(); });
        settle();
        return m;
    }

    // Moves the clock a tenth of a second at a time until `done`, at most `maxVirtualMs` in all,
    // letting every request answer before each check.
    bool runUntil(const std::function<bool()> &done, qint64 maxVirtualMs = 10000)
    {
        // Settles and checks before it moves the clock, so a limit of 0 means one settle and one
        // check with no time passing: tests use that to show something happens at once. With the
        // default 10000 it checks at 0, 100, and so on up to 10000, which is 101 checks and 100
        // clock steps.
        for (qint64 t = 0;; t += 100) {
            settle();
            if (done() || t >= maxVirtualMs)
                return done();
            clock.advance(100);
        }
    }

    // Moves the clock in steps, letting requests answer in between: for the tests that show which
    // requests a span of time brings and which it does not.
    void advance(qint64 ms)
    {
        // Moves in whole steps of 500 ms: 25000 is 50 steps, while 700 would move the clock 1000.
        // Settling after each step lets one poll's answer be handled before the next is due; a
        // single big jump would not show how many requests a span brings.
        for (qint64 t = 0; t < ms; t += 500) {
            clock.advance(500);
            settle();
        }
    }

    // Lets every request in flight answer, and its answer be handled, without moving the clock: the
    // tests then show that nothing more is sent or changed.
    void settle()
    {
        // QFAIL returns from this function alone: the test is recorded as failed, but its caller
        // runs on to its next line.
        if (!Test::settleRequests({ &runner, &cloud.server() }))
            QFAIL("a request to the runner or the cloud is still unanswered");
    }

    QStringList paths(const QByteArray &method = "GET") const
    {
        QStringList out;
        for (const auto &request : runner.requests()) {
            // Health checks and the event stream are left out because they belong to the
            // connection and would blur the counts. The paths are raw, so escapes stay as sent
            // ("/api/runs/a%3Fb"), and repeated requests appear repeatedly, which the counting
            // tests rely on.
            if (request.method == method && request.rawPath != "/api/health" && request.rawPath != "/events")
                out.append(QString::fromUtf8(request.rawPath));
        }
        return out;
    }

    void signInToCloud(const QString &id)
    {
        // Signs in the way a relaunch does: token and encoded user go into the keychain, then the
        // session restores from it. The sample user is kept apart from its id, so "A" and "B"
        // differ in nothing else. It needs a model, so make() comes first.
        CloudUser user = Test::FakeCloud::sampleMe().user;
        user.id = Outside(id);
        QCoro::waitFor(keychain->write(QStringLiteral("pl_pat_secret"), CloudSession::tokenAccount));
        QCoro::waitFor(
            keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        QCoro::waitFor(model->cloud().restore());
    }
};

// The parsed value is dereferenced unchecked, so the text must be valid JSON, though its members
// may be missing or of the wrong type. The event's time is the real time, not the manual clock's.
RunnerEvent runnerEvent(const QByteArray &json)
{
    return RunnerEvent::fromPayload(*JSONValue::parse(json), QDateTime::currentDateTimeUtc());
}

} // namespace

class tst_AppModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A stored value counts only when type and case both match; otherwise that setting falls back
    // by itself to System, Overview or a closed agent panel.
    void storedAppearanceAndStartPage_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<SidebarItem>("page");
        QTest::addColumn<bool>("agentOpen");
        QTest::newRow("nothing stored")
            << QByteArray("{}") << Appearance::System << SidebarItem::Overview << false;
        QTest::newRow("dark, workflows, agent open")
            << QByteArray(R"({"appearance":"dark","initialSection":"workflows","agentOpen":true})")
            << Appearance::Dark << SidebarItem::Workflows << true;
        QTest::newRow("case differs: no match")
            << QByteArray(R"({"appearance":"Dark","initialSection":"Workflows"})") << Appearance::System
            << SidebarItem::Overview << false;
        QTest::newRow("wrong types") << QByteArray(
            R"({"appearance":1,"initialSection":["runs"],"agentOpen":"yes"})")
                                     << Appearance::System << SidebarItem::Overview << false;
    }
    void storedAppearanceAndStartPage()
    {
        QFETCH(QByteArray, file);
        QFETCH(Appearance, appearance);
        QFETCH(SidebarItem, page);
        QFETCH(bool, agentOpen);
        Harness h;
        QFile f(h.dir.filePath(QStringLiteral("defaults.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        // The harness opened its defaults before this file was written, so they are opened again
        // here to read it, and before make() takes the pointer.
        h.defaults = std::make_unique<UserDefaults>(f.fileName(), h.clock);
        auto &m = h.make();
        QCOMPARE(m.appearance(), appearance);
        QCOMPARE(m.selection(), std::optional(page));
        QCOMPARE(m.agentOpen(), agentOpen);
    }

    void selectingAPageClearsDetailNoticeAndTargets()
    {
        Harness h;
        auto &m = h.make();
        m.setSelection(SidebarItem::CloudErrors);
        // Pinned after the page is selected, because selecting a page clears the pin. With error
        // 42 pinned, the web path is the detail's, "/errors/42".
        m.setPinnedDetail(PinnedDetail(PinnedError { 42 }));
        QCOMPARE(m.webPath(), QStringLiteral("/errors/42"));
        m.setNavigationNotice(ShownText::ours(QStringLiteral("gone")));
        m.deepLinks().setId(DeepLinks::Target::AppTestRun, QStringLiteral("r1"));
        QSignalSpy selection(&m, &AppModel::selectionChanged);
        // Selecting the page already shown emits no change, yet still clears the pinned detail,
        // the notice and the deep link targets, so a click on the current page leads back from a
        // detail to its list.
        m.setSelection(SidebarItem::CloudErrors); // the same page again
        QCOMPARE(selection.size(), 0);
        QVERIFY(!m.pinnedDetail());
        QVERIFY(!m.navigationNotice());
        QVERIFY(!m.deepLinks().id(DeepLinks::Target::AppTestRun));
        QCOMPARE(m.webPath(), QStringLiteral("/errors"));

        m.auth().setState(RunnerAuth::State::signedIn(QStringLiteral("Ada"))); // the lists are an account's
        QSignalSpy runs(&m, &AppModel::activeRunsChanged);
        // Three of these four calls signal: the first fills the list, the equal repeat is silent,
        // the reversed order counts as a change, and the beta run is the third. The jobs then add
        // up across the lists: 2 workflow runs and 1 beta run make 3.
        m.setActiveWorkflowRuns({ "a", "b" });
        m.setActiveWorkflowRuns({ "a", "b" });
        m.setActiveWorkflowRuns({ "b", "a" });
        m.setActiveBetaTestRuns({ "c" });
        QCOMPARE(runs.size(), 3);
        QCOMPARE(m.runningJobs(), 3);

        m.setAgentOpen(false); // equal, still stored
        QCOMPARE(h.defaults->raw(QStringLiteral("agentOpen")), std::optional(JSONValue(false)));
    }

    void runEndingsNotifyOnceAndRefreshActivity_data()
    {
        // Each row pairs one event with the notification it should give and whether it should make
        // the model ask the runner for its active runs again. The two are independent: a run's
        // start refreshes without a notification, and a finished step does neither.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title"); // empty: no notification
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("refresh");
        QTest::newRow("app test still running")
            << QByteArray(R"({"type":"app_test_progress","runId":"r","status":"running"})") << QString()
            << QString() << false;
        QTest::newRow("app test passed, total from counts") << QByteArray(
            R"({"type":"app_test_progress","runId":"r","status":"completed","scenariosPassed":8})")
                                                            << "App test passed"
                                                            << "8 of 8 scenarios passed, 0 failed." << true;
        // The title follows the failures, not the status: a completed run with 2 failed scenarios
        // is a failed test. The total is passed plus failed, here 8 + 2 = 10, and a missing count
        // is 0, so the row above reads 8 of 8.
        QTest::newRow("app test failed") << QByteArray(
            R"({"type":"app_test_progress","runId":"r","status":"completed","scenariosPassed":8,"scenariosFailed":2})")
                                         << "App test failed"
                                         << "8 of 10 scenarios passed, 2 failed." << true;
        // Without a run id an ending neither notifies nor refreshes, as there is no run to tell it
        // apart by.
        QTest::newRow("app test without run id")
            << QByteArray(R"({"type":"app_test_progress","status":"completed"})") << QString() << QString()
            << false;
        // Missing counts read as 0. Zero takes the plural ("0 pages") and one the singular ("1
        // finding"); the next two rows cover the other combinations.
        QTest::newRow("beta finished, counts missing") << QByteArray(
            R"({"type":"beta_test_progress","runId":"b","status":"completed","findingsCount":1})")
                                                       << "Beta test finished"
                                                       << "1 finding (0 critical) across 0 pages." << true;
        QTest::newRow("beta finished, several") << QByteArray(
            R"({"type":"beta_test_progress","runId":"b","status":"completed","findingsCount":3,"criticalCount":2,"pagesVisited":12})")
                                                << "Beta test finished"
                                                << "3 findings (2 critical) across 12 pages." << true;
        QTest::newRow("beta finished, one of each") << QByteArray(
            R"({"type":"beta_test_progress","runId":"b","status":"completed","findingsCount":1,"criticalCount":1,"pagesVisited":1})")
                                                    << "Beta test finished"
                                                    << "1 finding (1 critical) across 1 page." << true;
        QTest::newRow("beta failed, phase detail") << QByteArray(
            R"({"type":"beta_test_progress","runId":"b","status":"failed","phaseDetail":"crawl"})")
                                                   << "Beta test failed"
                                                   << "crawl" << true;
        QTest::newRow("beta stopped, no detail")
            << QByteArray(R"({"type":"beta_test_progress","runId":"b","status":"stopped"})")
            << "Beta test stopped"
            << "The run did not complete." << true;
        QTest::newRow("workflow stopped")
            << QByteArray(R"({"type":"run_stopped","runId":"w"})") << "Workflow run stopped"
            << "The workflow did not finish." << true;
        QTest::newRow("workflow timed out")
            << QByteArray(R"({"type":"run_timed_out","runId":"w"})") << "Workflow run timed out"
            << "The workflow did not finish." << true;
        QTest::newRow("workflow complete without status")
            << QByteArray(R"({"type":"run_complete","runId":"w"})") << "Workflow run completed"
            << "All steps completed." << true;
        // The status begins with a character that closes a text isolate and one that forces
        // right-to-left display, which could reorder the words around it. The expected title drops
        // both, turns the underscore into a space and encloses the rest in an isolate pair of its
        // own. A status that isn't a known success gets the body of an unfinished run.
        QTest::newRow("workflow complete, the runner's status")
            << QByteArray(R"({"type":"run_complete","runId":"w","status":"\u2069\u202Edeliaf_ylraen"})")
            << QStringLiteral("Workflow run \u2068deliaf ylraen\u2069") << "The workflow did not finish."
            << true;
        QTest::newRow("workflow failed, nested error")
            << QByteArray(R"({"type":"run_failed","runId":"w","payload":{"error":"boom"}})")
            << "Workflow run failed"
            << "boom" << true;
        QTest::newRow("workflow ending without run id")
            << QByteArray(R"({"type":"run_failed"})") << QString() << QString() << false;
        // Members of the wrong type are read as absent: the text "x" counts as 0 passed and the
        // array is no error text. With 0 failures the test still counts as passed.
        QTest::newRow("ill-typed members") << QByteArray(
            R"({"type":"app_test_progress","runId":"r","status":"completed","scenariosPassed":"x","error":[1]})")
                                           << "App test passed"
                                           << "0 of 0 scenarios passed, 0 failed." << true;
        QTest::newRow("run started") << QByteArray(R"({"type":"run_started","runId":"w"})") << QString()
                                     << QString() << true;
        QTest::newRow("step completed")
            << QByteArray(R"({"type":"step_completed"})") << QString() << QString() << false;
    }
    void runEndingsNotifyOnceAndRefreshActivity()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, refresh);
        Harness h;
        auto &m = h.ready();
        // The launch's pass is past: an event refreshes at once.
        h.clock.advance(AppModel::activityGap.count());
        // Requests from the launch are forgotten here and the clock stands still from now on, so a
        // request for the active runs seen below comes from the event and not from the periodic
        // poll.
        h.runner.clearRequests();
        m.handle(runnerEvent(json));
        m.handle(runnerEvent(json)); // delivered twice: one notification
        h.settle();
        QCOMPARE(h.posted.size(), title.isEmpty() ? 0 : 1);
        if (!title.isEmpty()) {
            QCOMPARE(h.posted[0].title, title);
            QCOMPARE(h.posted[0].body, body);
        }
        // This is checked even where no notification is expected, since rows such as "run started"
        // refresh silently.
        QCOMPARE(h.paths().contains(QStringLiteral("/api/active")), refresh);
    }

    // The runner's text as a whole body: a megabyte, or hundreds of lines, goes to the notification
    // server as its start; markup goes as the characters it is (the server's escaping is its own).
    void runnerTextsInABodyAreBounded_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("members"); // %1: the planted text, as JSON
        QTest::newRow("app test error") << "app_test_progress"
                                        << R"("status":"failed","error":%1)";
        QTest::newRow("beta phase detail") << "beta_test_progress"
                                           << R"("status":"failed","phaseDetail":%1)";
        QTest::newRow("workflow nested error") << "run_failed"
                                               << R"("payload":{"error":%1})";
    }
    void runnerTextsInABodyAreBounded()
    {
        QFETCH(QString, type);
        QFETCH(QString, members);
        const QString markup = QStringLiteral("<b>x</b> & <img src=a>");
        // Three texts: one far too long (over a million characters), one with far too many lines
        // (300), and the short markup alone, which has to arrive unchanged.
        const QList<QString> planted { markup + QString(1 << 20, u'e'),
            QStringList(300, QStringLiteral("line")).join(u'\n'), markup };
        for (const QString &text : planted) {
            Harness h;
            auto &m = h.make();
            // The planted text is put into `members` first, and the outer arg() fills %1 and %2 in
            // a single pass, so nothing inside the text is taken for a placeholder. serialize()
            // supplies the JSON quotes and escapes, which is why the templates have none around
            // %1.
            const QString json = QStringLiteral(R"({"type":"%1","runId":"r",%2})")
                                     .arg(type, members.arg(QString::fromUtf8(*JSONValue(text).serialize())));
            m.handle(runnerEvent(json.toUtf8()));
            QCOMPARE(h.posted.size(), 1);
            const QString &body = h.posted[0].body;
            // A cut body may be one character longer than the limit. The line check below is
            // strict because n line breaks make n + 1 lines: fewer breaks than bodyLines means at
            // most bodyLines lines.
            QVERIFY2(body.size() <= Notifier::bodyLimit + 1, qPrintable(QString::number(body.size())));
            QVERIFY2(body.count(u'\n') < Notifier::bodyLines, qPrintable(QString::number(body.count(u'\n'))));
            QVERIFY2(body.startsWith(text.left(20)), qPrintable(body.left(40)));
            if (text.size() < Notifier::bodyLimit)
                QCOMPARE(body, text);
        }
    }

    void workflowRunNotifiesForTheFirstEndingOnly()
    {
        Harness h;
        auto &m = h.make();
        // Two different endings of the same run: the first one told wins, so a late "stopped"
        // doesn't announce a second time a run already reported as failed.
        m.handle(runnerEvent(R"({"type":"run_failed","runId":"w"})"));
        m.handle(runnerEvent(R"({"type":"run_stopped","runId":"w"})"));
        QCOMPARE(h.posted.size(), 1);
        QCOMPARE(h.posted[0].userInfo.value(QStringLiteral("kind")), QStringLiteral("workflow"));
    }

    void switchedOffNotificationsStillPostApprovals()
    {
        Harness h;
        h.defaults->set(Notifier::notificationsEnabledSetting, false);
        auto &m = h.make();
        m.handle(runnerEvent(R"({"type":"run_completed","runId":"w"})"));
        QCOMPARE(h.posted.size(), 0);
        // The run is marked as told although the switch kept it from being posted. The key is the
        // run id with "-wf" appended, so "w" becomes "w-wf".
        QVERIFY(m.notified().contains(QStringLiteral("w-wf")));

        // A minimised window hides the approval even though the application is active. It is
        // posted despite the switch, and the window is shown without being activated, followed by
        // a request for attention.
        h.windows.window = WindowHost::MainWindow::Minimised;
        h.windows.active = true;
        m.confirmationArrived(QStringLiteral("Approve?"), QStringLiteral("Click"), std::nullopt);
        QCOMPARE(h.posted.size(), 1);
        QCOMPARE(h.windows.calls, QStringList({ "show", "attention" }));

        h.windows.calls.clear();
        h.windows.window = WindowHost::MainWindow::Visible;
        m.confirmationArrived(QStringLiteral("Approve?"), QStringLiteral("Click"), std::nullopt);
        QCOMPARE(h.posted.size(), 1); // seen already: no alert
        QVERIFY(h.windows.calls.isEmpty());
    }

    // A failed poll keeps each list while the runner stays ready.
    void aFailedActivityPollKeepsTheLists()
    {
        Harness h;
        const QStringList paths { "/api/active", "/api/app-testing/active", "/api/beta-testing/active" };
        for (const QString &path : paths)
            h.runner.route("GET", path, Test::FakeResponse::json(R"({"activeRuns":["r1"]})"));
        auto &m = h.ready();
        // The three lists are compared as one value, so a poll that emptied just one of them would
        // show.
        const auto all = [&] {
            return QList { m.activeWorkflowRuns(), m.activeAppTestRuns(), m.activeBetaTestRuns() };
        };
        const QList<QStringList> listed(3, QStringList { "r1" });
        QVERIFY(h.runUntil([&] { return all() == listed; }));
        for (const QString &path : paths)
            h.runner.route("GET", path, Test::FakeResponse::json("{}", 500));
        h.runner.clearRequests();
        // The second poll starts once the first has answered.
        QVERIFY(h.runUntil([&] { return h.paths().count(paths.last()) >= 2; }));
        QCOMPARE(all(), listed);
    }

    // A session the runner has ended is ended here by the background polls' 401s too, so nothing
    // stays answerable until its own request meets one.
    void aBackgroundPoll401EndsTheSession_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *path :
            { "/api/active", "/api/app-testing/active", "/api/beta-testing/active", "/api/notifications" })
            QTest::newRow(path) << QString::fromLatin1(path);
    }

    void aBackgroundPoll401EndsTheSession()
    {
        QFETCH(QString, path);
        Harness h;
        auto &m = h.ready();
        QVERIFY(m.isRunnerReady());
        // Replaced after ready(), because a 401 during the launch would end the session before the
        // test begins.
        h.runner.route("GET", path, Test::FakeResponse::json(R"({"error":"Session expired"})", 401));
        // The unread count has a request of its own; the other three paths are all asked by one
        // refreshActivity() pass, whichever of them answers 401. detach() starts the coroutine
        // without waiting, and QTRY_COMPARE then gives its answer time to arrive.
        if (path == u"/api/notifications")
            detach(m.refreshUnread());
        else
            detach(m.refreshActivity());
        QTRY_COMPARE(m.auth().state().kind, RunnerAuth::State::Kind::NeedsLogin);
        QVERIFY(!m.isRunnerReady());
    }

    void activityListsFollowTheRunner()
    {
        Harness h;
        h.runner.route(
            "GET", QStringLiteral("/api/active"), Test::FakeResponse::json(R"({"activeRuns":["w1","w2"]})"));
        // The app test poll fails and the beta answer is an array instead of an object. Both leave
        // their list as it was, empty here, and neither keeps the workflow runs of the same pass
        // from being applied.
        h.runner.route("GET", QStringLiteral("/api/app-testing/active"), Test::FakeResponse::json("{}", 500));
        h.runner.route("GET", QStringLiteral("/api/beta-testing/active"), Test::FakeResponse::json(R"([1])"));
        h.runner.route(
            "GET", QStringLiteral("/api/notifications"), Test::FakeResponse::json(R"({"unreadCount":4})"));
        auto &m = h.ready();
        QVERIFY(h.runUntil([&] { return m.unreadNotifications() == 4; }));
        QCOMPARE(m.activeWorkflowRuns(), QStringList({ "w1", "w2" }));
        QVERIFY(m.activeAppTestRuns().isEmpty());
        QVERIFY(m.activeBetaTestRuns().isEmpty());

        // The unread count is asked again only after 30 s, whatever the 5 s poll does.
        h.runner.clearRequests();
        // In 25 s the 5 s poll asks for the active runs at least 4 times, while the unread count
        // isn't due. The wait further down adds up to 10 s, which takes the clock past the 30 s
        // mark.
        h.advance(25000);
        h.settle();
        QCOMPARE(h.paths().count(QStringLiteral("/api/notifications")), 0);
        QVERIFY(h.paths().count(QStringLiteral("/api/active")) >= 4);
        QVERIFY(h.runUntil([&] { return h.paths().contains(QStringLiteral("/api/notifications")); }, 10000));

        // A notification event asks at once.
        h.runner.clearRequests();
        m.handle(runnerEvent(R"({"type":"notification"})"));
        // The limit of 0 keeps the clock still, so the request can't be the periodic one falling
        // due.
        QVERIFY(h.runUntil([&] { return h.paths().contains(QStringLiteral("/api/notifications")); }, 0));

        // The runner gone: lists and count empty (a pass in flight meanwhile included), nothing sent.
        m.auth().setState(RunnerAuth::State::of(RunnerAuth::State::Kind::NeedsLogin));
        QVERIFY(h.runUntil([&] { return m.activeWorkflowRuns().isEmpty() && m.unreadNotifications() == 0; }));
        h.runner.clearRequests();
        // A whole poll period passes, so a poll still running after the sign-out would show up in
        // paths().
        h.advance(5000);
        h.settle();
        QVERIFY(m.activeWorkflowRuns().isEmpty());
        QCOMPARE(m.unreadNotifications(), 0);
        QVERIFY(h.paths().isEmpty());
    }

    void failedActivePollKeepsTheLastKnownRuns()
    {
        Harness h;
        h.runner.route(
            "GET", QStringLiteral("/api/active"), Test::FakeResponse::json(R"({"activeRuns":["w1","w2"]})"));
        auto &m = h.ready();
        QVERIFY(h.runUntil([&] { return m.activeWorkflowRuns() == QStringList({ "w1", "w2" }); }));

        // The runner stays ready while one poll fails: the runs (and the approvals queued for
        // them) stay.
        h.runner.route(
            "GET", QStringLiteral("/api/active"), Test::FakeResponse::json(R"({"error":"busy"})", 500));
        h.runner.clearRequests();
        detach(m.refreshActivity());
        // Waits for the request to arrive and then for its answer to be handled. Without both, the
        // unchanged list below could just mean that the failed poll hadn't run yet.
        QTRY_VERIFY(h.paths().contains(QStringLiteral("/api/active")));
        h.settle();
        QVERIFY(m.isRunnerReady());
        QCOMPARE(m.activeWorkflowRuns(), QStringList({ "w1", "w2" }));
        // A reply of another shape is no list of none: the runs stay too.
        for (const char *shape : { R"("busy")", "{}", R"({"activeRuns":{}})", "<html>" }) {
            // A bare text, an object without the list, a list of the wrong type and no JSON at
            // all, each with status 200: success alone doesn't make an answer a list. A real empty
            // array, at the end of the test, does clear it.
            h.runner.route("GET", QStringLiteral("/api/active"), Test::FakeResponse::json(shape));
            h.runner.clearRequests();
            detach(m.refreshActivity());
            QTRY_VERIFY(h.paths().contains(QStringLiteral("/api/active")));
            h.settle();
            QCOMPARE(m.activeWorkflowRuns(), QStringList({ "w1", "w2" }));
        }
        // The ids are read as texts: a number id is its decimal text, and what has no text form is
        // passed over.
        h.runner.route("GET", QStringLiteral("/api/active"),
            Test::FakeResponse::json(R"({"activeRuns":[42,"w3",null,{}]})"));
        detach(m.refreshActivity());
        QTRY_COMPARE(m.activeWorkflowRuns(), QStringList({ "42", "w3" }));

        // The next answer applies, an empty one too.
        h.runner.route(
            "GET", QStringLiteral("/api/active"), Test::FakeResponse::json(R"({"activeRuns":[]})"));
        detach(m.refreshActivity());
        QTRY_VERIFY(m.activeWorkflowRuns().isEmpty());
    }

    void answersLandingAfterTheRunnerWentAreDropped()
    {
        Harness h;
        h.runner.route(
            "GET", QStringLiteral("/api/active"), Test::FakeResponse::json(R"({"activeRuns":["w"]})"));
        h.runner.route(
            "GET", QStringLiteral("/api/notifications"), Test::FakeResponse::json(R"({"unreadCount":3})"));
        auto &m = h.ready();
        QVERIFY(
            h.runUntil([&] { return m.unreadNotifications() == 3 && !m.activeWorkflowRuns().isEmpty(); }));

        // Both passes are out when the account signs out; their answers must not fill the lists.
        h.runner.route("GET", QStringLiteral("/api/active"),
            Test::FakeResponse::json(R"({"activeRuns":["w","x"]})").withDelay(150));
        h.runner.route("GET", QStringLiteral("/api/notifications"),
            Test::FakeResponse::json(R"({"unreadCount":5})").withDelay(150));
        h.runner.clearRequests();
        detach(m.refreshActivity());
        m.handle(runnerEvent(R"({"type":"notification"})"));
        // Both requests must have reached the runner before the account signs out; otherwise the
        // model might not send them at all and the test would prove nothing. The 150 ms delays
        // above hold the answers back meanwhile.
        QTRY_VERIFY(h.paths().contains(QStringLiteral("/api/active"))
            && h.paths().contains(QStringLiteral("/api/notifications")));
        m.auth().setState(RunnerAuth::State::of(RunnerAuth::State::Kind::NeedsLogin));
        // Signing out empties the lists while the answers are still on their way. settle() then
        // lets "w", "x" and the count of 5 land, and the last two checks show that they were
        // dropped.
        QTRY_VERIFY(m.activeWorkflowRuns().isEmpty() && m.unreadNotifications() == 0);
        h.settle();
        QVERIFY(m.activeWorkflowRuns().isEmpty());
        QCOMPARE(m.unreadNotifications(), 0);
    }

    void eventBurstDoesNotFloodTheRunner()
    {
        Harness h;
        h.runner.route("GET", QStringLiteral("/api/active"),
            Test::FakeResponse::json(R"({"activeRuns":["w"]})").withDelay(20));
        auto &m = h.ready();
        h.runner.clearRequests();
        // All 200 events arrive at one moment of the manual clock while the answer takes 20 ms. At
        // most two passes may result, one under way and one more for what came after it started.
        for (int i = 0; i < 200; ++i)
            m.handle(runnerEvent(R"({"type":"load_test_progress","runId":"l"})"));
        h.settle();
        // Settled twice, as handling the first pass's answer may itself start another.
        h.settle();
        QVERIFY(h.paths().count(QStringLiteral("/api/active")) <= 2);
        QCOMPARE(m.activeWorkflowRuns(), QStringList({ "w" }));
    }

    void eventsSpreadOverTimeRefreshAtMostOncePerGap()
    {
        Harness h;
        // The route captures this by reference, so each answer names the run current at the time
        // of the request, and the list shows which pass was applied last.
        QString run = QStringLiteral("w0");
        h.runner.route("GET", QStringLiteral("/api/active"), [&](const Test::FakeRequest &) {
            return Test::FakeResponse::json(QStringLiteral(R"({"activeRuns":["%1"]})").arg(run).toUtf8());
        });
        auto &m = h.ready();
        h.clock.advance(AppModel::activityGap.count());
        h.runner.clearRequests();

        // Two seconds of events, one every 20 ms.
        const qint64 gap = AppModel::activityGap.count();
        const int events = 100;
        for (int i = 0; i < events; ++i) {
            run = QStringLiteral("w%1").arg(i);
            m.handle(runnerEvent(R"({"type":"run_step_progress","runId":"w"})"));
            h.clock.advance(20);
            h.settle(); // the passes asked meanwhile answer: the test counts how few there are
            if (i == 0) // the first event of a quiet spell asks at once: the clock stands still here
                QTRY_VERIFY_WITH_TIMEOUT(h.paths().contains(QStringLiteral("/api/active")), 10000);
        }
        h.settle();
        // The events span 100 * 20 = 2000 ms, so there may be one pass for each gap in that span,
        // plus the one the first event starts at once. With a gap of 500 ms, for example, that
        // would allow 2000 / 500 + 1 = 5.
        const auto passes = h.paths().count(QStringLiteral("/api/active"));
        QVERIFY2(passes <= events * 20 / gap + 1, qPrintable(QString::number(passes)));

        // The last event is not lost: one more pass after the gap shows the newest answer.
        // (Well before the next 5 s poll.)
        QVERIFY(h.runUntil([&] { return m.activeWorkflowRuns() == QStringList({ "w99" }); }, 3 * gap));

        // An event just after a pass waits for the gap; a caller such as the overview page does not.
        h.settle();
        h.runner.clearRequests();
        run = QStringLiteral("w100");
        m.handle(runnerEvent(R"({"type":"run_step_progress","runId":"w"})"));
        m.handle(runnerEvent(R"({"type":"run_step_progress","runId":"w"})"));
        h.settle();
        // The clock hasn't moved since the last pass, so both events are held back for the gap and
        // nothing has been sent yet.
        QVERIFY(h.paths().isEmpty());
        // A direct call doesn't wait for the gap, and its pass also serves the two waiting events:
        // one request in all, not two.
        detach(m.refreshActivity());
        QTRY_COMPARE_WITH_TIMEOUT(m.activeWorkflowRuns(), QStringList({ "w100" }), 10000);
        h.settle();
        QCOMPARE(h.paths().count(QStringLiteral("/api/active")), 1); // the events joined that pass
    }

    void openHandlesOnlyOurSchemeAndKnownHosts_data()
    {
        // The scheme matches in either case, since QUrl lowers it, but page names must match
        // exactly, so "Runs" changes nothing. Path parts after the page or the run id are ignored.
        // The id is unescaped after the path is split, so "a%2Fb" gives the id "a/b" and not an
        // extra part.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("page"); // raw value; empty: unchanged (overview)
        QTest::addColumn<QString>("route"); // "kind:id"; empty: none
        QTest::newRow("open runs") << "pelorin://open/runs"
                                   << "runs" << QString();
        QTest::newRow("open with extra") << "pelorin://open/runs/extra"
                                         << "runs" << QString();
        QTest::newRow("case of page") << "pelorin://open/Runs" << QString() << QString();
        QTest::newRow("no page") << "pelorin://open" << QString() << QString();
        QTest::newRow("scheme case") << "PELORIN://open/runs"
                                     << "runs" << QString();
        QTest::newRow("other scheme") << "https://open/runs" << QString() << QString();
        QTest::newRow("workflow run") << "pelorin://run/workflow/abc" << QString() << "workflow:abc";
        QTest::newRow("beta, extra part") << "pelorin://run/beta/x/y" << QString() << "beta:x";
        QTest::newRow("run without id") << "pelorin://run/app" << QString() << QString();
        QTest::newRow("unknown kind") << "pelorin://run/build/7" << QString() << QString();
        QTest::newRow("auth callback") << "pelorin://auth/callback?code=1" << QString() << QString();
        QTest::newRow("escaped slash in id") << "pelorin://run/app/a%2Fb" << QString() << "app:a/b";
    }
    void findingLinkResolvesThroughTheRelay()
    {
        Harness h;
        h.cloud.server().route("GET", QStringLiteral("/api/runner/findings/f1"),
            Test::FakeResponse::json(R"({"finding":{"id":"f1","runId":"run-9"}})"));
        h.cloud.server().route("GET", QStringLiteral("/api/runner/findings/none"),
            Test::FakeResponse::json(R"({"finding":{"id":"none"}})"));
        auto &m = h.make();
        h.signInToCloud(QStringLiteral("A"));
        // The link carries just the finding's id, but opening it takes the run too, so the model
        // asks the cloud which run it belongs to: f1 leads to run-9. The answer for "none" names
        // no run and ends in a notice.
        m.navigate(QStringLiteral("/findings/f1"));
        QTRY_VERIFY(m.deepLinks().betaFinding().has_value());
        QCOMPARE(m.deepLinks().betaFinding()->runId, QStringLiteral("run-9"));
        QCOMPARE(h.cloud.lastRequest().header("authorization"), QByteArray("Bearer pl_pat_secret"));

        m.navigate(QStringLiteral("/findings/none"));
        QTRY_VERIFY(m.navigationNotice().has_value());

        // A rejected session ends, and no notice blames the finding.
        h.cloud.server().route(
            "GET", QStringLiteral("/api/runner/findings/f2"), Test::FakeResponse::empty(401));
        // Changing the page clears the notice left by the previous link, so a notice found at the
        // end could only come from f2.
        m.setSelection(SidebarItem::Overview);
        QVERIFY(!m.navigationNotice());
        m.navigate(QStringLiteral("/findings/f2"));
        QTRY_VERIFY(!m.cloud().user());
        QTRY_COMPARE(h.cloud.server().requests().last().path, QStringLiteral("/api/runner/findings/f2"));
        QVERIFY2(!m.navigationNotice(), qPrintable(m.navigationNotice().value_or(ShownText()).text()));
    }

    void openHandlesOnlyOurSchemeAndKnownHosts()
    {
        QFETCH(QString, url);
        QFETCH(QString, page);
        QFETCH(QString, route);
        Harness h;
        auto &m = h.make();
        m.open(QUrl(url));
        // An empty page column stands for "overview", the page a bare model starts on, so it means
        // the link left the selection alone.
        QCOMPARE(
            m.selection(), SidebarItems::fromRawValue(page.isEmpty() ? QStringLiteral("overview") : page));
        QCOMPARE(m.notifier().pendingRoute(), NotificationRoute::fromPath(route));
    }

    void navigateOpensPagesDetailsAndRuns_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("status"); // the runner's answer to the probe
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("probe"); // the path the runner saw; empty: none
        QTest::addColumn<QString>("target"); // "<deep link index>=<id>", "runs=<id>", "pinned=<web path>"
        QTest::addColumn<QString>("notice");
        // Query and fragment are dropped before the app's id is read, so "?tab=pages#top" leaves
        // no trace in the pinned path.
        QTest::newRow("app with query") << "/apps/site-1?tab=pages#top" << false << 0 << "cloudApps"
                                        << QString() << "pinned=/apps/site-1" << QString();
        // The error's id is read as a number, so "0012" pins error 12. The next row, "12a", isn't
        // one and opens just the list.
        QTest::newRow("error digits")
            << "/errors/0012" << false << 0 << "cloudErrors" << QString() << "pinned=/errors/12" << QString();
        QTest::newRow("error not digits")
            << "/errors/12a" << false << 0 << "cloudErrors" << QString() << QString() << QString();
        QTest::newRow("other host") << "//apps" << false << 0 << "overview" << QString() << QString()
                                    << QString();
        QTest::newRow("case") << "/Apps" << false << 0 << "overview" << QString() << QString() << QString();
        // With the runner not ready nothing can be probed, and the target is set on trust. The
        // number before "=" is the position in DeepLinks::Target, so adding or moving a value in
        // that enum shifts these expectations.
        QTest::newRow("runner stopped: no probe")
            << "/runs/app_test/42" << false << 0 << "appTesting" << QString() << "0=42" << QString();
        QTest::newRow("report of a load test")
            << "/reports/load_test/7" << true << 200 << "runs" << QString() << QString() << QString();
        QTest::newRow("beta report probed") << "/reports/beta_test/7" << true << 200 << "betaTesting"
                                            << "/api/beta-testing/runs/7"
                                            << "8=7" << QString();
        // A 404 still opens the list page, but sets no target and explains in the notice why the
        // run isn't shown. Other failures, such as the 500 further down, get a different text.
        QTest::newRow("workflow run missing")
            << "/runs/workflow/42" << true << 404 << "runs"
            << "/api/runs/42" << QString()
            << "That workflow run isn't on this computer, so you're seeing the list instead.";
        QTest::newRow("workflow run found") << "/runs/workflow/42" << true << 200 << "runs"
                                            << "/api/runs/42"
                                            << "runs=42" << QString();
        // The id is unescaped for the target, "a?b", and escaped again in the probe's path; a bare
        // question mark there would start a query and ask for run "a". An id holding a slash is
        // refused outright in the next row, with neither probe nor target.
        QTest::newRow("id holding a question mark") << "/runs/workflow/a%3Fb" << true << 200 << "runs"
                                                    << "/api/runs/a%3Fb"
                                                    << "runs=a?b" << QString();
        QTest::newRow("id holding a slash")
            << "/runs/load_test/a%2Fb" << true << 200 << "runs" << QString() << QString() << QString();
        QTest::newRow("server error")
            << "/runs/browser_test/9" << true << 500 << "browserTesting"
            << "/api/browser-testing/runs/9" << QString() << "Couldn't open that browser test run: ";
        // An id of 2000 characters or one with a null character is dropped: the list opens without
        // target or notice.
        QTest::newRow("long id") << QString(u"/runs/auto_test/" + QString(2000, u'x')) << false << 0 << "runs"
                                 << QString() << QString() << QString();
        QTest::newRow("nul in id") << "/runs/workflow/a%00b" << false << 0 << "runs" << QString() << QString()
                                   << QString();
        QTest::newRow("inbox") << "/inbox" << false << 0 << "notifications" << QString() << QString()
                               << QString();
    }
    void navigateOpensPagesDetailsAndRuns()
    {
        QFETCH(QString, href);
        QFETCH(bool, ready);
        QFETCH(int, status);
        QFETCH(QString, page);
        QFETCH(QString, probe);
        QFETCH(QString, target);
        QFETCH(QString, notice);
        Harness h;
        auto &m = ready ? h.ready() : h.make();
        // The fallback answers each path without a route of its own, the background polls
        // included. Health keeps its route, so a status of 404 or 500 doesn't make the runner
        // itself look gone.
        h.runner.setFallback([status](const Test::FakeRequest &) {
            return Test::FakeResponse::json(R"({"error":"nope"})", status);
        });
        h.runner.clearRequests();
        // Cleared first, so a pending run found below was put there by navigate().
        RunsNavigation::of(m.auth()).setPending(std::nullopt);
        m.navigate(href);
        h.settle();
        QCOMPARE(m.selection(), SidebarItems::fromRawValue(page));
        QStringList probes = h.paths();
        // The background polls may fall into the same span, so they are taken out and the rest has
        // to be exactly the one probe or nothing.
        probes.removeAll(QStringLiteral("/api/active"));
        probes.removeAll(QStringLiteral("/api/app-testing/active"));
        probes.removeAll(QStringLiteral("/api/beta-testing/active"));
        probes.removeAll(QStringLiteral("/api/notifications"));
        QCOMPARE(probes, probe.isEmpty() ? QStringList() : QStringList { probe });
        QString seen;
        // Folds the three places a link can lead to into one text: a deep link target, a pending
        // run on the runs page or a pinned detail. A later find overwrites an earlier one.
        // BetaFinding is passed over here; it is read through betaFinding() in the test of finding
        // links.
        for (int i = 0; i <= int(DeepLinks::Target::BetaTestReport); ++i) {
            if (const auto id = m.deepLinks().id(DeepLinks::Target(i));
                i != int(DeepLinks::Target::BetaFinding) && id)
                seen = QString::number(i) + u'=' + *id;
        }
        if (const auto &pending = RunsNavigation::of(m.auth()).pending())
            seen = u"runs=" + pending->runId.value_or(QString());
        if (m.pinnedDetail())
            seen = u"pinned=" + m.webPath();
        QCOMPARE(seen, target);
        // startsWith() holds for an empty text, so this line proves nothing for rows without a
        // notice. The next one checks that a notice exists exactly when the row expects it.
        QVERIFY(m.navigationNotice().value_or(ShownText()).text().startsWith(notice));
        QCOMPARE(m.navigationNotice().has_value(), !notice.isEmpty());
    }

    void pageChangeDropsARunningProbe()
    {
        Harness h;
        auto &m = h.ready();
        // The 50 ms delay keeps the probe unanswered while the page changes. Its 404 then lands on
        // another page, where it must neither show a notice nor bring the old page back.
        h.runner.setFallback(
            [](const Test::FakeRequest &) { return Test::FakeResponse::json("{}", 404).withDelay(50); });
        m.navigate(QStringLiteral("/runs/app_test/1"));
        m.setSelection(SidebarItem::Logs);
        h.settle();
        h.settle();
        QVERIFY(!m.navigationNotice());
        QVERIFY(!m.deepLinks().id(DeepLinks::Target::AppTestRun));
        QCOMPARE(m.selection(), std::optional(SidebarItem::Logs));
    }

    void browserOpensOnlyWebAddresses_data()
    {
        // Only http and https addresses with a host are opened. "https:relative" has the right
        // scheme but no host, and even the application's own scheme is refused.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.com/apps/a1" << true;
        QTest::newRow("http") << "http://localhost:3000/" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "pelorin://auth/callback" << false;
        QTest::newRow("no host") << "https:relative" << false;
        QTest::newRow("empty") << "" << false;
    }
    void browserOpensOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        Harness h;
        auto &m = h.make();
        QCOMPARE(m.openInBrowser(QUrl(address)), opens);
        // Compares what was really opened with the return value, so a refused address has to do
        // both: return false and open nothing.
        QCOMPARE(h.opened, opens ? QList<QUrl>({ QUrl(address) }) : QList<QUrl>());
    }

    void agentDocsAndSettingsRoutes()
    {
        Harness h;
        auto &m = h.make();
        m.setSelection(SidebarItem::Runs);
        // The agent is a panel beside the pages, so this link opens it and leaves Runs selected.
        // Unlike it, "/docs" goes to the browser at the cloud's address, and "/macs" selects the
        // settings page and stores which tab to show.
        m.navigate(QStringLiteral("/agent"));
        QVERIFY(m.agentOpen());
        QCOMPARE(m.selection(), std::optional(SidebarItem::Runs));
        m.navigate(QStringLiteral("/docs"));
        QCOMPARE(h.opened, QList<QUrl>({ QUrl(h.cloud.baseUrl().toString() + QStringLiteral("/docs")) }));
        m.navigate(QStringLiteral("/macs"));
        QCOMPARE(m.selection(), std::optional(SidebarItem::Settings));
        QCOMPARE(h.defaults->get(AppSettings::settingsTab), QStringLiteral("accounts"));
    }

    void cloudSyncUnlink_data()
    {
        // The marker says that a user signed out of the cloud while the runner may still be linked
        // to that account. The link is deleted if it is that user's or names no account, and left
        // alone if it belongs to somebody else. The marker goes once the matter is settled and
        // stays if the delete failed or the status couldn't be read.
        QTest::addColumn<QString>("marker"); // "user:<id>", "legacy", "" for none
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("signedIn"); // the cloud user now; empty: none
        QTest::addColumn<int>("deleteStatus");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("markerAfter");
        const QByteArray linkedToA = "{\"connected\":true,\"agentId\":\"ag\",\"account\":{\"id\":\"A\"},"
                                     "\"baseUrl\":\"https:\\/\\/c.example:8443/x\"}";
        QTest::newRow("A's link, A left") << "user:A" << linkedToA << QString() << 200 << true << false;
        // The runner is linked to B by now. Deleting that would cut off the wrong account, so just
        // the marker goes.
        QTest::newRow("B's link, A left")
            << "user:A" << QByteArray(R"({"connected":true,"account":{"id":"B"}})") << "B" << 200 << false
            << false;
        // A legacy marker names no user, so the account signed in now decides: a link to A is kept
        // while A is signed in, and removed in the next row, where nobody is.
        QTest::newRow("legacy, linked to the user now")
            << "legacy" << linkedToA << "A" << 200 << false << false;
        QTest::newRow("legacy, nobody signed in")
            << "legacy" << linkedToA << QString() << 200 << true << false;
        QTest::newRow("not linked") << "user:A" << QByteArray(R"({"connected":false})") << QString() << 200
                                    << false << false;
        // An agent id counts as a link even without the connected flag, and a link that names no
        // account is taken to be the one the marker means.
        QTest::newRow("agent id only")
            << "user:A" << QByteArray(R"({"agentId":"x"})") << QString() << 200 << true << false;
        // A 404 to the delete means there is nothing left to unlink, so the marker goes as after a
        // success. A 500 leaves that open, and the marker stays for another try.
        QTest::newRow("delete 404") << "user:A" << linkedToA << QString() << 404 << true << false;
        QTest::newRow("delete 500 keeps the marker")
            << "user:A" << linkedToA << QString() << 500 << true << true;
        // The runner's link flag as a word and its agent id as a number read as the runner writes them.
        QTest::newRow("linked as a word")
            << "user:A" << QByteArray(R"({"connected":"yes","account":{"id":"A"}})") << QString() << 200
            << true << false;
        QTest::newRow("agent id as a number") << "user:A" << QByteArray(R"({"connected":true,"agentId":7})")
                                              << QString() << 200 << true << false;
        // A status of the wrong shape is a failed read: nothing is unlinked or forgotten on it.
        for (const char *shape : { R"({"connected":true,"account":[1]})", "{}", R"([1,"two",null])",
                 R"({"connected":true,"account":{"id":true}})" })
            QTest::addRow("unreadable %s", shape)
                << "user:A" << QByteArray(shape) << QString() << 200 << false << true;
        QTest::newRow("nothing pending") << QString() << linkedToA << QString() << 200 << false << false;
    }
    void cloudSyncUnlink()
    {
        QFETCH(QString, marker);
        QFETCH(QByteArray, reply);
        QFETCH(QString, signedIn);
        QFETCH(int, deleteStatus);
        QFETCH(bool, deleted);
        QFETCH(bool, markerAfter);
        Harness h;
        if (marker == u"legacy")
            h.defaults->set(AppSettings::pendingCloudSyncDisconnect, true);
        else if (!marker.isEmpty())
            h.defaults->set(AppSettings::pendingCloudSyncDisconnectUser, std::optional(marker.mid(5)));
        // Writes the marker to disk, where the UserDefaults opened again below read it.
        h.defaults->flush();
        h.runner.route("GET", QStringLiteral("/api/cloud/connect"), Test::FakeResponse::json(reply));
        h.runner.route(
            "DELETE", QStringLiteral("/api/cloud/connect"), Test::FakeResponse::json("{}", deleteStatus));
        // The model is made again over the same defaults file: the marker survives a restart.
        h.defaults = std::make_unique<UserDefaults>(h.dir.filePath(QStringLiteral("defaults.json")), h.clock);
        // The runner becoming healthy carries out what is pending.
        h.ready(signedIn);
        if (!marker.isEmpty())
            QVERIFY(h.runUntil([&] { return h.paths().contains(QStringLiteral("/api/cloud/connect")); }, 0));
        h.settle();
        // One delete at most, even when it is answered with 500: a failed unlink isn't repeated
        // straight away.
        QCOMPARE(h.paths("DELETE").size(), deleted ? 1 : 0);
        // Looks under both stored names, because a marker left under either would be carried out
        // again later.
        const bool pending = h.defaults->contains(QStringLiteral("pendingCloudSyncDisconnectUser"))
            || h.defaults->contains(QStringLiteral("pendingCloudSyncDisconnect"));
        QCOMPARE(pending, markerAfter);
    }

    void runnerPortComesFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("port");
        // A null byte array stands for "not set", which the test tells apart from a variable that
        // is set but empty. Values outside 1 to 65535, or not numeric, fall back to the default
        // port.
        QTest::newRow("unset") << QByteArray() << RunnerEndpoint::defaultPort;
        QTest::newRow("a port") << QByteArray("45123") << 45123;
        QTest::newRow("zero") << QByteArray("0") << RunnerEndpoint::defaultPort;
        QTest::newRow("past the last port") << QByteArray("65536") << RunnerEndpoint::defaultPort;
        QTest::newRow("not a number") << QByteArray("port") << RunnerEndpoint::defaultPort;
    }
    void runnerPortComesFromTheEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, port);
        const QByteArray before = qgetenv("PELORIN_RUNNER_PORT");
        if (value.isNull())
            qunsetenv("PELORIN_RUNNER_PORT");
        else
            qputenv("PELORIN_RUNNER_PORT", value);
        const int configured = AppModel::configured().supervisor.defaultPort;
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the changed variable to the tests that follow in this process.
        if (before.isNull())
            qunsetenv("PELORIN_RUNNER_PORT");
        else
            qputenv("PELORIN_RUNNER_PORT", before);
        QCOMPARE(configured, port);
    }

    // A relaunch with the sign-in in the keyring: signed in, and the first cloud request carries it.
    void launchRestoresTheCloudSignIn()
    {
        Harness h;
        // Fills the keychain by hand instead of through signInToCloud(), which would call
        // restore() itself; here launch() has to do that.
        CloudUser user = Test::FakeCloud::sampleMe().user;
        QCoro::waitFor(h.keychain->write(QStringLiteral("pl_pat_secret"), CloudSession::tokenAccount));
        QCoro::waitFor(
            h.keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        AppModel &m = h.make();
        QCOMPARE(m.cloud().user(), std::nullopt); // nothing is read before the launch
        m.launch();
        QTRY_COMPARE(m.cloud().user(), std::optional(user));
        QCoro::waitFor(m.refreshCloudNav());
        QVERIFY(!h.cloud.requests().isEmpty());
        for (const auto &request : h.cloud.requests())
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer pl_pat_secret"));
        QVERIFY(!m.navApps().isEmpty());
    }

    // A failed reload of the rail keeps the user's apps and balance; another user's never show.
    void aFailedRailReloadKeepsTheLastGoodValues()
    {
        Harness h;
        auto &m = h.make();
        h.signInToCloud(QStringLiteral("A"));
        QCoro::waitFor(m.refreshCloudNav());
        const auto apps = m.navApps();
        const auto balance = m.navBalance();
        QVERIFY(!apps.isEmpty());
        QVERIFY(balance);

        h.cloud.answer(
            "GET", QStringLiteral("/api/apps"), Test::FakeCloud::errorReply(500, QStringLiteral("x")));
        h.cloud.answer("GET", QStringLiteral("/api/billing/balance"),
            Test::FakeCloud::errorReply(503, QStringLiteral("x")));
        QCoro::waitFor(m.refreshCloudNav());
        QCOMPARE(m.navApps(), apps);
        QCOMPARE(m.navBalance(), balance);

        QCoro::waitFor(m.cloud().signOut()); // the rail is not told
        h.signInToCloud(QStringLiteral("B"));
        // Both routes still fail, so B's reload brings nothing of its own. The apps and the
        // balance must then be empty and not A's last good values, which are kept only for the
        // user they belong to.
        QCoro::waitFor(m.refreshCloudNav());
        QVERIFY(m.navApps().isEmpty());
        QCOMPARE(m.navBalance(), std::nullopt);
    }

    void cloudSignOutLeavesAMarkerThatWaitsForTheRunner()
    {
        Harness h;
        auto &m = h.make(); // runner not ready
        m.launch();
        h.signInToCloud(QStringLiteral("A"));
        // Signing out has to leave behind whose link is to be undone, as the user is gone from the
        // session afterwards. With no runner ready the marker simply waits in the defaults, and no
        // status is asked for.
        QCoro::waitFor(m.cloud().signOut());
        QCOMPARE(
            h.defaults->get(AppSettings::pendingCloudSyncDisconnectUser), std::optional(QStringLiteral("A")));
        QVERIFY(h.paths().isEmpty());
    }

    void rememberedAgentIdsAreKeyedByOrigin()
    {
        Harness h;
        auto &m = h.make();
        CloudSyncStatus status;
        status.agentId = Outside(QStringLiteral("7"));
        status.account
            = CloudSyncStatus::Account { Outside(QStringLiteral("acc")), std::nullopt, std::nullopt };
        // The id is stored under the origin, meaning scheme, host and port, together with the
        // account. Path and query don't count, so "/path?q=1" and "/other" on the same host and
        // port find the same agent.
        status.baseUrl = Outside(QStringLiteral("https://cloud.example:8443/path?q=1"));
        m.rememberCloudAgentId(status);
        QCOMPARE(
            m.cloudSyncAgentId(QStringLiteral("https://cloud.example:8443/other"), QStringLiteral("acc")),
            std::optional(QStringLiteral("7")));
        // Without an agent id there is nothing to remember, and "x" is no origin to remember it
        // under, so the lookup finds nothing.
        status.agentId.reset();
        status.account->id = Outside(QStringLiteral("b"));
        status.baseUrl = Outside(QStringLiteral("x"));
        m.rememberCloudAgentId(status);
        QVERIFY(!m.cloudSyncAgentId(QStringLiteral("x"), QStringLiteral("b")));
    }

    void cloudSyncTokenIsOnlyAPersonalAccessToken()
    {
        Harness h;
        auto &m = h.make();
        QVERIFY(!m.cloudSyncToken());
        h.signInToCloud(QStringLiteral("A"));
        QCOMPARE(m.cloudSyncToken(), std::optional(QStringLiteral("pl_pat_secret")));
        // The session still holds a token, but not one of the personal access kind, so it isn't
        // offered for linking the runner.
        m.cloud().tokenBox()->setValue(QStringLiteral("other"));
        QVERIFY(!m.cloudSyncToken());
    }
};

// Registers the class with the test program. The moc include has to follow it because a class with
// Q_OBJECT is defined in this source file and not in a header.
PELORIN_TEST(tst_AppModel)
#include "tst_AppModel.moc"
