/*
 * Checks how inline Markdown becomes a flat list of styled runs and how a search query is found
 * and marked in them. The parse and matches slots are driven by tables of rows; the highlight slot
 * chains the functions, parsing a text, marking the query in the runs and reading the visible text
 * back. Expected runs come from the run helper, and toString prints them when a comparison fails.
 */
#include "PelorinKit/InlineMarkdown.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using Ranges = QList<std::pair<qsizetype, qsizetype>>;

Q_DECLARE_METATYPE(QList<InlineRun>)

namespace {

InlineRun run(const QString &text, InlineRun::Styles styles = InlineRun::Plain, const QString &href = {})
{
    return InlineRun { text, styles, href };
}

} // namespace

namespace QTest {
// Prints the text in quotes, then the style flags as one number and the address if there is one.
// The copy from qstrdup is freed by Qt Test.
template<> char *toString(const QList<InlineRun> &runs)
{
    QStringList parts;
    for (const InlineRun &r : runs)
        parts << QStringLiteral("\"%1\"/%2%3")
                     .arg(r.text)
                     .arg(int(r.styles))
                     .arg(r.href.isEmpty() ? QString() : u" " + r.href);
    return qstrdup(parts.join(QStringLiteral(", ")).toUtf8().constData());
}
} // namespace QTest

class tst_InlineMarkdown : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QList<InlineRun>>("expected");
        using R = InlineRun;

        QTest::newRow("plain") << "just text" << QList { run("just text") };
        // A blank between two marked pieces is a plain run of its own, so joining the texts gives
        // the full sentence.
        QTest::newRow("bold, italic, code, strike")
            << "**Save** then *now* `~/.pelorin` ~~old~~"
            << QList { run("Save", R::Bold), run(" then "), run("now", R::Italic), run(" "),
                   run("~/.pelorin", R::Code), run(" "), run("old", R::Strike) };
        // Nested styles are combined flags on one run, not runs inside runs.
        QTest::newRow("nested styles") << "***both***" << QList { run("both", R::Bold | R::Italic) };
        QTest::newRow("link keeps its address")
            << "see [the docs](https://example.com/a) now"
            << QList { run("see "), run("the docs", R::Link, "https://example.com/a"), run(" now") };
        // From here to the link definition, marks that open a block in Markdown (lists, headings,
        // quotes, rules, fences) stay literal text, signs and numbers included.
        QTest::newRow("numbered item stays text") << "1. first" << QList { run("1. first") };
        QTest::newRow("number with paren stays text") << "12) twelve" << QList { run("12) twelve") };
        QTest::newRow("deep heading stays text") << "### Title" << QList { run("### Title") };
        QTest::newRow("heading sign stays text") << "# Title" << QList { run("# Title") };
        QTest::newRow("quote stays text") << "> quoted" << QList { run("> quoted") };
        QTest::newRow("bullets stay text") << "- a\n* b\n+ c" << QList { run("- a\n* b\n+ c") };
        QTest::newRow("rule stays text") << "***" << QList { run("***") };
        QTest::newRow("fence stays text") << "```js" << QList { run("```js") };
        QTest::newRow("link definition stays text") << "[a]: b" << QList { run("[a]: b") };
        // No blank follows the star, so it opens emphasis and is not mistaken for a bullet.
        QTest::newRow("emphasis at line start still works")
            << "*x* and `y`" << QList { run("x", R::Italic), run(" and "), run("y", R::Code) };
        // Nothing is collapsed: two blanks before a line break do not become a hard break, and
        // four blanks after an empty line do not become code.
        QTest::newRow("whitespace kept") << "  two  spaces\tand tab  \n\n    indented"
                                         << QList { run("  two  spaces\tand tab  \n\n    indented") };
        QTest::newRow("raw HTML and ampersands are text")
            << "<b>x</b> & <script>" << QList { run("<b>x</b> & <script>") };
        // Numeric entities are decoded as well, 65 being "A"; an unknown name stays as typed.
        QTest::newRow("entities decoded") << "&lt;a&gt; &#65; &bogus;" << QList { run("<a> A &bogus;") };
        // The description becomes a plain run and the image address is dropped, with no link made
        // from it.
        QTest::newRow("image shows its description only")
            << "![chart](https://example.com/x.png)" << QList { run("chart") };
        QTest::newRow("unclosed markup stays text") << "**open `tick" << QList { run("**open `tick") };
        QTest::newRow("backslash escapes") << "\\*not\\*" << QList { run("*not*") };
        // Empty input gives an empty list, not a list with one empty run.
        QTest::newRow("empty") << "" << QList<InlineRun> {};
    }
    void parse()
    {
        QFETCH(QString, markdown);
        QFETCH(QList<InlineRun>, expected);
        QCOMPARE(InlineMarkdown::parse(markdown), expected);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Ranges>("expected");
        // A range is a start and a length, not a start and an end.
        QTest::newRow("case-insensitive, several") << "Run run RUN"
                                                   << "run" << Ranges { { 0, 3 }, { 4, 3 }, { 8, 3 } };
        // The search goes on behind the last match, so "aaaa" gives 0 and 2 and skips the
        // overlapping hit at 1.
        QTest::newRow("after the previous match") << "aaaa"
                                                  << "aa" << Ranges { { 0, 2 }, { 2, 2 } };
        // The range has the trimmed query's length, 4, so the blanks around the word are not
        // marked.
        QTest::newRow("query trimmed") << "a port b"
                                       << " \tport  " << Ranges { { 2, 4 } };
        // Trimming leaves an empty query, which must match nothing instead of matching at every
        // position.
        QTest::newRow("spaces only") << "a b"
                                     << "   " << Ranges {};
        QTest::newRow("regex characters are literal") << "a.*b (x)"
                                                      << ".*b (" << Ranges { { 1, 5 } };
        QTest::newRow("no match") << "abc"
                                  << "abd" << Ranges {};
        // Positions count characters in stored order, whatever the direction in which they are
        // displayed.
        QTest::newRow("right-to-left text") << QStringLiteral("x \u05E9\u05DC\u05D5\u05DD y")
                                            << QStringLiteral("\u05E9\u05DC") << Ranges { { 2, 2 } };
    }
    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(Ranges, expected);
        QCOMPARE(InlineMarkdown::matches(text, query), expected);
    }

    void highlightCrossesMarkup()
    {
        using R = InlineRun;
        const auto runs = InlineMarkdown::parse(u"Press **Save** now, then save again");
        // The query is looked up in the visible text "Press Save now…", where it starts at 3 and
        // has length 5. It covers "ss " of the plain run and "Sa" of the bold one, so both runs
        // are cut at the borders of the match and keep their own style beside the highlight.
        const auto marked = InlineMarkdown::highlighted(runs, u"ss sa");
        const QList expected { run("Pre"), run("ss ", R::Highlight), run("Sa", R::Bold | R::Highlight),
            run("ve", R::Bold), run(" now, then save again") };
        QCOMPARE(marked, expected);
        // Marking may cut runs but must not change, lose or repeat any text.
        QCOMPARE(InlineMarkdown::visibleText(marked), InlineMarkdown::visibleText(runs));

        const auto words = InlineMarkdown::highlighted(runs, u"SAVE");
        const QList expectedWords { run("Press "), run("Save", R::Bold | R::Highlight), run(" now, then "),
            run("save", R::Highlight), run(" again") };
        QCOMPARE(words, expectedWords);
        // A blank query gives back the same runs, uncut.
        QCOMPARE(InlineMarkdown::highlighted(runs, u"  "), runs);
    }

    void hugeAndOddInputDoNotFail()
    {
        const QString big = QStringLiteral("**a** `b` [c](d) ").repeated(5000) + QString(20000, u'*');
        const auto runs = InlineMarkdown::parse(big);
        // One repeat shows six characters, "a b c " with its blanks, so 5,000 repeats give 30,000
        // even before the stars are counted.
        QVERIFY(InlineMarkdown::visibleText(runs).size() > 20000);
        // A combining accent and a NUL character in the middle; QStringLiteral takes its length
        // from the literal, so the NUL does not end the string.
        const QString combining = QStringLiteral("e\u0301t\u00E9 \u0000 x");
        QVERIFY(!InlineMarkdown::parse(combining).isEmpty());
        // A query this long occurs nowhere in the visible text, so no run may be cut.
        QVERIFY(InlineMarkdown::highlighted(runs, QString(3000, u'a')).size() == runs.size());
    }
};

PELORIN_TEST(tst_InlineMarkdown)
#include "tst_InlineMarkdown.moc"
