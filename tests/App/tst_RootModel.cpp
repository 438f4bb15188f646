/*
 * Tests the navigation state behind the main window: how pages fall into groups and gates, and how
 * RootModel turns sidebar, rail, agent panel, notices and notification routes into changes of the
 * shared model. Most tests build a RootModel over a NavHarness, change one side and read the
 * other, because navigation can start in the root model or in the application model. Time moves
 * only when the harness clock is advanced. The last test follows pins and the agent's chat through
 * cloud sign-ins and sign-outs.
 */
#include "App/NavGroup.h"
#include "App/RootModel.h"
#include "AppModel/DeepLinks.h"
#include "AppModel/Notifier.h"
#include "NavHarness.h"
#include "PelorinKit/AgentChatStore.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;

class tst_RootModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Together the size and the counts prove a partition: a page in no group leaves fewer than 27
    // keys, and a page in two groups gets a count of 2. Inside the loop, of() is checked as the
    // inverse of items().
    void everyPageSitsInOneGroup()
    {
        QHash<SidebarItem, int> seen;
        for (NavGroup group : NavGroups::all()) {
            for (SidebarItem item : NavGroups::items(group)) {
                ++seen[item];
                QCOMPARE(NavGroups::of(item), group);
            }
        }
        QCOMPARE(seen.size(), 27);
        // QHash iterators yield the values, so the lambda receives the counts and not the pages.
        QVERIFY(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
        QCOMPARE(NavGroups::of(SidebarItem::CloudApps), NavGroup::Monitor);
        QCOMPARE(NavGroups::of(SidebarItem::CloudProjects), NavGroup::Quality);
        QCOMPARE(NavGroups::of(SidebarItem::Docs), NavGroup::Build);
        QCOMPARE(NavGroups::of(SidebarItem::Overview), NavGroup::Runner);
        QCOMPARE(NavGroups::of(SidebarItem::Notifications), NavGroup::Account);
        QCOMPARE(NavGroups::rowTitle(SidebarItem::CloudApps), QStringLiteral("Overview"));
        // An unmatched string gives an empty result and not some default group; the capital M is
        // enough to miss.
        QVERIFY(!NavGroups::fromRawValue(u"Monitor"));
    }

    // Every page has exactly one gate, and 16 + 9 + 2 makes up the 27 pages. A new page has to
    // raise one of these counts and the totals in the other tests.
    void routingTable()
    {
        int runner = 0, cloud = 0, none = 0;
        for (SidebarItem item : SidebarItems::all()) {
            const auto route = RootModel::route(item);
            switch (route.gate) {
            case RootModel::Gate::Runner:
                ++runner;
                // A runner page's route has to carry the page's own title, while a cloud page's
                // route has none.
                QCOMPARE(route.title, SidebarItems::title(item));
                break;
            case RootModel::Gate::Cloud:
                ++cloud;
                QVERIFY(!route.title);
                break;
            case RootModel::Gate::None:
                ++none;
                break;
            }
        }
        QCOMPARE(runner, 16);
        QCOMPARE(cloud, 9);
        QCOMPARE(none, 2);
        QCOMPARE(RootModel::route(SidebarItem::Settings).title, QStringLiteral("Settings"));
        QCOMPARE(RootModel::route(SidebarItem::RunnerAgent).title, QStringLiteral("Desktop Agent"));
        QVERIFY(!RootModel::route(SidebarItem::Docs).title);
    }

    void activeGroupAndSidebarSelection()
    {
        Test::NavHarness h;
        RootModel root(*h.model, h.clock);
        // With nothing selected, the root model falls back to the Overview page and its group for
        // display, but reports no selected row. The fallback is not written to the model.
        h.model->setSelection(std::nullopt);
        QCOMPARE(root.activeGroup(), NavGroup::Runner);
        QCOMPARE(root.shownPage(), SidebarItem::Overview);
        QVERIFY(!root.sidebarSelection());

        // A pinned error decides the active group even though no page is selected: Monitor
        // replaces the Runner fallback.
        h.model->setPinnedDetail(PinnedError { 42 });
        QCOMPARE(root.activeGroup(), NavGroup::Monitor);
        QVERIFY(!root.sidebarSelection());

        // Choosing an app's row sets two things in the model, the CloudApps page and the pin for
        // that app; the sidebar selection is then read back from the pair.
        root.setSidebarSelection(SidebarSelection::app(QStringLiteral("a1")));
        QCOMPARE(h.model->selection(), SidebarItem::CloudApps);
        QCOMPARE(h.model->pinnedDetail(), PinnedDetail(PinnedApp { QStringLiteral("a1") }));
        QCOMPARE(root.sidebarSelection(), SidebarSelection::app(QStringLiteral("a1")));

        // An empty selection is ignored. A list that loses its current row must not navigate away
        // from the page.
        root.setSidebarSelection(std::nullopt);
        QCOMPARE(h.model->selection(), SidebarItem::CloudApps);
        root.setSidebarSelection(SidebarSelection::item(SidebarItem::Logs));
        // Choosing a plain page row drops the pin; otherwise the old app would still be read back
        // as the selected row.
        QVERIFY(!h.model->pinnedDetail());
        QCOMPARE(root.sidebarSelection(), SidebarSelection::item(SidebarItem::Logs));
    }

    // Plays a page with unsaved edits. The guard's ask callback stores the answer function instead
    // of showing a dialog, so the test can look at the state while the question is open and then
    // answer it.
    void aPageThatAsksHoldsTheSidebarSelectionUntilTheAnswer()
    {
        Test::NavHarness h;
        RootModel root(*h.model, h.clock);
        h.model->setSelection(SidebarItem::AppTesting);
        QObject page;
        h.model->edits().addPlace(EditGuard::Place::Page, &page);
        // The holder is a child of the page and is also owned by the unique_ptr. Destroying a
        // child takes it off its parent's list, so it is not deleted twice.
        auto owner = std::make_unique<QObject>(&page);
        std::function<void()> held;
        QObject question;
        // Edits are reported at every call, so the guard has to ask as long as the holder exists.
        h.model->edits().hold(owner.get(),
            { .edited = [] { return true; },
                .ask = [&](std::function<void(bool)> answer) -> QObject * {
                    held = [answer] { answer(true); };
                    return &question;
                } });
        // Created after the first selection, so the count covers only the attempt that is held
        // back.
        QSignalSpy redraws(&root, &RootModel::navigationChanged);
        root.setSidebarSelection(SidebarSelection::app(QStringLiteral("a1")));
        QCOMPARE(h.model->selection(), SidebarItem::AppTesting);
        QVERIFY(!h.model->pinnedDetail());
        QCOMPARE(redraws.count(), 1); // the panel puts the shown page's row back
        QVERIFY(held);
        // Answering true lets the stored navigation go on, and page and pin change together.
        held(); // "Discard Changes"
        QCOMPARE(h.model->selection(), SidebarItem::CloudApps);
        QCOMPARE(h.model->pinnedDetail(), PinnedDetail(PinnedApp { QStringLiteral("a1") }));

        // The question goes with the page that asked.
        owner.reset();
        // Emptied so that a later value can only come from a new question. The page object still
        // exists; it is the end of the holder that ends the hold.
        held = nullptr;
        root.setSidebarSelection(SidebarSelection::item(SidebarItem::Logs));
        QVERIFY(!held);
        QCOMPARE(h.model->selection(), SidebarItem::Logs);
    }

    // Choosing a group on the rail only peeks: the panel shows that group's pages while the
    // selected page stays. A real change of selection ends the peek.
    void railPeeksAndNavigationEndsThePeek()
    {
        Test::NavHarness h;
        RootModel root(*h.model, h.clock);
        h.model->setSelection(SidebarItem::Logs);
        root.selectGroup(NavGroup::Build);
        QCOMPARE(root.shownGroup(), NavGroup::Build);
        QCOMPARE(h.model->selection(), SidebarItem::Logs);
        root.selectGroup(NavGroup::Runner);
        QCOMPARE(root.shownGroup(), NavGroup::Runner);
        root.selectGroup(NavGroup::Account);
        h.model->setSelection(SidebarItem::Runs);
        QVERIFY(!root.peek());

        // Choosing a group while the sidebar is hidden brings it back, since the group's pages
        // would have nowhere to show.
        root.setSidebarVisible(false);
        root.selectGroup(NavGroup::Monitor);
        QVERIFY(root.sidebarVisible());
    }

    void agentPanelMakesRoom_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("hiddenByUser");
        QTest::addColumn<bool>("visibleWhileOpen");
        QTest::addColumn<bool>("visibleAfterClose");
        // This row and the next fix the limit: at 1079 the open agent hides the sidebar, at 1080
        // both fit.
        QTest::newRow("1079 wide hides, closing shows") << 1079.0 << false << false << true;
        QTest::newRow("1080 wide keeps the panel") << 1080.0 << false << true << true;
        QTest::newRow("the window's first size keeps the panel") << 1280.0 << false << true << true;
        // A width of 0 means that no size has been reported yet and must not be taken for a narrow
        // window.
        QTest::newRow("unmeasured width keeps the panel") << 0.0 << false << true << true;
        // Closing the agent restores only what opening it hid. Here the sidebar was already
        // hidden, so it stays that way.
        QTest::newRow("hidden by the user stays hidden") << 1000.0 << true << false << false;
    }
    void agentPanelMakesRoom()
    {
        QFETCH(double, width);
        QFETCH(bool, hiddenByUser);
        QFETCH(bool, visibleWhileOpen);
        QFETCH(bool, visibleAfterClose);
        Test::NavHarness h;
        RootModel root(*h.model, h.clock);
        root.setWindowWidth(width);
        if (hiddenByUser)
            root.setSidebarVisible(false);
        // The width and the user's choice are set first, because the decision about room is made
        // when the agent opens.
        h.model->setAgentOpen(true);
        QCOMPARE(root.sidebarVisible(), visibleWhileOpen);
        h.model->setAgentOpen(false);
        QCOMPARE(root.sidebarVisible(), visibleAfterClose);
    }

    // At a width of 1000 the agent hides the sidebar. The user shows and hides it again, yet
    // closing the agent still brings it back: what opening the agent hid is remembered through
    // such toggles.
    void userToggleInBetweenStillRestores()
    {
        Test::NavHarness h;
        RootModel root(*h.model, h.clock);
        root.setWindowWidth(1000);
        h.model->setAgentOpen(true);
        root.setSidebarVisible(true);
        root.setSidebarVisible(false);
        h.model->setAgentOpen(false);
        QVERIFY(root.sidebarVisible());
    }

    void noticeDismissesItselfAfterEightSeconds()
    {
        Test::NavHarness h;
        RootModel root(*h.model, h.clock);
        root.appeared();
        h.model->setNavigationNotice(ShownText::ours(QStringLiteral("first")));
        h.clock.advance(7000);
        h.model->setNavigationNotice(ShownText::ours(QStringLiteral("second"))); // restarts the eight seconds
        // This is 14 seconds after the first notice and 7 after the second. Had the first one's
        // timer kept running, it would have cleared the second at 8 seconds. One more second
        // completes the second's own eight.
        h.clock.advance(7000);
        QCOMPARE(h.model->navigationNotice(), QStringLiteral("second"));
        h.clock.advance(1000);
        QVERIFY(!h.model->navigationNotice());

        h.model->setNavigationNotice(ShownText::ours(QStringLiteral("third")));
        root.dismissNotice();
        QVERIFY(!h.model->navigationNotice());
        h.model->setNavigationNotice(ShownText::ours(QStringLiteral("fourth")));
        // Going to another page also clears the notice, without any call to dismissNotice().
        h.model->setSelection(SidebarItem::Runs);
        QVERIFY(!h.model->navigationNotice());
    }

    void pendingRouteIsFollowedOnceAfterThePageIsSet()
    {
        Test::NavHarness h;
        // Set before the window exists: followed when it first appears.
        h.model->notifier().setPendingRoute(
            NotificationRoute { NotificationRoute::Kind::AppTest, QStringLiteral("a1") });
        RootModel root(*h.model, h.clock);
        // Constructing the root model does not use up the route; appeared() does, and it empties
        // the pending route so that it is not followed twice.
        QVERIFY(h.model->notifier().pendingRoute());
        root.appeared();
        QVERIFY(!h.model->notifier().pendingRoute());
        QCOMPARE(h.model->selection(), SidebarItem::AppTesting);
        QCOMPARE(h.model->deepLinks().id(DeepLinks::Target::AppTestRun), QStringLiteral("a1"));

        // The workflows page already selected: reassigned (targets cleared), then the run set.
        h.model->setSelection(SidebarItem::Workflows);
        // Created after the page was selected, so that any clearing of targets by that selection
        // is not counted.
        QSignalSpy spy(&h.model->deepLinks(), &DeepLinks::changed);
        h.model->notifier().setPendingRoute(
            NotificationRoute { NotificationRoute::Kind::Workflow, QStringLiteral("r7") });
        QCOMPARE(h.model->deepLinks().id(DeepLinks::Target::WorkflowRun), QStringLiteral("r7"));
        // Consumed by the page, then routed again: a second change.
        h.model->deepLinks().setId(DeepLinks::Target::WorkflowRun, std::nullopt);
        h.model->notifier().setPendingRoute(
            NotificationRoute { NotificationRoute::Kind::Workflow, QStringLiteral("r7") });
        QCOMPARE(h.model->deepLinks().id(DeepLinks::Target::WorkflowRun), QStringLiteral("r7"));
        // The three changes are the run set, the run taken by the page, and the same run set
        // again. Without the clearing in between, the repeated id would be no change for the page
        // to react to.
        QCOMPARE(spy.count(), 3);

        h.model->notifier().setPendingRoute(
            NotificationRoute { NotificationRoute::Kind::BetaTest, QStringLiteral("b7") });
        QCOMPARE(h.model->selection(), SidebarItem::BetaTesting);
        // Moving to another page drops the old page's target, so a later visit to the workflows
        // does not open an outdated run.
        QVERIFY(!h.model->deepLinks().id(DeepLinks::Target::WorkflowRun));
        QCOMPARE(h.model->deepLinks().id(DeepLinks::Target::BetaTestRun), QStringLiteral("b7"));
    }

    // An ended session keeps the pin for its user, the user's sign-out or another user unpins, and
    // either restarts the rail; the agent's conversation, its unsent message with it,
    // is the user's: it stays for the same user, is not shown to another, and waits for its user.
    void cloudSessionKeepsThePinForItsUserAndRestartsTheRailAnotherUserSeesNoneOfTheChat()
    {
        Test::NavHarness h;
        h.signInToCloud(QStringLiteral("u1"));
        RootModel root(*h.model, h.clock);
        // The key joins the user's id and "0" with a dash; with no user, "-" takes the id's place,
        // which gives "--0" below. A different key is what makes the rail start over.
        QCOMPARE(root.cloudNavKey(), QStringLiteral("u1-0"));
        root.appeared();
        h.model->setSelection(SidebarItem::CloudApps);
        h.model->setPinnedDetail(PinnedApp { QStringLiteral("a1") });
        AgentChatStore &agent = h.model->agent();
        agent.setInput(QStringLiteral("u1's unsent message"));
        const QString u1Chat = agent.chatId();
        // An ended session keeps the pin, hidden in its gate, for the same user's return.
        h.model->cloud().handle(CloudError::unauthorized(h.model->cloud().tokenBox()->serial()));
        QVERIFY(!h.model->cloud().user());
        QCOMPARE(h.model->pinnedDetail(), PinnedDetail(PinnedApp { QStringLiteral("a1") }));
        QCOMPARE(root.cloudNavKey(), QStringLiteral("--0"));
        h.signInToCloud(QStringLiteral("u1"));
        QCOMPARE(h.model->pinnedDetail(), PinnedDetail(PinnedApp { QStringLiteral("a1") }));
        QCOMPARE(agent.input(), QStringLiteral("u1's unsent message"));
        // The user's own sign-out lets it go.
        h.model->signOutCloud();
        // The sign-out finishes in the event loop, so the pin is checked only after the user is
        // gone.
        QTRY_VERIFY(!h.model->cloud().user());
        QVERIFY(!h.model->pinnedDetail());
        QCOMPARE(h.model->selection(), SidebarItem::CloudApps);

        // Another user's sign-in unpins what an ended session kept.
        h.signInToCloud(QStringLiteral("u1"));
        h.model->setPinnedDetail(PinnedApp { QStringLiteral("a1") });
        QCoro::waitFor(h.model->cloud().signOut());
        QCOMPARE(h.model->pinnedDetail(), PinnedDetail(PinnedApp { QStringLiteral("a1") }));
        QSignalSpy inputChanged(&agent, &AgentChatStore::inputChanged);
        // The pin goes at the sign-in and not at the sign-out before it, because only then is it
        // known that a different user has come.
        h.signInToCloud(QStringLiteral("u2"));
        QVERIFY(!h.model->pinnedDetail());
        QCOMPARE(agent.input(), QString());
        QVERIFY(inputChanged.count() > 0); // the composer follows
        QVERIFY(agent.chatId() != u1Chat);
        // Gives the second user a draft too, so that the return of the first also shows that the
        // two are stored apart and neither overwrites the other.
        agent.setInput(QStringLiteral("u2's"));
        QCoro::waitFor(h.model->cloud().signOut());
        h.signInToCloud(QStringLiteral("u1"));
        QCOMPARE(agent.input(), QStringLiteral("u1's unsent message"));
        QCOMPARE(agent.chatId(), u1Chat);
    }
};

PELORIN_TEST(tst_RootModel)
#include "tst_RootModel.moc"
