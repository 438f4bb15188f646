/*
 * Feeds short Markdown texts to DocArticle::parse and compares the resulting list of blocks with
 * one built by hand. The small builders below make the expected blocks, and parse_data fills a
 * table of rows from which Qt Test calls parse once per row. When a comparison fails, the toString
 * specialization turns both lists into readable text. A last slot uses a big input to keep an eye
 * on running time.
 */
#include "PelorinKit/DocArticle.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using DocKind = DocBlock::Kind;

// Makes the list type known to Qt's meta-type system, which addColumn and QFETCH use to hold a
// cell and check its type.
Q_DECLARE_METATYPE(QList<DocBlock>)

namespace {

// Leaves rows and warn at their defaults; a Rule is also built this way, with no text.
DocBlock block(DocKind kind, const QString &text = {})
{
    return DocBlock { kind, text };
}

// A table carries its content in rows alone and leaves the text empty.
DocBlock table(QList<QStringList> rows)
{
    DocBlock b { DocKind::Table };
    b.rows = std::move(rows);
    return b;
}

DocBlock callout(const QString &text, bool warn)
{
    DocBlock b { DocKind::Callout, text };
    b.warn = warn;
    return b;
}

// Both signs are two characters long: the symbol and U+FE0E, which asks for the plain text look
// instead of the emoji one. The parser has to remove the pair.
const QString warning = QStringLiteral("\u26A0\uFE0E");
const QString information = QStringLiteral("\u2139\uFE0E");

} // namespace

namespace QTest {
// QCOMPARE calls this for its failure message and frees the result with delete[], so the text must
// come from qstrdup. A warning callout "Careful" prints as its kind number, a colon and
// "Careful!".
template<> char *toString(const QList<DocBlock> &blocks)
{
    QStringList parts;
    for (const DocBlock &b : blocks) {
        QString rows;
        for (const QStringList &row : b.rows)
            rows += u'[' + row.join(u"][") + u"] ";
        // The last three values go in with a single arg call, which replaces in one pass; a block
        // text containing "%3" is therefore not filled in again.
        parts << QStringLiteral("%1:%2%3%4")
                     .arg(int(b.kind))
                     .arg(b.text, b.warn ? QStringLiteral("!") : QString(), rows);
    }
    return qstrdup(parts.join(QStringLiteral(" / ")).toUtf8().constData());
}
} // namespace QTest

class tst_DocArticle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QList<DocBlock>>("expected");

        // A heading needs one or two number signs and then a blank; with three signs, or without
        // the blank, the line is a paragraph.
        QTest::newRow("three number signs stay text")
            << "### Deeper" << QList { block(DocKind::Para, "### Deeper") };
        QTest::newRow("sign without blank stays text")
            << "#Title" << QList { block(DocKind::Para, "#Title") };
        QTest::newRow("headings and indentation trimmed")
            << "  # One  \n## Two" << QList { block(DocKind::H1, "One"), block(DocKind::H2, "Two") };
        // A heading ends the open paragraph without a blank line between them, and the paragraph's
        // lines are joined by one blank.
        QTest::newRow("heading right after paragraph text")
            << "some text\nmore text\n## Next\n- item"
            << QList { block(DocKind::Para, "some text more text"), block(DocKind::H2, "Next"),
                   block(DocKind::Bullet, "item") };
        // Only a dash with a blank starts a bullet. The star line therefore joins the paragraph,
        // and the indented dash gives an ordinary bullet with no nesting level.
        QTest::newRow("numbered, star and nested list lines are text")
            << "1. first\n* star\n  - nested"
            << QList { block(DocKind::Para, "1. first * star"), block(DocKind::Bullet, "nested") };
        QTest::newRow("quote sign alone is text") << "> " << QList { block(DocKind::Para, ">") };
        // Both signs go, each with the blank after it, so "Careful" and "twice" end up one blank
        // apart.
        QTest::newRow("warning callout, sign removed")
            << QString(u"> " + warning + u" Careful " + warning + u" twice")
            << QList { callout("Careful twice", true) };
        QTest::newRow("information callout")
            << QString(u"> " + information + u" Note") << QList { callout("Note", false) };
        QTest::newRow("callout without sign") << "> plain" << QList { callout("plain", false) };
        // An escaped pipe does not split the cell, and its backslash is dropped: two cells come
        // out, not three.
        QTest::newRow("escaped pipe stays in its cell")
            << "| a \\| b | c |" << QList { table({ { "a | b", "c" } }) };
        QTest::newRow("separator and empty rows dropped")
            << "| H | I |\n|---|:-:|\n| |\n| x | y |\ntext"
            << QList { table({ { "H", "I" }, { "x", "y" } }), block(DocKind::Para, "text") };
        // The table block stays even when no row is left, so whoever reads the blocks must cope
        // with empty rows.
        QTest::newRow("table of only separators") << "|---|" << QList { table({}) };
        QTest::newRow("closing bar missing drops last character")
            << "| a | bc" << QList { table({ { "a", "b" } }) };
        // Inside a fence lines are taken raw, with their indentation and blank lines; the word
        // after the opening fence is not kept.
        QTest::newRow("fence keeps indentation and number signs")
            << "text\n```json\n  # comment\n\n{ }\n```\nafter"
            << QList { block(DocKind::Para, "text"), block(DocKind::Code, "  # comment\n\n{ }"),
                   block(DocKind::Para, "after") };
        QTest::newRow("unclosed fence runs to the end")
            << "```\n# one\n## two\n---" << QList { block(DocKind::Code, "# one\n## two\n---") };
        QTest::newRow("rule only when exact")
            << "---\n----\n- --"
            << QList { block(DocKind::Rule), block(DocKind::Para, "----"), block(DocKind::Bullet, "--") };
        QTest::newRow("blank lines split paragraphs")
            << "a\n\n \t\nb" << QList { block(DocKind::Para, "a"), block(DocKind::Para, "b") };
        QTest::newRow("empty document") << "" << QList<DocBlock> {};
        // Inline markup and entities are not interpreted at this level; the text reaches the
        // caller as written.
        QTest::newRow("markup and HTML stay raw")
            << "<b>&amp;</b> **x**" << QList { block(DocKind::Para, "<b>&amp;</b> **x**") };
    }
    void parse()
    {
        QFETCH(QString, markdown);
        QFETCH(QList<DocBlock>, expected);
        QCOMPARE(DocArticle::parse(markdown), expected);
    }

    void largeInputStaysLinear()
    {
        // A long unclosed fence and a long table row must not make parsing quadratic: linear takes
        // milliseconds, quadratic runs past the test's own time limit.
        const QString text
            = u"```\n" + QStringLiteral("line | x\n").repeated(20000) + u"|" + QString(100000, u'a');
        // The opening fence is never closed, so about 280,000 characters, the long last line
        // included, end up in one code block.
        const auto blocks = DocArticle::parse(text);
        QCOMPARE(blocks.size(), 1);
    }
};

PELORIN_TEST(tst_DocArticle)
#include "tst_DocArticle.moc"
