// Both chats' block grammars, each case read whole and read on from the resume point of every
// prefix (a streamed reply is read that way).
#include "Shared/MarkdownBlocks.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using MarkdownBlocks::Block;
using MarkdownBlocks::Grammar;
using Blocks = QList<Block>;

Q_DECLARE_METATYPE(Blocks)
Q_DECLARE_METATYPE(Pelorin::MarkdownBlocks::Grammar)

namespace {

Block text(Block::Kind kind, const char *content)
{
    return { kind, QString::fromUtf8(content), {} };
}
Block para(const char *content)
{
    return text(Block::Kind::Paragraph, content);
}
Block head(const char *content)
{
    return text(Block::Kind::Heading, content);
}
Block item(const char *content)
{
    return text(Block::Kind::ListItem, content);
}
Block code(const char *content)
{
    return text(Block::Kind::Code, content);
}
Block list(QStringList items)
{
    return { Block::Kind::List, {}, std::move(items) };
}

} // namespace

class tst_MarkdownBlocks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blocks_data()
    {
        QTest::addColumn<Grammar>("grammar");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Blocks>("expected");
        const Grammar cloud = Grammar::CloudAgent;
        const Grammar desktop = Grammar::DesktopAgent;

        QTest::newRow("cloud: empty") << cloud << "" << Blocks {};
        QTest::newRow("cloud: blank lines") << cloud << "\n  \n" << Blocks {};
        QTest::newRow("cloud: list between paragraphs")
            << cloud << "Intro\n- a\n- b\n\nMore"
            << Blocks { para("Intro"), list({ u"a"_s, u"b"_s }), para("More") };
        QTest::newRow("cloud: heading levels")
            << cloud << "## Title\n##### Five\n#Word\n#"
            << Blocks { head("Title"), para("##### Five"), para("#Word"), para("#") };
        QTest::newRow("cloud: two spaces keep one") << cloud << "#  Lead" << Blocks { head(" Lead") };
        QTest::newRow("cloud: numbered, decimal")
            << cloud << "1. one\n2. two\n10.5 x" << Blocks { list({ u"one"_s, u"two"_s }), para("10.5 x") };
        QTest::newRow("cloud: dash without space") << cloud << "-x" << Blocks { para("-x") };
        QTest::newRow("cloud: paragraph keeps spaces") << cloud << "  a  " << Blocks { para("  a  ") };
        QTest::newRow("cloud: runs split by blank and text")
            << cloud << "- a\n\n- b\nt\n- c"
            << Blocks { list({ u"a"_s }), list({ u"b"_s }), para("t"), list({ u"c"_s }) };
        QTest::newRow("cloud: CR LF is one paragraph") << cloud << "a\r\nb" << Blocks { para("a\r\nb") };
        QTest::newRow("cloud: no fences, lines stay apart")
            << cloud << "```\na\nb" << Blocks { para("```"), para("a"), para("b") };

        QTest::newRow("desktop: empty") << desktop << "" << Blocks {};
        QTest::newRow("desktop: blank lines") << desktop << "\n \n\t" << Blocks {};
        QTest::newRow("desktop: lone fence") << desktop << "```" << Blocks { code("") };
        QTest::newRow("desktop: empty fence") << desktop << "```js\n```" << Blocks { code("") };
        QTest::newRow("desktop: code keeps indent and marks")
            << desktop << "  ```\n  *a* `b`\n```" << Blocks { code("  *a* `b`") };
        QTest::newRow("desktop: headings")
            << desktop << "#Word\n###\n## A ##" << Blocks { head("Word"), head(""), head("A ##") };
        QTest::newRow("desktop: list lines") << desktop << "-x\n  - a\n*  b\n\u2022 c"
                                             << Blocks { para("-x"), item("a"), item(" b"), item("c") };
        QTest::newRow("desktop: numbered lines split, decimals stay")
            << desktop << "1. one\n2) two\n1.5 x" << Blocks { para("1. one"), para("2) two"), para("1.5 x") };
        QTest::newRow("desktop: lines join, blank splits, quote and rule literal")
            << desktop << "a\n> q\n---\n\nb" << Blocks { para("a\n> q\n---"), para("b") };
        QTest::newRow("desktop: unclosed fence runs to the end")
            << desktop << "text\n```\ncode" << Blocks { para("text"), code("code") };
        QTest::newRow("desktop: CR LF breaks the line") << desktop << "a\r\nb" << Blocks { para("a\r\nb") };
        QTest::newRow("desktop: every kind")
            << desktop << "# Title\nintro line\nmore\n\n- a\n- b **c**\n```\ncode\n\n```\n1. one\ntail"
            << Blocks { head("Title"), para("intro line\nmore"), item("a"), item("b **c**"), code("code\n"),
                   para("1. one"), para("tail") };
    }

    void blocks()
    {
        QFETCH(Grammar, grammar);
        QFETCH(QString, text);
        QFETCH(Blocks, expected);
        QCOMPARE(MarkdownBlocks::blocks(text, grammar), expected);
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            MarkdownBlocks::Resume resume;
            const Blocks head = MarkdownBlocks::blocks(QStringView(text).first(cut), grammar, resume);
            QVERIFY(resume.offset <= cut && resume.blocks <= head.size());
            Blocks joined = head.first(resume.blocks);
            joined.append(MarkdownBlocks::blocks(QStringView(text).sliced(resume.offset), grammar));
            QCOMPARE(joined, expected);
        }
    }
};

PELORIN_TEST(tst_MarkdownBlocks)
#include "tst_MarkdownBlocks.moc"
