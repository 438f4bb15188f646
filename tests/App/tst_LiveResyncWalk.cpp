/*
 * Checks that live pages recover from a lost event stream by comparing two sets of GET paths:
 * those asked when a place opens and those asked after the stream drops. One fake runner answers
 * every API request, and one window is steered from place to place through the application model's
 * selection. Reads that the application model makes by itself on a reconnect are measured first,
 * before a window exists, and left out of each place's set. Clearing the runner's request log and
 * waiting for requests to settle must alternate in the order shown, since each set is whatever the
 * log holds at that moment.
 */
#include "App/RootView.h"
#include "AppFixture.h"
#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "AppTesting/AppTestingModel.h"
#include "AutoTesting/AutoTestingModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BrowserTesting/BrowserTestingModel.h"
#include "LoadTesting/LoadTestingModel.h"
#include "Recordings/RecordingsModel.h"
#include "Runs/RunsHistoryModel.h"
#include "SettleRequests.h"
#include "TestRegistry.h"

#include <QCoreApplication>
#include <QSet>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Enough for the pages below to list a row each and open it; every other route answers an empty
// object.
const QHash<QString, QByteArray> &resyncReplies()
{
    // Keyed by the exact request path. The ids matter to the walk: it opens "live", "l1" and "w1"
    // by name, and takes the first app and beta project from the lists given here.
    static const QHash<QString, QByteArray> replies {
        { u"/api/auth/status"_s, R"({"hasUser":true})" },
        { u"/api/active"_s, R"({"activeRuns":[]})" },
        { u"/api/app-testing/active"_s, R"({"activeRuns":[]})" },
        { u"/api/beta-testing/active"_s, R"({"activeRuns":[]})" },
        { u"/api/notifications"_s, R"({"notifications":[]})" },
        { u"/api/app-testing/projects"_s, R"({"projects":[{"id":"p1","name":"Shop"}]})" },
        { u"/api/beta-testing/projects"_s, R"({"projects":[{"id":"b1","name":"Web"}]})" },
        { u"/api/load-testing/projects"_s, R"({"projects":[{"id":"l1","name":"Checkout"}]})" },
        { u"/api/browser-testing/projects"_s, R"({"projects":[{"id":"w1","name":"Site"}]})" },
        { u"/api/recordings"_s,
            R"({"sessions":[{"id":"live","name":"Demo","status":"recording"}],"total":1})" },
        { u"/api/recordings/live"_s, R"({"session":{"id":"live","name":"Demo","status":"recording"}})" },
        { u"/api/agent/conversations"_s, R"({"conversations":[{"id":"c1","title":"Checks"}]})" },
        { u"/api/agent/conversations/c1"_s, R"({"messages":[]})" },
    };
    return replies;
}

// The paths of the GET requests the runner has had since it last forgot them.
QSet<QByteArray> askedPaths(const Test::FakeServer &runner)
{
    // A set drops order and repeats: a path asked three times counts once, which is enough to tell
    // whether it was asked at all.
    QSet<QByteArray> paths;
    for (const Test::FakeRequest &request : runner.requests())
        if (request.method == "GET")
            paths.insert(request.rawPath);
    return paths;
}

// Deletes at once the objects waiting on deleteLater, of any receiver. Until then a page just left
// could still be found under the window, and pageModel might return its model in place of the new
// page's.
void deleteLeftPages()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The model of the page on screen, once it is built; nothing when it never is.
template<typename Model> Model *pageModel(RootView &view)
{
    Model *model = nullptr;
    // The lambda assigns while it tests, so the pointer found by the last poll is the one
    // returned. It belongs to the page, so it must not be kept past the next change of selection.
    // A wait that times out gives null, which the callers check.
    const bool built
        = QTest::qWaitFor([&] { return (model = view.detail()->findChild<Model *>()) != nullptr; });
    return built ? model : nullptr;
}

} // namespace

class tst_LiveResyncWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The runner sends a page's live changes only as events, and what it sent while the event
    // socket was down never comes. Each page that keeps live state (runs in progress, running
    // marks, live counters), each run and project page over it, and the application model's runs
    // in progress: once the stream is connected again, each reads again from the runner something
    // it read when it opened.
    void everyPlaceWithLiveStateReadsItAgainWhenTheStreamIsBack()
    {
        Test::AppFixture f([](AppModel::Dependencies &deps) {
            deps.openExternal = [](const QUrl &) {};
            deps.openBrowser = [](const QUrl &) { return true; };
        });
        f.runner.routePrefix("*", u"/api/"_s, [](const Test::FakeRequest &request) {
            // A path without a reply of its own, such as that of the run "r1", gets "{}", so its
            // page opens on an empty object.
            return Test::FakeResponse::json(resyncReplies().value(QString::fromUtf8(request.rawPath), "{}"));
        });
        f.signInConnected();
        // The reads of signing in must be over before the log is cleared, or late ones would pass
        // for reads brought by the reconnect.
        QVERIFY(Test::settleRequests({ &f.runner }));

        // The application model's own reads, which every reconnect brings whatever page is open.
        f.runner.clearRequests();
        f.dropEvents();
        QVERIFY(Test::settleRequests({ &f.runner }));
        const QSet<QByteArray> appPaths = askedPaths(f.runner);
        QVERIFY2(appPaths.contains("/api/active"), "the runs in progress are not read again");

        RootView view(*f.model);
        view.resize(1280, 820);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        struct Place
        {
            const char *name;
            SidebarItem item;
            std::function<void(RootView &)> open; // what opens it over the page; nothing for the page
        };
        const auto deepLink = [&f](DeepLinks::Target target) {
            // The target is captured by value because the outer lambda's parameter is gone when
            // the inner one runs. The id turning empty again is the sign that the link was taken
            // up.
            return [&f, target](RootView &) {
                f.model->deepLinks().setId(target, u"r1"_s);
                QTRY_VERIFY(!f.model->deepLinks().id(target));
            };
        };
        // A check that fails inside one of these lambdas returns from the lambda alone; the walk
        // goes on, with the test already marked as failed.
        const Place places[] = {
            { "overview", SidebarItem::Overview, {} },
            { "workflows", SidebarItem::Workflows, {} },
            { "runs", SidebarItem::Runs, {} },
            { "workflow run", SidebarItem::Runs,
                [](RootView &view) {
                    auto *page = pageModel<RunsHistoryModel>(view);
                    QVERIFY(page);
                    page->openRun(u"r1"_s);
                } },
            { "analytics", SidebarItem::Analytics, {} },
            { "recordings", SidebarItem::Recordings, {} },
            { "live recording", SidebarItem::Recordings,
                [](RootView &view) {
                    auto *page = pageModel<RecordingsModel>(view);
                    QVERIFY(page);
                    page->open(u"live"_s);
                } },
            { "agent", SidebarItem::RunnerAgent, {} },
            { "app testing", SidebarItem::AppTesting, {} },
            { "app testing project", SidebarItem::AppTesting,
                [](RootView &view) {
                    auto *page = pageModel<AppTestingModel>(view);
                    QVERIFY(page);
                    // The list arrives with a reply, some time after the page is built, and
                    // first() needs a list that isn't empty.
                    QTRY_VERIFY(!page->projects().isEmpty());
                    page->open(page->projects().first());
                } },
            { "app testing run", SidebarItem::AppTesting, deepLink(DeepLinks::Target::AppTestRun) },
            { "beta testing", SidebarItem::BetaTesting, {} },
            { "beta webapp", SidebarItem::BetaTesting,
                [](RootView &view) {
                    auto *page = pageModel<BetaTestingModel>(view);
                    QVERIFY(page);
                    QTRY_VERIFY(!page->projects().isEmpty());
                    page->openProject(page->projects().first());
                } },
            { "beta run", SidebarItem::BetaTesting, deepLink(DeepLinks::Target::BetaTestRun) },
            { "load testing", SidebarItem::LoadTesting, {} },
            { "load project", SidebarItem::LoadTesting,
                [](RootView &view) {
                    auto *page = pageModel<LoadTestingModel>(view);
                    QVERIFY(page);
                    page->openProject(u"l1"_s);
                } },
            { "load run", SidebarItem::LoadTesting, deepLink(DeepLinks::Target::LoadTestRun) },
            { "browser testing", SidebarItem::BrowserTesting, {} },
            { "browser project", SidebarItem::BrowserTesting,
                [](RootView &view) {
                    auto *page = pageModel<BrowserTestingModel>(view);
                    QVERIFY(page);
                    page->openProject(u"w1"_s);
                } },
            { "browser run", SidebarItem::BrowserTesting, deepLink(DeepLinks::Target::BrowserTestRun) },
            { "auto testing", SidebarItem::AutoTesting, {} },
            { "auto testing session", SidebarItem::AutoTesting,
                [](RootView &view) {
                    auto *page = pageModel<AutoTestingModel>(view);
                    QVERIFY(page);
                    page->open(u"s1"_s);
                } },
        };
        QStringList stale;
        for (const Place &place : places) {
            // Another page first, so that each place is built afresh.
            f.model->setSelection(SidebarItem::Settings);
            deleteLeftPages();
            QVERIFY(Test::settleRequests({ &f.runner }));
            f.model->setSelection(place.item);
            deleteLeftPages();
            if (place.open) {
                QVERIFY(Test::settleRequests({ &f.runner }));
                // The page underneath has finished its own reads by now. Dropping them leaves only
                // what the place over it asks, so a page that reads again can't stand in for a run
                // or project that doesn't.
                f.runner.clearRequests();
                place.open(view);
            } else {
                // Cleared before the wait below, not after it, so that the page's own reads are
                // still there to be counted.
                f.runner.clearRequests();
            }
            QVERIFY(Test::settleRequests({ &f.runner }));
            // If a place asks /api/active and one path of its own, only its own remains: the first
            // comes again on every reconnect and would prove nothing about the place. A place left
            // with no path has nothing to compare, so the test stops there and names it.
            const QSet<QByteArray> opened = askedPaths(f.runner) - appPaths;
            QVERIFY2(!opened.isEmpty(), place.name);

            f.runner.clearRequests();
            f.dropEvents();
            QVERIFY(Test::settleRequests({ &f.runner }));
            // One path in common is enough; a place needn't repeat everything it read. Failures
            // are gathered rather than ending the loop, so one run names every stale place.
            if (!askedPaths(f.runner).intersects(opened))
                stale.append(QString::fromLatin1(place.name));
        }
        QVERIFY2(stale.isEmpty(), qPrintable(u"not read again: "_s + stale.join(u", "_s)));
    }
};

PELORIN_TEST(tst_LiveResyncWalk)

#include "tst_LiveResyncWalk.moc"
