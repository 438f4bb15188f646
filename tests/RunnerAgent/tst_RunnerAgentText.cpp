#include "Runner/RunnerAgentRecords.h"
#include "RunnerAgent/RunnerAgentRoutes.h"
#include "RunnerAgent/RunnerMarkdown.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

using MarkdownBlocks = QList<RunnerMarkdown::Block>;
Q_DECLARE_METATYPE(MarkdownBlocks)

namespace {

RunnerMarkdown::Block textBlock(RunnerMarkdown::Block::Kind kind, const char *text)
{
    return { kind, QString::fromUtf8(text) };
}

} // namespace

class tst_RunnerAgentText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blocks_data()
    {
        using K = RunnerMarkdown::Block::Kind;
        QTest::addColumn<QString>("text");
        QTest::addColumn<MarkdownBlocks>("expected");
        QTest::newRow("empty") << "" << MarkdownBlocks {};
        QTest::newRow("blank lines") << "\n \n\t" << MarkdownBlocks {};
        QTest::newRow("lone fence") << "```" << MarkdownBlocks { textBlock(K::Code, "") };
        QTest::newRow("empty fence") << "```js\n```" << MarkdownBlocks { textBlock(K::Code, "") };
        QTest::newRow("code keeps indent and marks")
            << "  ```\n  *a* `b`\n```" << MarkdownBlocks { textBlock(K::Code, "  *a* `b`") };
        QTest::newRow("headings") << "#Word\n###\n## A ##"
                                  << MarkdownBlocks { textBlock(K::Heading, "Word"),
                                         textBlock(K::Heading, ""), textBlock(K::Heading, "A ##") };
        QTest::newRow("bullets") << "-x\n  - a\n*  b\n\u2022 c"
                                 << MarkdownBlocks { textBlock(K::Paragraph, "-x"), textBlock(K::Bullet, "a"),
                                        textBlock(K::Bullet, " b"), textBlock(K::Bullet, "c") };
        QTest::newRow("numbered lines split, decimals stay")
            << "1. one\n2) two\n1.5 x"
            << MarkdownBlocks { textBlock(K::Paragraph, "1. one"), textBlock(K::Paragraph, "2) two"),
                   textBlock(K::Paragraph, "1.5 x") };
        QTest::newRow("lines join, blank splits, quote and rule literal")
            << "a\n> q\n---\n\nb"
            << MarkdownBlocks { textBlock(K::Paragraph, "a\n> q\n---"), textBlock(K::Paragraph, "b") };
        QTest::newRow("unclosed fence runs to the end")
            << "text\n```\ncode"
            << MarkdownBlocks { textBlock(K::Paragraph, "text"), textBlock(K::Code, "code") };
    }

    void blocks()
    {
        QFETCH(QString, text);
        QFETCH(MarkdownBlocks, expected);
        QCOMPARE(RunnerMarkdown::blocks(text), expected);
    }

    void readingOnFromTheResumePointGivesTheSameBlocks()
    {
        const QString text = u"# Title\nintro line\nmore\n\n- a\n- b **c**\n```\ncode\n\n```\n1. one\ntail"_s;
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            RunnerMarkdown::Resume resume;
            const QList<RunnerMarkdown::Block> head
                = RunnerMarkdown::blocks(QStringView(text).first(cut), resume);
            QVERIFY(resume.offset <= cut && resume.blocks <= head.size());
            QList<RunnerMarkdown::Block> joined = head.first(resume.blocks);
            joined.append(RunnerMarkdown::blocks(QStringView(text).sliced(resume.offset)));
            QCOMPARE(joined, RunnerMarkdown::blocks(text));
        }
    }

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
