#include "Runner/RunnerAgentRecords.h"
#include "RunnerAgent/RunnerAgentRoutes.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_RunnerAgentText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void routes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("item"); // -1: none
        const int runs = int(SidebarItem::Runs);
        for (const char *path : { "/runs", "runs", "/runs/", "//runs", "/runs/123/steps", "run", "history" })
            QTest::newRow(path) << QString::fromUtf8(path) << runs;
        QTest::newRow("empty") << "" << int(SidebarItem::Overview);
        QTest::newRow("slash") << "/" << int(SidebarItem::Overview);
        QTest::newRow("recording") << "recording" << int(SidebarItem::Recordings);
        QTest::newRow("templates") << "/templates" << int(SidebarItem::Workflows);
        QTest::newRow("insights") << "insights" << int(SidebarItem::Analytics);
        QTest::newRow("app-testing/projects/abc")
            << "app-testing/projects/abc" << int(SidebarItem::AppTesting);
        for (const char *path : { "Runs", "RUNS", "runs?status=failed", "https://x.io/runs", "/desktop/runs",
                 "profile", "docs", "cloudApps", "apps" })
            QTest::newRow(path) << QString::fromUtf8(path) << -1;
    }

    void routes()
    {
        QFETCH(QString, path);
        QFETCH(int, item);
        const std::optional<SidebarItem> section = RunnerAgentRoutes::section(path);
        QCOMPARE(section ? int(*section) : -1, item);
    }

    void records()
    {
        const QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        const RunnerAgentMessage message = RunnerAgentMessage::fromJSON(
            *JSONValue::parse(R"({"role":"weird","toolResult":{"tool":"t"},"toolCall":{"tool":5}})"), now);
        QCOMPARE(message.role, RunnerAgentMessage::Role::Assistant);
        QVERIFY(message.toolResult && message.toolResult->result.isNull());
        QCOMPARE(message.toolCall->tool, u"5"_s);
        QCOMPARE(message.createdAt, now);
        QVERIFY(!RunnerAgentMessage::fromJSON(JSONValue(u"x"_s), now).id.isEmpty());
        QCOMPARE((RunnerConversation { u"i"_s, u"  "_s, {}, {} }).displayTitle(), u"New conversation"_s);
        QCOMPARE((RunnerConversation { u"i"_s, u" a"_s, {}, {} }).displayTitle(), u" a"_s);
        QCOMPARE((RunnerConversation { u"i"_s, u"\n"_s, {}, {} }).displayTitle(), u"\n"_s);
    }
};

PELORIN_TEST(tst_RunnerAgentText)
#include "tst_RunnerAgentText.moc"
