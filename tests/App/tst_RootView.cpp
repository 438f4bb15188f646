#include "App/NavRail.h"
#include "App/NavigationNoticeBar.h"
#include "App/RootModel.h"
#include "App/RootView.h"
#include "App/SidebarPanel.h"
#include "Cloud/AppsTableView.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CloudAppDetailModel.h"
#include "Cloud/CloudAppDetailView.h"
#include "Cloud/CloudAppsView.h"
#include "Cloud/CloudGate.h"
#include "NavHarness.h"
#include "PelorinKit/Billing.h"
#include "Runner/RunnerAuth.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Cards.h"
#include "Widgets/NavStack.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;

namespace {

MonitoredApp app(int i)
{
    MonitoredApp a;
    a.id = Outside(u"a" + QString::number(i));
    a.name
        = Outside(i == 2 ? QStringLiteral("R&D") : u"App " + QString::number(i)); // an "&" to show as itself
    a.slug = a.id;
    a.color = i % 2 ? QStringLiteral("#2563eb") : QStringLiteral("zz");
    a.createdAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    return a;
}

QString screenshotDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + u"/../../screenshots";
    QDir().mkpath(dir);
    return dir;
}

// PELORIN_SHOTS=<folder> saves a grab of `widget` there, to look at it.
void saveShot(QWidget &widget, const QString &name)
{
    if (const QByteArray folder = qgetenv("PELORIN_SHOTS"); !folder.isEmpty())
        widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + u".png"));
}

// Signed in, a window of `size` showing the cloud page `item` with the agent panel open.
std::unique_ptr<RootView> cloudPageBesideTheAgent(Test::NavHarness &h, SidebarItem item, QSize size)
{
    h.signInToCloud(QStringLiteral("u1"), QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com"));
    auto view = std::make_unique<RootView>(*h.model);
    view->resize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    h.model->setSelection(item);
    h.model->setAgentOpen(true);
    return view;
}

} // namespace

class tst_RootView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Theme::apply(false); }

    void railBadgesCountEveryRunningJob()
    {
        Test::NavHarness h;
        RootView view(*h.model);
        view.resize(1280, 800);
        view.show();
        h.model->auth().setState(
            RunnerAuth::State::signedIn(QStringLiteral("Ada"))); // the runs are an account's
        h.model->setActiveWorkflowRuns({ QStringLiteral("w1") });
        h.model->setActiveAppTestRuns({ QStringLiteral("a1"), QStringLiteral("a2") });
        QCOMPARE(view.rail()->button(NavGroup::Runner)->badge(), 3);
        QCOMPARE(view.rail()->button(NavGroup::Monitor)->badge(), 0);
        SidebarPanel *panel = view.sidebar();
        const auto badgeOf = [&](SidebarItem item) {
            return panel->list()->item(panel->rowOfPage(item))->data(SidebarPanel::BadgeRole).toLongLong();
        };
        QCOMPARE(badgeOf(SidebarItem::Workflows), 1);
        view.rootModel().selectGroup(NavGroup::Quality);
        QCOMPARE(badgeOf(SidebarItem::AppTesting), 2);
        QCOMPARE(badgeOf(SidebarItem::BetaTesting), 0);

        // The rail's badge is drawn whole: its accent pill stays clear of the button's edges.
        RailButton *runner = view.rail()->button(NavGroup::Runner);
        const QImage image = runner->grab().toImage();
        const QColor accent = Theme::accent();
        const auto accentIn = [&](int y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (qAbs(c.red() - accent.red()) < 12 && qAbs(c.green() - accent.green()) < 12
                    && qAbs(c.blue() - accent.blue()) < 12)
                    return true;
            }
            return false;
        };
        bool drawn = false;
        for (int y = 0; y < image.height(); ++y)
            drawn = drawn || accentIn(y);
        QVERIFY(drawn);
        QVERIFY2(!accentIn(0), "the badge is cut at the top");
    }

    // A 401 on a cloud page signs out: the agent panel beside it keeps its header, and its close
    // button still hides it.
    void agentPanelKeepsItsHeaderWhenSignedOut()
    {
        Test::NavHarness h;
        auto view = cloudPageBesideTheAgent(h, SidebarItem::CloudApps, QSize(1280, 800));
        QVERIFY(view);
        QWidget *agent = view->agentColumn();
        const auto close = [agent]() -> QToolButton * {
            for (QToolButton *button : agent->findChildren<QToolButton *>())
                if (button->accessibleName() == QStringLiteral("Close"))
                    return button;
            return nullptr;
        };
        QTRY_VERIFY(close() && close()->isVisible());
        QTRY_VERIFY(RefreshButton::keyTarget(view.get()));
        h.cloud.answerEverything(Test::FakeResponse::empty(401));
        RefreshButton::keyTarget(view.get())->click();
        QTRY_VERIFY(!h.model->cloud().user());
        QVERIFY(agent->findChild<CloudSignInView *>()->isVisible());
        QVERIFY(close() && close()->isVisible());
        close()->click();
        QVERIFY(!h.model->agentOpen());
    }

    // A refresh of a page that shows what the sidebar lists (the apps' names, the balance) reloads
    // the sidebar too: after one Ctrl+R both show what the cloud says now.
    void oneRefreshUpdatesThePageAndTheSidebar_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("overview") << 0;
        QTest::newRow("an app's page") << 1;
        QTest::newRow("billing") << 2;
    }
    void oneRefreshUpdatesThePageAndTheSidebar()
    {
        QFETCH(int, page);
        Test::NavHarness h;
        h.signInToCloud(
            QStringLiteral("u1"), QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com"));
        RootView view(*h.model);
        view.resize(1280, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.rootModel().appeared();
        if (page == 0)
            h.model->setSelection(SidebarItem::CloudApps);
        else if (page == 1)
            h.model->setSelection(SidebarItem::CloudApps,
                [&h] { h.model->setPinnedDetail(PinnedApp { QStringLiteral("app_1") }); });
        else
            h.model->setSelection(SidebarItem::CloudBilling);
        QTRY_VERIFY(!h.model->navApps().isEmpty() && h.model->navBalance());
        QTRY_VERIFY(RefreshButton::keyTarget(&view));

        AppsResponse apps = Test::FakeCloud::sampleApps();
        apps.apps[0].name = Outside(QStringLiteral("Shop renamed"));
        h.cloud.answer("GET", QStringLiteral("/api/apps"), Test::FakeCloud::reply(apps.encode()));
        CreditBalance balance = Test::FakeCloud::sampleBalance();
        balance.balance = 5;
        h.cloud.answer(
            "GET", QStringLiteral("/api/billing/balance"), Test::FakeCloud::reply(balance.encode()));
        QAction *refresh = nullptr;
        for (QAction *action : view.actions())
            if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_R))
                refresh = action;
        QVERIFY(refresh);
        refresh->trigger();
        QTRY_COMPARE(h.model->navApps().first().name.wire(), QStringLiteral("Shop renamed"));
        QTRY_COMPARE(h.model->navBalance()->balance, 5.0);
    }

    // The agent panel shows its texts whole, and a window of the first size keeps the side panel
    // (and the runner's status in it) beside it.
    void agentPanelFitsBesideTheSidePanel()
    {
        Test::NavHarness h;
        RootView view(*h.model);
        view.resize(1280, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.rootModel().appeared();
        h.model->setAgentOpen(true);
        QWidget *agent = view.agentColumn();
        QTRY_VERIFY(agent->isVisible() && agent->width() > 0);
        QVERIFY(view.sidebar()->isVisible());
        QTRY_VERIFY(view.sidebar()->width() > 0);
        const auto labels = agent->findChildren<QLabel *>();
        QVERIFY(!labels.isEmpty());
        for (QLabel *label : labels) {
            if (label->text().isEmpty() || !label->isVisibleTo(agent))
                continue;
            const QRect area(label->mapTo(agent, QPoint(0, 0)), label->size());
            QVERIFY2(agent->rect().contains(area), qPrintable(label->text()));
            const int needed
                = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            QVERIFY2(
                label->fontMetrics().horizontalAdvance(label->text()) <= label->width() || label->wordWrap(),
                qPrintable(label->text()));
            QTRY_VERIFY2(label->height() >= needed, qPrintable(label->text()));
        }
    }

    // Signed in, with the agent open at the window's first width: the agent's header and the
    // dashboards' tile titles read whole, beside a narrower page.
    void cloudPageTextsStayWholeBesideTheAgent_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QSize>("size");
        QTest::newRow("overview") << int(SidebarItem::CloudApps) << QSize(1280, 820);
        QTest::newRow("users and revenue") << int(SidebarItem::CloudInsights) << QSize(1280, 820);
        QTest::newRow("code") << int(SidebarItem::CloudCode) << QSize(1280, 820);
        QTest::newRow("overview at the minimum") << int(SidebarItem::CloudApps) << QSize(960, 600);
    }
    void cloudPageTextsStayWholeBesideTheAgent()
    {
        QFETCH(int, item);
        QFETCH(QSize, size);
        Test::NavHarness h;
        const auto view = cloudPageBesideTheAgent(h, SidebarItem(item), size);
        QVERIFY(view);
        QTRY_VERIFY(view->agentColumn()->isVisible() && view->agentColumn()->width() > 0);
        QTRY_VERIFY(!view->detail()->findChildren<StatTile *>().isEmpty());
        QTRY_VERIFY(view->detail()->findChildren<StatTile *>().first()->width() > 0);
        QCoreApplication::processEvents();
        saveShot(*view, u"agent-beside-" + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        const auto cut = [](QLabel *label) {
            if (label->text().isEmpty() || !label->isVisible())
                return false;
            if (label->wordWrap())
                return label->height() < label->heightForWidth(label->width());
            return label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width();
        };
        QStringList cutTexts;
        for (QLabel *label : view->agentColumn()->findChildren<QLabel *>())
            if (cut(label))
                cutTexts.append(label->text());
        for (StatTile *tile : view->detail()->findChildren<StatTile *>())
            for (QLabel *label : tile->findChildren<QLabel *>())
                if (label != tile->valueLabel() && cut(label))
                    cutTexts.append(label->text());
        QVERIFY2(cutTexts.isEmpty(), qPrintable(cutTexts.join(u" | ")));
        // Nor is the page wider than its view: no tile is cut at the view's edge.
        for (QScrollArea *area : view->detail()->findChildren<QScrollArea *>())
            if (area->isVisible() && area->widget() && area->widget()->findChild<StatTile *>())
                QVERIFY2(area->horizontalScrollBar()->maximum() == 0,
                    qPrintable(QString::number(area->widget()->minimumSizeHint().width()) + u" wide in "
                        + QString::number(area->viewport()->width())));
    }

    // Beside the agent at the window's first width, no cloud page is wider than its view.
    void cloudPagesFitBesideTheAgent_data()
    {
        QTest::addColumn<int>("item");
        for (SidebarItem item : { SidebarItem::CloudErrors, SidebarItem::CloudExplorer,
                 SidebarItem::CloudProjects, SidebarItem::CloudDevelopers, SidebarItem::CloudBilling })
            QTest::newRow(qPrintable(SidebarItems::rawValue(item))) << int(item);
    }
    void cloudPagesFitBesideTheAgent()
    {
        QFETCH(int, item);
        Test::NavHarness h;
        const auto view = cloudPageBesideTheAgent(h, SidebarItem(item), QSize(1280, 820));
        QVERIFY(view);
        const auto shownAreas = [&] {
            QList<QScrollArea *> areas;
            for (QScrollArea *area : view->detail()->findChildren<QScrollArea *>())
                if (area->isVisible() && area->widget()
                    && !area->widget()->findChildren<QLabel *>().isEmpty())
                    areas.append(area);
            return areas;
        };
        QTRY_VERIFY(!shownAreas().isEmpty());
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        saveShot(*view, u"page-beside-agent-" + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!shownAreas().isEmpty());
        for (QScrollArea *area : shownAreas())
            QVERIFY2(area->horizontalScrollBar()->maximum() == 0,
                qPrintable(QString::number(area->widget()->minimumSizeHint().width()) + u" wide in "
                    + QString::number(area->viewport()->width())));
    }

    // Beside the agent the Users table keeps its User column readable and scrolls sideways to
    // its last column rather than cutting either.
    void usersTableReadsBesideTheAgent_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("first size") << QSize(1280, 820);
        QTest::newRow("minimum") << QSize(960, 600);
    }
    void usersTableReadsBesideTheAgent()
    {
        QFETCH(QSize, size);
        Test::NavHarness h;
        const auto view = cloudPageBesideTheAgent(h, SidebarItem::CloudUsers, size);
        QVERIFY(view);
        QTableView *table = nullptr;
        QTRY_VERIFY((table = view->detail()->findChild<QTableView *>()) && table->isVisible()
            && table->model()->rowCount() > 0);
        QHeaderView *header = table->horizontalHeader();
        QTRY_VERIFY(header->length() >= table->viewport()->width());
        QVERIFY2(header->sectionSize(0) >= readableColumnWidth(table, 0),
            qPrintable(QString::number(header->sectionSize(0))));
        QScrollBar *sideways = table->horizontalScrollBar();
        QCOMPARE(sideways->maximum(), header->length() - table->viewport()->width());
    }

    // A first load that fails shows one failure view on every cloud page: beside the agent, its
    // title and message wrap whole across the page.
    void cloudFailureViewsWrapBesideTheAgent_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("overview") << int(SidebarItem::CloudApps)
                                  << QStringList { QStringLiteral("/api/metrics/overview") };
        QTest::newRow("billing") << int(SidebarItem::CloudBilling)
                                 << QStringList { QStringLiteral("/api/billing") };
        // Either of its lists that reads shows: the page fails when both do.
        QTest::newRow("qa projects") << int(SidebarItem::CloudProjects)
                                     << QStringList { QStringLiteral("/api/projects"),
                                            QStringLiteral("/api/app-testing/projects") };
        QTest::newRow("users and revenue")
            << int(SidebarItem::CloudInsights) << QStringList { QStringLiteral("/api/v1/insights") };
    }
    void cloudFailureViewsWrapBesideTheAgent()
    {
        QFETCH(int, item);
        QFETCH(QStringList, paths);
        const QString error = QStringLiteral("Metrics store unavailable (shard eu-west-3 is rebuilding its "
                                             "indexes after a failover; queries resume when it finishes)");
        Test::NavHarness h;
        for (const QString &path : paths)
            h.cloud.answer("GET", path, Test::FakeCloud::errorReply(503, error));
        const auto view = cloudPageBesideTheAgent(h, SidebarItem(item), QSize(1280, 820));
        QVERIFY(view);
        QLabel *message = nullptr;
        const auto find = [&] {
            for (QLabel *label : view->detail()->findChildren<QLabel *>())
                if (label->isVisible() && label->text().contains(u"shard eu-west-3"))
                    message = label;
            return message != nullptr;
        };
        QTRY_VERIFY(find());
        QCoreApplication::processEvents();
        saveShot(*view,
            u"failure-beside-agent-" + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(message->wordWrap());
        QVERIFY2(
            message->width() > view->detail()->width() / 2, qPrintable(QString::number(message->width())));
        QVERIFY(message->height() >= message->heightForWidth(message->width()));
    }

    void railButtonLooks()
    {
        Test::NavHarness h;
        RootView view(*h.model);
        view.show();
        RailButton *runner = view.rail()->button(NavGroup::Runner);
        QVERIFY(runner->isActive() && runner->isShown());
        QCOMPARE(runner->accessibleDescription(), QStringLiteral("Current section"));
        QCOMPARE(runner->tileColor(), Theme::withAlpha(Theme::accent(), 0.15));
        RailButton *build = view.rail()->button(NavGroup::Build);
        QCOMPARE(build->tileColor(), QColor(Qt::transparent));
        QTest::mouseClick(build, Qt::LeftButton);
        QVERIFY(build->isShown() && !build->isActive());
        QVERIFY(runner->isActive() && !runner->isShown());
        QCOMPARE(build->tileColor(), Theme::quaternaryFill());
        QCOMPARE(view.sidebar()->rowOfText(QStringLiteral("API docs")) >= 0, true);
        QCOMPARE(h.model->selection(), SidebarItem::Overview);
        // Pointing at a button neither active nor shown tints it; leaving clears it.
        RailButton *account = view.rail()->button(NavGroup::Account);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(account, &enter);
        QCOMPARE(account->tileColor(), Theme::quaternaryFill());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(account, &leave);
        QCOMPARE(account->tileColor(), QColor(Qt::transparent));
    }

    void accountMenuFollowsTheSession()
    {
        Test::NavHarness h;
        RootView view(*h.model);
        RailAccountButton *account = view.rail()->accountButton();
        QCOMPARE(account->accountMenu()->actions().size(), 3);
        QCOMPARE(account->toolTip(), QStringLiteral("Not signed in to Pelorin Cloud"));
        QCOMPARE(account->accessibleName(), QStringLiteral("Account, signed out"));
        h.signInToCloud(QStringLiteral("u1"));
        QCOMPARE(account->toolTip(), OutsideText::toolTip(u"Signed in as \u2068Account\u2069"));
        QCOMPARE(account->accessibleName(), QStringLiteral("Account, \u2068Account\u2069"));
        QStringList texts;
        for (QAction *a : account->accountMenu()->actions())
            texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(texts,
            QStringList(
                { "Account", "-", "Profile", "Billing", "Settings", "-", "Sign Out of Pelorin Cloud" }));
    }

    void monitorPanelShowsAppsOnlyWhenSignedIn()
    {
        Test::NavHarness h;
        RootView view(*h.model);
        view.resize(1280, 820);
        view.show();
        view.rootModel().selectGroup(NavGroup::Monitor);
        SidebarPanel *panel = view.sidebar();
        QCOMPARE(panel->list()->count(), 1 + 5);
        QCOMPARE(panel->list()->item(1)->text(), QStringLiteral("Overview"));
        QVERIFY(!panel->switcher()->isVisibleTo(panel));
        QVERIFY(panel->footer()->accountRow()->isHidden());

        h.signInToCloud(QStringLiteral("u1"), std::nullopt, QStringLiteral("ada@example.com"));
        QVERIFY(panel->switcher()->isVisibleTo(panel));
        QVERIFY(panel->rowOfText(QStringLiteral("Add your first app →")) > 0);
        QCOMPARE(panel->footer()->accountTitle()->text(), QStringLiteral("Pelorin Cloud"));
        QCOMPARE(panel->footer()->accountSubtitle()->text(), QStringLiteral("ada@example.com"));
        QVERIFY(panel->footer()->balanceButton()->isHidden());
    }

    // A long e-mail in the footer is shortened in its middle, so its name and its domain show.
    void footerShortensALongEmailInItsMiddle()
    {
        Test::NavHarness h;
        RootView view(*h.model);
        view.resize(1280, 820);
        view.show();
        view.rootModel().selectGroup(NavGroup::Monitor);
        const QString address
            = QStringLiteral("ada.lovelace.countess.of.lovelace@analytical-engine.example.com");
        h.signInToCloud(QStringLiteral("u1"), std::nullopt, address);
        SidebarFooter *footer = view.sidebar()->footer();
        QLabel *email = footer->accountSubtitle();
        QTRY_VERIFY(email->isVisible() && email->text().contains(QChar(0x2026)));
        QVERIFY2(email->text().startsWith(QStringLiteral("ada."))
                && email->text().endsWith(QStringLiteral(".com")),
            qPrintable(email->text()));
        QVERIFY(email->fontMetrics().horizontalAdvance(email->text()) <= email->contentsRect().width());
        QCOMPARE(footer->accountRow()->toolTip(), OutsideText::toolTip(address));
    }

    void appSectionHoldsEightApps_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("allButton");
        QTest::newRow("eight") << 8 << false;
        QTest::newRow("nine") << 9 << true;
    }
    void appSectionHoldsEightApps()
    {
        QFETCH(int, count);
        QFETCH(bool, allButton);
        Test::NavHarness h;
        h.signInToCloud(QStringLiteral("u1"));
        QList<MonitoredApp> apps;
        for (int i = 1; i <= count; ++i)
            apps.append(app(i));
        AppsResponse reply;
        reply.apps = apps;
        h.cloud.answer(
            "GET", QStringLiteral("/api/apps"), Test::FakeResponse::json(*reply.encode().serialize()));
        QCoro::waitFor(h.model->refreshCloudNav());
        QCOMPARE(h.model->navApps().size(), count);
        RootView view(*h.model);
        view.show();
        view.rootModel().selectGroup(NavGroup::Monitor);
        SidebarPanel *panel = view.sidebar();
        int appRows = 0;
        for (int i = 0; i < panel->list()->count(); ++i)
            appRows += panel->list()->item(i)->data(SidebarPanel::KindRole).toInt()
                == int(SidebarPanel::RowKind::App);
        QCOMPARE(appRows, 8);
        QCOMPARE(panel->rowOfText(u"All " + QString::number(count) + u" apps →") >= 0, allButton);
        // Picking an app row sets the apps page, then pins the app; the row shows selected.
        panel->activateRow(panel->rowOfText(QStringLiteral("App 3")));
        QCOMPARE(h.model->selection(), SidebarItem::CloudApps);
        QCOMPARE(h.model->pinnedDetail(), PinnedDetail(PinnedApp { QStringLiteral("a3") }));
        QCOMPARE(panel->list()->currentItem()->text(), QStringLiteral("App 3"));
        QCOMPARE(panel->switcher()->title(), QStringLiteral("App 3"));
        bool named = false;
        for (QAction *entry : panel->switcher()->menu()->actions()) {
            QCOMPARE(QKeySequence::mnemonic(entry->text()), QKeySequence());
            named = named || entry->text().startsWith(QStringLiteral("R&&D"));
        }
        QVERIFY(named);
    }

    // Ctrl+R is the window's and refreshes the page shown: beside the agent, with the focus
    // nowhere in particular or in the agent's own text field, and on a page opened over the root.
    void ctrlRRefreshesTheShownPage_data()
    {
        QTest::addColumn<bool>("focusInAgent");
        QTest::addColumn<bool>("appPage");
        QTest::newRow("overview") << false << false;
        QTest::newRow("typing to the agent") << true << false;
        QTest::newRow("an app's page") << false << true;
    }
    void ctrlRRefreshesTheShownPage()
    {
        QFETCH(bool, focusInAgent);
        QFETCH(bool, appPage);
        Test::NavHarness h;
        const auto view = cloudPageBesideTheAgent(h, SidebarItem::CloudApps, QSize(1280, 820));
        QVERIFY(view);
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        CloudAppsView *page = nullptr;
        QTRY_VERIFY((page = view->detail()->findChild<CloudAppsView *>()) && page->table());
        QString path = QStringLiteral("/api/metrics/overview");
        if (appPage) {
            page->table()->activate({ QStringLiteral("app_1") });
            QTRY_COMPARE(page->stack()->depth(), 1);
            auto *detail = qobject_cast<CloudAppDetailView *>(page->stack()->page(0));
            QTRY_VERIFY(detail->model().isLoaded());
            path = QStringLiteral("/api/apps/app_1");
        }
        const auto loads = [&] {
            return std::ranges::count_if(
                h.cloud.requests(), [&](const Test::FakeRequest &request) { return request.path == path; });
        };
        QTRY_VERIFY(loads() > 0);
        QTRY_VERIFY(h.cloud.requestCount() == h.cloud.requests().size()); // nothing in flight
        QWidget *target = view.get();
        if (focusInAgent) {
            QTRY_VERIFY((target = view->agentColumn()->findChild<QPlainTextEdit *>()) && target->isVisible());
            target->setFocus();
            QTRY_VERIFY(target->hasFocus());
        }
        const auto before = loads();
        QTest::keyClick(target, Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(loads(), before + 1);
    }

    // Only the Refresh the key presses names it: an app's page's own, not the one of the issues
    // list its sheet shows over it.
    void onlyThePagesRefreshNamesTheKey()
    {
        Test::NavHarness h;
        const auto view = cloudPageBesideTheAgent(h, SidebarItem::CloudApps, QSize(1280, 820));
        QVERIFY(view);
        CloudAppsView *page = nullptr;
        QTRY_VERIFY((page = view->detail()->findChild<CloudAppsView *>()) && page->table());
        page->table()->activate({ QStringLiteral("app_1") });
        QTRY_COMPARE(page->stack()->depth(), 1);
        auto *detail = qobject_cast<CloudAppDetailView *>(page->stack()->page(0));
        QTRY_VERIFY(detail->model().isLoaded());
        const auto hovered = [](RefreshButton *button) {
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(button, &help);
            return button->toolTip();
        };
        auto *own = detail->findChild<RefreshButton *>();
        QTRY_VERIFY(own->isVisible() && !own->isLoading());
        QCOMPARE(hovered(own), QStringLiteral("Refresh (Ctrl+R) · live, refreshes every minute"));
        detail->showIssues();
        QDialog *sheet = nullptr;
        QTRY_VERIFY((sheet = detail->findChild<QDialog *>()) && sheet->isVisible());
        RefreshButton *list = nullptr;
        QTRY_VERIFY((list = sheet->findChild<RefreshButton *>()) && list->isVisible() && !list->isLoading());
        QCOMPARE(hovered(list), QStringLiteral("Refresh · live, refreshes every minute"));
        QCOMPARE(hovered(own), QStringLiteral("Refresh (Ctrl+R) · live, refreshes every minute"));
    }

    // Picking the page shown in the side panel goes back to its root: an app opened from the
    // Overview gives way to the Overview, the same page as before.
    void sidebarPickShowsThePageRoot()
    {
        Test::NavHarness h;
        h.signInToCloud(QStringLiteral("u1"));
        RootView view(*h.model);
        view.resize(1280, 820);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        h.model->setSelection(SidebarItem::CloudApps);
        CloudAppsView *page = nullptr;
        QTRY_VERIFY((page = view.detail()->findChild<CloudAppsView *>()) && page->table());
        page->table()->activate({ QStringLiteral("app_1") });
        QTRY_COMPARE(page->stack()->depth(), 1);
        QListWidget *list = view.sidebar()->list();
        const int row = view.sidebar()->rowOfPage(SidebarItem::CloudApps);
        QVERIFY(row >= 0);
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        QTRY_COMPARE(page->stack()->depth(), 0);
        QCOMPARE(view.detail()->findChild<CloudAppsView *>(), page);
    }

    // When the cloud ends the session, the window asks once to sign in again: beside a cloud page
    // its gate asks and the agent's shows only the heading; beside a page without one, the agent's.
    void sessionEndAsksOncePerWindow_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("agentAsks");
        QTest::newRow("cloud page") << int(SidebarItem::CloudApps) << false;
        QTest::newRow("settings") << int(SidebarItem::Settings) << true;
    }
    void sessionEndAsksOncePerWindow()
    {
        QFETCH(int, item);
        QFETCH(bool, agentAsks);
        Test::NavHarness h;
        const auto view = cloudPageBesideTheAgent(h, SidebarItem(item), QSize(1280, 820));
        QVERIFY(view);
        QTRY_VERIFY(view->agentColumn()->isVisible());
        h.cloud.answerEverything(Test::FakeResponse::empty(401));
        // What every page does with a reply the cloud refused.
        const auto me = QCoro::waitFor(h.model->cloud().client().me());
        QVERIFY(!me);
        h.model->cloudErrorHandler(me.error());
        QTRY_VERIFY(!h.model->cloud().user());
        const QString ended = QStringLiteral("Your session ended. Sign in again.");
        QTRY_COMPARE(h.model->cloud().lastError(), std::optional(ended));
        const auto shown = [&](QWidget *in) {
            QStringList texts;
            for (QLabel *label : in->findChildren<QLabel *>())
                if (label->isVisible() && label->text() == ended)
                    texts.append(label->text());
            for (QPushButton *button : in->findChildren<QPushButton *>())
                if (button->isVisible() && button->text() == u"Sign In with Browser")
                    texts.append(button->text());
            return texts.size();
        };
        QTRY_COMPARE(shown(view.get()), 2); // the message and the button, once
        QCOMPARE(shown(view->agentColumn()), agentAsks ? 2 : 0);
        QVERIFY(view->agentColumn()->findChild<CloudSignInView *>()->isVisible());
    }

    // A page change keeps what Qt cached for the views still on screen: the rail's avatar, the
    // side panel's icons.
    void pageChangeKeepsThePixmapsOnScreen()
    {
        Test::NavHarness h;
        RootView view(*h.model);
        view.resize(1280, 820);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QPixmap shown(16, 16);
        shown.fill(Qt::red);
        const QPixmapCache::Key key = QPixmapCache::insert(shown);
        h.model->setSelection(SidebarItem::Settings);
        QCOMPARE(view.detailTitle(), QStringLiteral("Settings"));
        h.model->setSelection(SidebarItem::Overview);
        QCOMPARE(view.detailTitle(), QStringLiteral("Overview"));
        QPixmap found;
        QVERIFY(QPixmapCache::find(key, &found));
        QCOMPARE(found.cacheKey(), shown.cacheKey());
    }

    // A cloud page without a signed-in user offers the sign-in itself, and shows the page after it.
    void cloudPageOffersTheSignIn()
    {
        Test::NavHarness h;
        RootView view(*h.model);
        view.resize(1280, 800);
        view.show();
        h.model->setSelection(SidebarItem::CloudErrors);
        QWidget *prompt = view.findChild<QWidget *>(QStringLiteral("cloudSignIn"));
        QTRY_VERIFY(prompt && prompt->isVisible());
        QPushButton *signIn = nullptr;
        for (auto *button : prompt->findChildren<QPushButton *>())
            signIn = button->text() == QStringLiteral("Sign In with Browser") ? button : signIn;
        QVERIFY(signIn && signIn->isVisible());
        signIn->click();
        QTRY_COMPARE(h.browsed.size(), 1);
        QCOMPARE(h.model->cloud().state().kind(), CloudSession::State::Kind::SigningIn);

        h.model->cloud().cancelSignIn();
        h.signInToCloud(QStringLiteral("u1"));
        QTRY_VERIFY(!prompt->isVisible());
    }

    void detailFollowsSelectionAndNotice()
    {
        Test::NavHarness h;
        RootView view(*h.model);
        view.resize(1280, 800);
        view.show();
        QCOMPARE(view.detailTitle(), QStringLiteral("Overview"));
        h.model->setSelection(SidebarItem::Settings);
        QCOMPARE(view.detailTitle(), QStringLiteral("Settings"));
        QCOMPARE(view.window()->windowTitle(), QStringLiteral("Settings"));
        QVERIFY(!view.noticeBar()); // built with the first notice
        h.model->setNavigationNotice(ShownText::ours(QStringLiteral("That run is not on this computer.")));
        QVERIFY(view.noticeBar());
        QVERIFY(view.noticeBar()->isVisible());
        // Between the header and the page.
        QTRY_VERIFY(view.noticeBar()->geometry().top() > 0
            && view.noticeBar()->geometry().bottom() < view.detail()->geometry().top());
        QTest::mouseClick(view.noticeBar()->dismissButton(), Qt::LeftButton);
        QVERIFY(!h.model->navigationNotice());
        QVERIFY(!view.noticeBar()->isVisible());
        QCOMPARE(view.askButton()->toolTip(), QStringLiteral("Ask Pelorin (Ctrl+J)"));
        QTest::mouseClick(view.askButton(), Qt::LeftButton);
        QVERIFY(h.model->agentOpen());
        QVERIFY(view.agentColumn()->isVisible());
        // 1280 wide: the page makes room; the side panel stays.
        QVERIFY(view.sidebar()->isVisible());
        h.model->setAgentOpen(false);
        QVERIFY(view.sidebar()->isVisible());
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("light") << false << QSize(1280, 800);
        QTest::newRow("dark") << true << QSize(1280, 800);
        QTest::newRow("light-wide") << false << QSize(1500, 900);
        QTest::newRow("dark-wide") << true << QSize(1500, 900);
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        Theme::apply(dark);
        Test::NavHarness h;
        h.signInToCloud(
            QStringLiteral("u1"), QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com"));
        h.model->auth().setState(
            RunnerAuth::State::signedIn(QStringLiteral("Ada"))); // the runs are an account's
        h.model->setActiveWorkflowRuns({ QStringLiteral("w1") });
        h.model->setActiveAppTestRuns({ QStringLiteral("a1"), QStringLiteral("a2") });
        RootView view(*h.model);
        view.resize(size);
        view.show();
        h.model->setSelection(SidebarItem::Workflows);
        h.model->setNavigationNotice(
            ShownText::ours(QStringLiteral("Couldn't find that run on this computer.")));
        if (size.width() > 1400)
            h.model->setPaletteOpen(true);
        QCoreApplication::processEvents();
        const QImage image = view.grab().toImage();
        QCOMPARE(image.size(), size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString name = tag == u"light" ? QStringLiteral("main-light")
            : tag == u"dark"                 ? QStringLiteral("main-dark")
                                             : u"main-" + tag;
        QVERIFY(image.save(screenshotDir() + u'/' + name + u".png"));
        // The rail is drawn in the scheme's window colour (dimmed where the palette is open).
        if (!h.model->paletteOpen())
            QCOMPARE(image.pixelColor(2, size.height() / 2), Theme::windowBackground());
        h.model->setPaletteOpen(false);
    }
};

PELORIN_TEST(tst_RootView)
#include "tst_RootView.moc"
