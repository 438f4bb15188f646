/*
 * Checks how strings become places in the app and back: agent hrefs, encoded notification paths,
 * the sidebar's page list and the request held for the runs page. The two parsing tests are
 * table-driven: each slot ending in _data supplies rows, and Qt Test runs the slot of the same
 * name once per row. An agent href that can't be read exactly is still expected to give a route,
 * either a broader page or Unknown with the text kept, whereas a bad notification path gives no
 * value.
 */
#include "AppModel/NotificationRoute.h"
#include "AppModel/RunsNavigation.h"
#include "AppModel/SidebarItem.h"
#include "PelorinKit/AgentRoute.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;

// QTest::addColumn and QFETCH carry column values through Qt's meta-type system, so both column
// types are declared to it here.
Q_DECLARE_METATYPE(AgentRoute)
Q_DECLARE_METATYPE(std::optional<NotificationRoute>)

namespace {

// Omitted arguments stay empty, so a row that names just a kind also expects that no id and no run
// kind came out.
AgentRoute route(AgentRoute::Kind kind, std::optional<QString> id = {}, std::optional<RunKind> runKind = {})
{
    return AgentRoute { kind, std::move(id), runKind };
}

} // namespace

class tst_Routes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void agentRoutes_data()
    {
        using K = AgentRoute::Kind;
        QTest::addColumn<QString>("href");
        QTest::addColumn<AgentRoute>("expected");
        QTest::newRow("apps") << "/apps" << route(K::Apps);
        QTest::newRow("app, trailing slash and query") << "/apps/site-1/?tab=x" << route(K::Apps, "site-1");
        QTest::newRow("12 digits") << "/errors/123456789012" << route(K::Errors, "123456789012");
        // One digit past the row above: the id is dropped, but the errors page is still the
        // destination.
        QTest::newRow("13 digits") << "/errors/1234567890123" << route(K::Errors);
        QTest::newRow("letter among digits") << "/errors/12a" << route(K::Errors);
        QTest::newRow("run of a kind") << "/runs/app_test/42" << route(K::Run, "42", RunKind::AppTest);
        // A single run needs both a known kind and an id; this row lacks the first and the next
        // lacks the second, and both land on the runs list.
        QTest::newRow("runs, unknown kind") << "/runs/build/42" << route(K::Runs);
        QTest::newRow("runs, no id") << "/runs/workflow" << route(K::Runs);
        QTest::newRow("beta report") << "/reports/beta_test/r" << route(K::Report, "r", RunKind::BetaTest);
        // The run kind alone doesn't decide: a beta_test report opens as a report, while a
        // workflow report falls back to the runs list.
        QTest::newRow("workflow report") << "/reports/workflow/r" << route(K::Runs);
        QTest::newRow("finding") << "/findings/f1" << route(K::Finding, "f1");
        QTest::newRow("runner findings ignores id") << "/runner/findings/f1" << route(K::Findings);
        QTest::newRow("runner prompt") << "/runner/prompts/p" << route(K::Prompt, "p");
        QTest::newRow("runner alone") << "/runner" << route(K::Runs);
        QTest::newRow("inbox") << "/notifications" << route(K::Inbox);
        // A leading double slash marks a host in a URL, so "apps" here is not the apps page, and
        // the whole href is kept as the id.
        QTest::newRow("other host") << "//apps/x" << route(K::Unknown, "//apps/x");
        QTest::newRow("nothing") << "/?q" << route(K::Unknown, "/");
        QTest::newRow("case") << "/Apps" << route(K::Unknown, "/Apps");
        // Ids are judged after percent-decoding: %2F becomes a slash, which would make the id
        // "a/b", so it is refused and the list opens.
        QTest::newRow("escaped slash in id") << "/apps/a%2Fb" << route(K::Apps);
        QTest::newRow("dot dot id") << "/findings/%2E%2E" << route(K::Findings);
        QTest::newRow("control character") << "/runs/workflow/a%00b" << route(K::Runs);
        // A percent sign without two hex digits can't be decoded, so the id stays as written
        // instead of being refused.
        QTest::newRow("bad escape kept") << "/apps/100%" << route(K::Apps, "100%");
        QTest::newRow("invalid UTF-8 kept") << "/apps/%FF" << route(K::Apps, "%FF");
        QTest::newRow("decoded unicode") << "/apps/caf%C3%A9" << route(K::Apps, QStringLiteral("café"));
        QTest::newRow("200 characters")
            << QString(u"/apps/" + QString(200, u'a')) << route(K::Apps, QString(200, u'a'));
        // 200 characters is the longest id accepted; one more opens the list.
        QTest::newRow("201 characters") << QString(u"/apps/" + QString(201, u'a')) << route(K::Apps);
    }
    void agentRoutes()
    {
        QFETCH(QString, href);
        QFETCH(AgentRoute, expected);
        QCOMPARE(AgentRoute::fromHref(href), expected);
    }

    void notificationRoutes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<NotificationRoute>>("expected");
        using K = NotificationRoute::Kind;
        QTest::newRow("beta") << "beta:r1" << std::optional(NotificationRoute { K::BetaTest, "r1" });
        // The split is at the first colon, so "app:a:b" gives kind "app" and id "a:b".
        QTest::newRow("colon in id") << "app:a:b" << std::optional(NotificationRoute { K::AppTest, "a:b" });
        QTest::newRow("no colon") << "beta" << std::optional<NotificationRoute>();
        QTest::newRow("empty id") << "workflow:" << std::optional<NotificationRoute>();
        QTest::newRow("unknown kind") << "load:r" << std::optional<NotificationRoute>();
    }
    void notificationRoutes()
    {
        QFETCH(QString, path);
        QFETCH(std::optional<NotificationRoute>, expected);
        QCOMPARE(NotificationRoute::fromPath(path), expected);
        // Rows that expect no route have nothing to encode, so the round trip runs just for the
        // valid ones.
        if (expected)
            QCOMPARE(NotificationRoute::fromEncoded(expected->encoded()), expected);
    }

    void pagesKeepTheirOrderAndNames()
    {
        const auto &all = SidebarItems::all();
        // Adding or removing a page changes this count, and a new first or last page breaks the
        // two checks below.
        QCOMPARE(all.size(), size_t(27));
        QCOMPARE(all.front(), SidebarItem::Overview);
        QCOMPARE(all.back(), SidebarItem::CloudCode);
        QCOMPARE(SidebarItems::fromRawValue(u"runs"), std::optional(SidebarItem::Runs));
        QVERIFY(!SidebarItems::fromRawValue(u"Runs"));
        // Getting each item back from its own raw value also proves that no two pages share one.
        for (SidebarItem item : all)
            QCOMPARE(SidebarItems::fromRawValue(SidebarItems::rawValue(item)), std::optional(item));
        QCOMPARE(SidebarItems::title(SidebarItem::CloudInsights), QStringLiteral("Users & revenue"));
        QCOMPARE(webPath(std::nullopt, std::nullopt), QStringLiteral("/desktop/overview"));
        QCOMPARE(
            webPath(SidebarItem::CloudApps, PinnedDetail(PinnedApp { "a/b" })), QStringLiteral("/apps/a/b"));
    }

    void runsNavigationNotifiesOnlyOnChange()
    {
        RunsNavigation navigation;
        QSignalSpy spy(&navigation, &RunsNavigation::pendingChanged);
        navigation.setPending(std::nullopt);
        QCOMPARE(spy.count(), 0);
        const RunsNavigation::Request request { .workflowId = QStringLiteral("w"),
            .status = QStringLiteral("failed") };
        navigation.setPending(request);
        // An equal request set again must stay silent, so the spy still counts one signal after
        // both calls.
        navigation.setPending(request);
        QCOMPARE(spy.count(), 1);
        navigation.setPending(RunsNavigation::Request { .runId = QStringLiteral("r") });
        QCOMPARE(spy.count(), 2);
    }
};

PELORIN_TEST(tst_Routes)
#include "tst_Routes.moc"
