/*
 * Checks two readers of outside text: the one that turns a path into a sidebar section, and the
 * JSON decoder for agent messages and conversations. The rows of routes_data() reach routes() one
 * at a time through QFETCH; records() decodes its own literals and shares nothing with them.
 * Neither needs a runner or a window.
 */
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
        // Leading, trailing and doubled slashes don't matter, and later segments are ignored, so
        // "/runs/123/steps" still gives Runs.
        for (const char *path : { "/runs", "runs", "/runs/", "//runs", "/runs/123/steps", "run", "history" })
            QTest::newRow(path) << QString::fromUtf8(path) << runs;
        QTest::newRow("empty") << "" << int(SidebarItem::Overview);
        QTest::newRow("slash") << "/" << int(SidebarItem::Overview);
        QTest::newRow("recording") << "recording" << int(SidebarItem::Recordings);
        QTest::newRow("templates") << "/templates" << int(SidebarItem::Workflows);
        QTest::newRow("insights") << "insights" << int(SidebarItem::Analytics);
        QTest::newRow("app-testing/projects/abc")
            << "app-testing/projects/abc" << int(SidebarItem::AppTesting);
        // Case counts, and a query or scheme spoils the match. "/desktop/runs" gives none because
        // the first segment decides.
        for (const char *path : { "Runs", "RUNS", "runs?status=failed", "https://x.io/runs", "/desktop/runs",
                 "profile", "docs", "cloudApps", "apps" })
            QTest::newRow(path) << QString::fromUtf8(path) << -1;
    }

    void routes()
    {
        QFETCH(QString, path);
        QFETCH(int, item);
        // The optional is flattened to an int so that one column can hold both a section and its
        // absence.
        const std::optional<SidebarItem> section = RunnerAgentRoutes::section(path);
        QCOMPARE(section ? int(*section) : -1, item);
    }

    void records()
    {
        // An unknown role is no error but falls back to Assistant, and a tool result without a
        // "result" key is kept with a null value.
        const auto message = JSONDecoder::decode<RunnerAgentMessage>(
            *JSONValue::parse(R"({"role":"weird","toolResult":{"tool":"t"},"toolCall":{"tool":"c"}})"));
        QVERIFY(message);
        QCOMPARE(message->role, RunnerAgentMessage::Role::Assistant);
        QVERIFY(message->toolResult && message->toolResult->result.isNull());
        QCOMPARE(message->toolCall->tool.wire(), u"c"_s);
        QVERIFY(!message->createdAt.isValid()); // dated by its reader
        QVERIFY(!message->id.isEmpty()); // one of ours
        // Nothing of another type reads as a message or a conversation.
        for (const char *bad : { R"("x")", R"({"toolCall":{"tool":5}})", R"({"toolCall":{}})",
                 R"({"id":true})", R"({"content":3})", R"({"role":false})", R"({"createdAt":"soon"})" })
            QVERIFY2(!JSONDecoder::decode<RunnerAgentMessage>(*JSONValue::parse(bad)), bad);
        // As the runner writes it: a call that names no tool is none, and a tool's name may be a number.
        const auto written = JSONDecoder::decode<RunnerAgentMessage>(
            *JSONValue::parse(R"({"id":"m","toolCall":{"args":{"x":1}},"toolResult":{"tool":5}})"),
            JSONDecoder::Mode::Runner);
        QVERIFY(written);
        QVERIFY(!written->toolCall);
        QVERIFY(written->toolResult && written->toolResult->tool.wire() == u"5"_s);
        // A conversation needs an object with a non-empty string id; a title, when there is one,
        // must be a string.
        for (const char *bad : { R"({"id":7})", R"({"id":""})", R"({"id":"c","title":5})", "[]" })
            QVERIFY2(!JSONDecoder::decode<RunnerConversation>(*JSONValue::parse(bad)), bad);
        // Spaces alone count as no title, while " a" and a lone line break are returned untouched.
        QCOMPARE(
            (RunnerConversation { RowId::given(u"i"_s), Outside(u"  "_s), {}, {} }).displayTitle().wire(),
            u"New conversation"_s);
        QCOMPARE(
            (RunnerConversation { RowId::given(u"i"_s), Outside(u" a"_s), {}, {} }).displayTitle().wire(),
            u" a"_s);
        QCOMPARE(
            (RunnerConversation { RowId::given(u"i"_s), Outside(u"\n"_s), {}, {} }).displayTitle().wire(),
            u"\n"_s);
    }
};

// A Q_OBJECT class declared in a .cpp file needs moc's output included after it.
PELORIN_TEST(tst_RunnerAgentText)
#include "tst_RunnerAgentText.moc"
