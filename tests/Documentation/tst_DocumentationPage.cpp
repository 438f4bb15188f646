/*
 * Drives the documentation page through its widgets and checks how articles are built as text
 * documents. Page wires temporary settings to a model and a view; tests type in the search field
 * or click, then read back the rows, the article, its highlights and the stored topic. Other tests
 * skip the page and pass markdown through DocArticle::parse and ArticleDocument::build, then
 * examine the QTextDocument directly. The highlightedPieces helpers turn highlights from both
 * routes into tagged strings that can be compared.
 */
#include "Documentation/ArticleDocument.h"
#include "Documentation/DocumentationModel.h"
#include "Documentation/DocumentationView.h"
#include "TestRegistry.h"
#include "Widgets/Icons.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <QToolButton>

using namespace Pelorin;

namespace {

// Marks are recognised by exact colour, so the alpha has to be derived from the same opacity
// constant the page's style offers.
const QColor highlightColor(255, 255, 0, qRound(255 * ArticleStyle::highlightOpacity));

// Every highlighted piece of text, tagged with where it sits: "header", "cell", "code" or "text".
QStringList highlightedPieces(const QTextDocument &document, const QList<std::pair<int, int>> &ranges,
    const QList<ArticleCodeBlock> &code = {})
{
    QStringList pieces;
    // Each pair is a start position and a length, not a start and an end.
    for (const auto &[start, length] : ranges) {
        const QTextBlock block = document.findBlock(start);
        QString where = QStringLiteral("text");
        // currentTable() is null outside a table; inside one, row 0 is the header.
        if (QTextTable *table = QTextCursor(block).currentTable())
            where = table->cellAt(start).row() == 0 ? QStringLiteral("header") : QStringLiteral("cell");
        // Runs after the table check so that a hit inside a code block's frame is tagged "code"
        // whatever was found before. Both ends of the frame count as inside.
        for (const ArticleCodeBlock &c : code) {
            if (start >= c.frame->firstPosition() && start <= c.frame->lastPosition())
                where = QStringLiteral("code");
        }
        // QTextCursor takes a non-const document, but this one only selects and reads, so the
        // document stays unchanged.
        QTextCursor cursor(const_cast<QTextDocument *>(&document));
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        pieces << where + u':' + cursor.selectedText();
    }
    return pieces;
}

// The marks the page paints over its article.
QStringList highlightedPieces(const QTextBrowser &article)
{
    // Extra selections are painted over the text and are not part of the document, so they have to
    // be read from the widget. The colour filter leaves out selections made for other purposes,
    // and a selection from 10 to 14 becomes the pair 10 and 4.
    QList<std::pair<int, int>> ranges;
    for (const QTextEdit::ExtraSelection &mark : article.extraSelections()) {
        if (mark.format.background().color() == highlightColor)
            ranges.append(
                { mark.cursor.selectionStart(), mark.cursor.selectionEnd() - mark.cursor.selectionStart() });
    }
    // No code blocks are passed, so on this route a mark inside code would be tagged by its table
    // position or as "text", never as "code".
    return highlightedPieces(*article.document(), ranges);
}

// A complete page with its own settings file, so that no test sees another's stored topic. The
// model takes the settings by reference and the view takes the model, so the members are declared
// in that order and destroyed in reverse.
struct Page
{
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DocumentationModel> model;
    std::unique_ptr<DocumentationView> view;
    // Addresses the view asked to open, in order; they are recorded here instead of being opened.
    QList<QUrl> opened;

    explicit Page(const QString &storedTopic = {}, QUrl cloud = QUrl(QStringLiteral("https://cloud.example")))
    {
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        // Written before the model is created, as if the choice came from an earlier session. An
        // empty argument leaves the setting unset.
        if (!storedTopic.isEmpty())
            defaults->set(DocumentationSettings::docsTopic, storedTopic);
        // The address is captured by value because the constructor's parameter is gone by the time
        // a click asks for it.
        model = std::make_unique<DocumentationModel>(*defaults, [cloud] { return cloud; });
        view = std::make_unique<DocumentationView>(*model);
        view->openURL = [this](const QUrl &url) { opened << url; };
        view->resize(1100, 700);
        // The page has to be shown, since isVisible() is false for any child of a hidden window.
        view->show();
    }

    // These lookups take the first child of the given type, so a second search field, list or text
    // browser in the view could make them return the wrong widget.
    QLineEdit *search() const { return view->findChild<QLineEdit *>(); }
    QListView *list() const { return view->findChild<QListView *>(); }
    QTextBrowser *article() const { return view->findChild<QTextBrowser *>(); }
    // Looks the label up by its text and finds it even while it is hidden, which the blank-query
    // test needs to check that it is not visible. A changed wording gives null.
    QLabel *noMatches() const
    {
        for (QLabel *label : view->findChildren<QLabel *>()) {
            if (label->text() == u"No matches")
                return label;
        }
        return nullptr;
    }
    // The titles left after filtering, in the order the list shows them.
    QStringList rows() const
    {
        QStringList titles;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            titles << list()->model()->index(r, 0).data().toString();
        return titles;
    }
    // An empty string means that no row is selected.
    QString selectedRow() const
    {
        const auto selected = list()->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? QString() : selected.front().data().toString();
    }
    // The first block of the article is its heading, which can differ from the row's title: the
    // "Overview" row shows "What is Pelorin?".
    QString articleTitle() const { return article()->document()->begin().text(); }
};

} // namespace

class tst_DocumentationPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blankQueriesShowEverythingAndHighlightNothing_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces and tabs") << " \t  ";
    }
    void blankQueriesShowEverythingAndHighlightNothing()
    {
        QFETCH(QString, query);
        Page page;
        // A real query first makes the blank one a return from a filtered state. It also gives the
        // empty case a change of text, as QLineEdit does not report setting the text it already
        // has.
        page.search()->setText(QStringLiteral("x"));
        page.search()->setText(query);
        QCOMPARE(page.rows().size(), 12);
        QCOMPARE(page.rows().front(), QStringLiteral("Overview"));
        QVERIFY(!page.noMatches()->isVisible());
        QVERIFY(highlightedPieces(*page.article()).isEmpty());
    }

    // A search without hits shows neither the article shown before nor its title; the topic stays
    // chosen and comes back with its marks when the search finds it again.
    void noMatchShowsNoMatchesAndNoArticle()
    {
        Page page(QStringLiteral("shortcuts"));
        page.search()->setText(QStringLiteral("palette"));
        const QString before = page.article()->toPlainText();
        const QStringList marked = highlightedPieces(*page.article());
        // Makes sure there is something to compare: the last check of this test would also hold
        // for two empty lists.
        QVERIFY(!marked.isEmpty());
        auto *subtitle = page.view->findChild<QLabel *>(QStringLiteral("subtitle"));
        QCOMPARE(subtitle->text(), QStringLiteral("Keyboard Shortcuts"));

        // The unclosed "(.*" also covers characters that would be special in a regular expression.
        page.search()->setText(QStringLiteral("zzqx no such words (.*"));
        QVERIFY(page.rows().isEmpty());
        QVERIFY(page.noMatches()->isVisible());
        QCOMPARE(page.article()->toPlainText(), QString());
        QCOMPARE(subtitle->text(), QString());
        // The model keeps the topic while the page is blank, and this is what lets the next search
        // bring the same article back.
        QCOMPARE(page.model->currentTopic().id, QStringLiteral("shortcuts"));

        page.search()->setText(QStringLiteral("palette"));
        QCOMPARE(page.article()->toPlainText(), before);
        QCOMPARE(subtitle->text(), QStringLiteral("Keyboard Shortcuts"));
        QCOMPARE(highlightedPieces(*page.article()), marked);
    }

    void queryHidingTheTopicSwitchesToTheFirstResult()
    {
        Page page(QStringLiteral("troubleshooting"));
        page.search()->setText(QStringLiteral("Troubleshooting"));
        QCOMPARE(page.model->currentTopic().id, QStringLiteral("troubleshooting")); // still matches: kept

        // Only Keyboard Shortcuts matches this query, so the chosen topic drops out of the list
        // and the first remaining row takes its place.
        page.search()->setText(QStringLiteral("agrul"));
        QCOMPARE(page.rows(), QStringList { QStringLiteral("Keyboard Shortcuts") });
        QCOMPARE(page.model->topicID(), QStringLiteral("shortcuts"));
        QCOMPARE(page.selectedRow(), QStringLiteral("Keyboard Shortcuts"));
        QCOMPARE(page.articleTitle(), QStringLiteral("Keyboard Shortcuts"));
        // The automatic switch is stored just like a choice made by hand.
        QCOMPARE(page.defaults->get(DocumentationSettings::docsTopic), QStringLiteral("shortcuts"));
    }

    void unknownStoredTopicShowsOverviewWithNoRowSelected()
    {
        Page page(QStringLiteral("removed-topic"));
        QCOMPARE(page.articleTitle(), QStringLiteral("What is Pelorin?"));
        // The Overview article is only a fallback here, so its row must not look chosen.
        QCOMPARE(page.selectedRow(), QString());
        QCOMPARE(page.rows().size(), 12);

        // Choosing a row stores it.
        page.list()->setCurrentIndex(page.list()->model()->index(2, 0));
        QCOMPARE(page.model->topicID(), QStringLiteral("workflows"));
        QCOMPARE(page.articleTitle(), QStringLiteral("Workflows"));
    }

    void highlightReachesCellsButNotHeadersOrCode()
    {
        // The query has hits in the title, the bold word, the table header, a body cell and the
        // code block.
        const QList<DocBlock> blocks = DocArticle::parse(u"# Ports\n"
                                                         "Use the **port** file.\n"
                                                         "| Port | Meaning |\n"
                                                         "|---|---|\n"
                                                         "| 3847 | the runner *port* |\n"
                                                         "```\n"
                                                         "port = 3847\n"
                                                         "```\n");
        QTextDocument document;
        const ArticleStyle style { QApplication::font(), QApplication::palette() };
        const Article article = ArticleDocument::build(document, blocks, style);
        QCOMPARE(article.codeBlocks.size(), 1);
        // The spaces around the query are ignored and so is its case.
        const auto ranges = ArticleDocument::highlightRanges(article, u" PORT ");
        // "Port" comes from the title "Ports", "port" from the bold word and the last from the
        // body cell. Passing the code blocks means that a hit in the code would show up tagged
        // "code".
        QCOMPARE(highlightedPieces(document, ranges, article.codeBlocks),
            (QStringList { "text:Port", "text:port", "cell:port" }));

        // Raw markup characters are drawn as text, never as HTML.
        ArticleDocument::build(document, DocArticle::parse(u"<b>bold?</b> &amp; <img src=x>"), style);
        // The entity is decoded to a plain ampersand while the tags stay as typed. The exact match
        // also shows that a second build replaces what the document held before.
        QCOMPARE(document.toPlainText(), QStringLiteral("<b>bold?</b> & <img src=x>"));
    }

    // A first column of short keys is drawn in the monospaced font, one with a longer entry in the
    // cells' font throughout; either way each row's texts stand on one baseline.
    void tableKeysShareOneFontAndLineUpWithTheirRow_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<bool>("monospaced");
        // Both keys are short, so the first column is expected in the fixed font.
        QTest::newRow("methods") << QStringLiteral(
            "| Method | Use |\n|---|---|\n| GET | read |\n| POST | write |\n")
                                 << true;
        // The single long entry decides for the whole column: "Quality" and "Ctrl+K" would be
        // short enough on their own but must follow it.
        QTest::newRow("words, one long")
            << QStringLiteral("| Group | Pages |\n|---|---|\n| Quality | App Testing |\n"
                              "| Monitor (Pelorin Cloud) | Users |\n| Ctrl+K | x |\n")
            << false;
    }
    void tableKeysShareOneFontAndLineUpWithTheirRow()
    {
        QFETCH(QString, markdown);
        QFETCH(bool, monospaced);
        QTextDocument document;
        const ArticleStyle style { QApplication::font(), QApplication::palette() };
        ArticleDocument::build(document, DocArticle::parse(markdown), style);
        document.setTextWidth(700);
        document.documentLayout()->documentSize(); // lays every block out
        QTextTable *table = nullptr;
        // A document has a block ahead of a table that stands at its start, so the table is
        // searched for from block to block.
        for (QTextBlock block = document.begin(); block.isValid() && !table; block = block.next())
            table = QTextCursor(block).currentTable();
        QVERIFY(table);
        // The baseline in document coordinates: the top of the block, plus the line's offset in
        // it, plus the font's ascent. A block at 40 with its line at 0 and an ascent of 12 gives
        // 52. Comparing tops would not do, since two fonts can differ in ascent.
        const auto baseline = [&](int row, int column) {
            const QTextBlock block = table->cellAt(row, column).firstCursorPosition().block();
            const QTextLine line = block.layout()->lineAt(0);
            return document.documentLayout()->blockBoundingRect(block).top() + line.y() + line.ascent();
        };
        // The system's fixed font, whatever the machine resolves it to (not every monospace font
        // reports a fixed pitch).
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Starts at 1 because the rule for keys does not cover the header row.
        for (int r = 1; r < table->rows(); ++r) {
            const QTextCharFormat key
                = table->cellAt(r, 0).firstCursorPosition().block().begin().fragment().charFormat();
            QCOMPARE(key.font().family() == fixed.family() && key.font().styleHint() == fixed.styleHint(),
                monospaced);
            // Less than one unit of difference is allowed, which leaves room for rounding in the
            // font metrics.
            QVERIFY2(qAbs(baseline(r, 0) - baseline(r, 1)) < 1.0,
                qPrintable(
                    QStringLiteral("row %1: %2 against %3").arg(r).arg(baseline(r, 0)).arg(baseline(r, 1))));
        }
    }

    // The sign is the registry's symbol in the callout's colour, drawn as an image, never a text
    // character; the highlight still lands on the words after it.
    void calloutSignIsTheSymbolDrawnBeforeTheText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("tint");
        // In the markdown the sign is a character followed by the selector for its text form;
        // neither may remain in the built document.
        QTest::newRow("information") << QStringLiteral("> \u2139\uFE0E The runner must be running.")
                                     << "info.circle.fill" << QColor(0, 122, 255);
        QTest::newRow("warning") << QStringLiteral("> \u26A0\uFE0E The runner must be running.")
                                 << "exclamationmark.triangle.fill" << QColor(255, 149, 0);
    }
    void calloutSignIsTheSymbolDrawnBeforeTheText()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, symbol);
        QFETCH(QColor, tint);
        QTextDocument document;
        // The 2.0 is the screen's pixel ratio, which the image height is checked against below.
        const ArticleStyle style { QApplication::font(), QApplication::palette(), 2.0 };
        const Article article = ArticleDocument::build(document, DocArticle::parse(markdown), style);

        // Stays without a name if no image fragment is found, so the name check below then fails.
        // With several images the last one would count.
        QTextImageFormat sign;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                if (fragment.fragment().charFormat().isImageFormat())
                    sign = fragment.fragment().charFormat().toImageFormat();
            }
        }
        QCOMPARE(sign.name(), QString(u"pelorin-symbol:" + symbol));
        const QImage image
            = document.resource(QTextDocument::ImageResource, QUrl(sign.name())).value<QImage>();
        QVERIFY(!image.isNull());
        QCOMPARE(image.height(), qRound(sign.height() * 2)); // drawn for the screen's pixel ratio
        // Looks for one fully opaque pixel of the exact tint, as smoothed edges are partly
        // transparent. Alpha is tested separately because rgb() reports every colour as opaque.
        bool tinted = false;
        for (int y = 0; y < image.height() && !tinted; ++y) {
            for (int x = 0; x < image.width() && !tinted; ++x)
                tinted = image.pixelColor(x, y).alpha() == 255 && image.pixelColor(x, y).rgb() == tint.rgb();
        }
        QVERIFY(tinted);

        // The image takes up exactly one character, the object replacement character, and the text
        // follows it without a space.
        QCOMPARE(document.toPlainText().trimmed(),
            QString(QString(QChar::ObjectReplacementCharacter) + u"The runner must be running."));
        // In the callout's text "runner" starts at offset 4, but the image moves it one position
        // further in the document. Without that shift the marked piece would be " runne".
        QCOMPARE(highlightedPieces(document, ArticleDocument::highlightRanges(article, u"runner")),
            QStringList { "text:runner" });
    }

    void copyButtonKeepsIndentationAndLineBreaks()
    {
        Page page(QStringLiteral("workflows"));
        // The copy buttons lie on the article's viewport, one for each of this topic's two code
        // blocks.
        const auto buttons = page.article()->viewport()->findChildren<QToolButton *>();
        QCOMPARE(buttons.size(), 2);
        // Cleared so that text left from before cannot satisfy the checks.
        QGuiApplication::clipboard()->clear();
        buttons.front()->click();
        const QString copied = QGuiApplication::clipboard()->text();
        // Selected text from a QTextDocument separates paragraphs with U+2029, so matching "\n"
        // shows that real line breaks reach the clipboard. The last check also rules out a
        // trailing line break.
        QVERIFY(copied.startsWith(u"{\n  \"id\": \"login_smoke-1\","));
        QVERIFY(copied.contains(u"\n  \"steps\": [ ... ],\n"));
        QVERIFY(copied.endsWith(u"\n}"));
    }

    void webDocsOpenOnlyWebAddresses()
    {
        {
            Page page;
            // The copy buttons are of type QToolButton, so this lookup cannot pick one of them.
            page.view->findChild<QPushButton *>()->click();
            QCOMPARE(page.opened, QList { QUrl(QStringLiteral("https://cloud.example/docs")) });
        }
        {
            // With a file address in place of the web one, the click must open nothing at all.
            Page page({}, QUrl(QStringLiteral("file:///etc")));
            page.view->findChild<QPushButton *>()->click();
            QVERIFY(page.opened.isEmpty());
        }
    }

    // Every topic row and the web button draw a symbol of the registry: a symbol missing from its
    // table would leave the row without an icon.
    void topicsAndToolbarDrawRegistrySymbols()
    {
        Page page;
        // Collects the names first, so that one failure lists all the missing symbols.
        QStringList missing;
        for (const DocTopic &topic : DocTopics::all()) {
            if (!Icons::has(topic.symbol))
                missing << topic.symbol;
        }
        QCOMPARE(missing, QStringList());
        QCOMPARE(page.rows().size(), DocTopics::all().size());
        for (int r = 0; r < page.list()->model()->rowCount(); ++r)
            QVERIFY(!page.list()->model()->index(r, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!page.view->findChild<QPushButton *>()->icon().isNull());
        // Setting PELORIN_GRAB to an existing folder saves a picture of the page there; without it
        // this step is skipped.
        if (const QString folder = qEnvironmentVariable("PELORIN_GRAB"); !folder.isEmpty())
            page.view->grab().save(QDir(folder).filePath(QStringLiteral("documentation.png")));
    }

    void oddQueriesDoNotFail()
    {
        Page page;
        // Covers a very long query, tabs, pattern characters, a combining accent and right-to-left
        // text. "runner" has to stay last, because the checks below read the state it leaves and
        // so show that the page still searches and highlights after the others.
        const QStringList queries { QString(5000, u'a'), QStringLiteral("\tport\t"), QStringLiteral("[(*+?"),
            QStringLiteral("e\u0301"), QStringLiteral("\u05E9\u05DC\u05D5\u05DD"), QStringLiteral("runner") };
        for (const QString &query : queries)
            page.search()->setText(query);
        QVERIFY(!page.rows().isEmpty());
        QVERIFY(!highlightedPieces(*page.article()).isEmpty());
    }
};

PELORIN_TEST(tst_DocumentationPage)
#include "tst_DocumentationPage.moc"
