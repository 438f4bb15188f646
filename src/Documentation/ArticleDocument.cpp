/*
 * Turns parsed blocks into formatted text in a QTextDocument and reports where the searchable text
 * and the code frames lie. build walks the blocks in order and hands them to drawing functions
 * that share one Writer, which holds the insertion point and knows whether the empty block there
 * is still to be filled. Content is added at the end, so a recorded position stays right while
 * later blocks are drawn. highlightRanges adds match offsets to those positions, so its result
 * fits only until the content changes.
 */
#include "Documentation/ArticleDocument.h"

#include "Widgets/Icons.h"
#include "Widgets/InlineText.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

namespace Pelorin::ArticleDocument {

namespace {

constexpr double blockSpacing = 12;
constexpr double horizontalPadding = 32;
constexpr double verticalPadding = 24;
// Longest first-column text, counted on the raw cell with its markup, that passes for a key: 7
// passes, while one entry of 8 puts the whole column in the data font.
constexpr int shortKeyLength = 7;
constexpr int calloutSpacing = 10;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

QColor secondary(const ArticleStyle &style)
{
    return style.palette.color(QPalette::PlaceholderText);
}

// The base font must carry a point size, since pointSizeF() is -1 for a font set in pixels. 10 pt
// at 2.1 gives 21 pt.
QFont scaled(const QFont &base, double factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

// Table cells and monospaced text take this smaller size; the text of a callout itself is drawn in
// the base font.
QFont calloutFont(const ArticleStyle &style)
{
    return scaled(style.base, 0.93);
}

QFont monospaced(const ArticleStyle &style)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(calloutFont(style).pointSizeF());
    return font;
}

QTextCharFormat charFormat(const QFont &font, const QColor &color)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    return format;
}

// Appends blocks to the document: the first paragraph reuses the empty block that the document,
// a frame or a table leaves behind.
class Writer
{
public:
    // Expects a cleared document: even an empty QTextDocument holds one block, which is why
    // m_reuse starts as true.
    explicit Writer(QTextDocument &document)
        : m_cursor(&document)
    { }

    QTextCursor &startBlock(const QTextBlockFormat &format, const QTextCharFormat &chars)
    {
        if (m_reuse) {
            m_cursor.setBlockFormat(format);
            m_cursor.setBlockCharFormat(chars);
            m_cursor.setCharFormat(chars);
            m_reuse = false;
        } else {
            m_cursor.insertBlock(format, chars);
        }
        return m_cursor;
    }

    QTextFrame *startFrame(const QTextFrameFormat &format)
    {
        // The frame brings its own first block and the cursor moves into it. Callers format that
        // block through cursor(); startBlock would add a second one and leave an empty line on
        // top.
        m_reuse = false;
        return m_cursor.insertFrame(format);
    }

    QTextTable *startTable(int rows, int columns, const QTextTableFormat &format)
    {
        return m_cursor.insertTable(rows, columns, format);
    }

    QTextCursor &cursor() { return m_cursor; }
    QTextDocument &document() { return *m_cursor.document(); }

    void leave(QTextFrame *frame)
    {
        // The end of the root frame is the spot right after this frame, because the frame was
        // added last. Qt keeps a block there, and reusing it avoids an empty paragraph below the
        // box.
        m_cursor = frame->document()->rootFrame()->lastCursorPosition();
        m_reuse = true;
    }

private:
    QTextCursor m_cursor;
    bool m_reuse = true;
};

QTextBlockFormat spaced(double top = 0, double bottom = blockSpacing)
{
    QTextBlockFormat format;
    format.setTopMargin(top);
    format.setBottomMargin(bottom);
    return format;
}

// Inserts inline markdown at the cursor and lists its visible text as searchable.
void searchableText(QTextCursor &cursor, const QString &markdown, const QTextCharFormat &base,
    const ArticleStyle &style, Article &article)
{
    const QList<InlineRun> runs = InlineMarkdown::parse(markdown);
    // The position is read before the insertion moves the cursor. Offsets in the visible text
    // serve as document offsets from that position, so insertRuns must write exactly the
    // characters that visibleText returns for the same runs.
    article.searchable.append(ArticleText { cursor.position(), InlineMarkdown::visibleText(runs) });
    InlineText::insertRuns(cursor, runs, base, style.palette);
}

QTextFrameFormat boxFormat(const QColor &background)
{
    QTextFrameFormat format;
    format.setBackground(background);
    format.setPadding(12);
    format.setBorder(0);
    format.setBottomMargin(blockSpacing);
    return format;
}

QTextCharFormat baseChars(const ArticleStyle &style)
{
    return charFormat(style.base, style.palette.color(QPalette::Text));
}

void heading(Writer &writer, const DocBlock &block, const ArticleStyle &style, Article &article)
{
    const bool h1 = block.kind == DocBlock::Kind::H1;
    const QTextCharFormat chars
        = charFormat(h1 ? scaled(style.base, 2.1, QFont::Bold) : scaled(style.base, 1.55, QFont::DemiBold),
            style.palette.color(QPalette::Text));
    QTextBlockFormat format = h1 ? spaced(0, blockSpacing + 4) : spaced(12);
    format.setHeadingLevel(h1 ? 1 : 2);
    searchableText(writer.startBlock(format, chars), block.text, chars, style, article);
}

void paragraph(Writer &writer, const DocBlock &block, const ArticleStyle &style, Article &article)
{
    QTextBlockFormat format = spaced();
    format.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
    searchableText(writer.startBlock(format, baseChars(style)), block.text, baseChars(style), style, article);
}

void bullet(Writer &writer, const DocBlock &block, const ArticleStyle &style, Article &article)
{
    const QString sign = QStringLiteral("\u2022  ");
    const double signWidth = QFontMetricsF(style.base).horizontalAdvance(sign);
    QTextBlockFormat format = spaced();
    // Hanging indent: with a sign 14 wide, the first line starts at 20 - 14 = 6 and wrapped lines
    // at 20, level with the text after the sign.
    format.setLeftMargin(6 + signWidth);
    format.setTextIndent(-signWidth);
    QTextCursor &cursor = writer.startBlock(format, baseChars(style));
    // The sign goes in ahead of searchableText, so the recorded position lies after it and a
    // search cannot match it.
    cursor.insertText(sign, charFormat(style.base, secondary(style)));
    searchableText(cursor, block.text, baseChars(style), style, article);
}

ArticleCodeBlock code(Writer &writer, const DocBlock &block, const ArticleStyle &style)
{
    const QColor fill = withAlpha(style.palette.color(QPalette::Text), 0.18 * 0.45);
    QTextFrame *frame = writer.startFrame(boxFormat(fill));
    QTextBlockFormat format;
    format.setNonBreakableLines(true);
    // Room for the copy button in the top-right corner.
    format.setRightMargin(28);
    // Set before the text goes in: a newline in the inserted text starts a new block that takes
    // over the current block format, so the whole listing keeps these settings.
    writer.cursor().setBlockFormat(format);
    writer.cursor().insertText(
        block.text, charFormat(monospaced(style), style.palette.color(QPalette::Text)));
    writer.leave(frame);
    // The frame belongs to the document and goes with its next clear, so the pointer must not be
    // used after that.
    return ArticleCodeBlock { frame, block.text };
}

// The sign is the registry's symbol, drawn as an image with the gap to the text built in; the
// block hangs its wrapped lines under the text, not under the sign.
void callout(Writer &writer, const DocBlock &block, const ArticleStyle &style, Article &article)
{
    const QColor tint = block.warn ? QColor(255, 149, 0) : QColor(0, 122, 255);
    const QString symbol
        = block.warn ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("info.circle.fill");
    const int size = qRound(QFontMetricsF(style.base).height());
    const double dpr = std::max(1.0, style.devicePixelRatio);
    QImage sign(QSize(size + calloutSpacing, size) * dpr, QImage::Format_ARGB32_Premultiplied);
    sign.fill(Qt::transparent);
    {
        QPainter painter(&sign);
        painter.drawPixmap(0, 0, Icons::pixmap(symbol, size, tint, dpr));
    }
    // Callouts of one kind share this name. Adding it again within a build replaces the picture
    // with an equal one, since size, tint and ratio are the same.
    const QUrl name(u"pelorin-symbol:" + symbol);
    writer.document().addResource(QTextDocument::ImageResource, name, sign);

    QTextFrame *frame = writer.startFrame(boxFormat(withAlpha(tint, 0.1)));
    QTextCursor &cursor = writer.cursor();
    QTextBlockFormat format;
    // With a sign of 16 the margin is 26 and the first line starts at 0, so the image, 26 wide,
    // ends where the text begins.
    format.setLeftMargin(size + calloutSpacing);
    format.setTextIndent(-(size + calloutSpacing));
    cursor.setBlockFormat(format);
    QTextImageFormat image;
    image.setName(name.toString());
    image.setWidth(size + calloutSpacing);
    image.setHeight(size);
    image.setVerticalAlignment(QTextCharFormat::AlignBottom);
    cursor.insertImage(image);
    searchableText(cursor, block.text, baseChars(style), style, article);
    writer.leave(frame);
}

void table(Writer &writer, const DocBlock &block, const ArticleStyle &style, Article &article)
{
    // An empty table draws nothing. Past this point a header row exists, which the search for keys
    // relies on when it starts at begin() + 1.
    if (block.rows.isEmpty())
        return;
    qsizetype columns = 1;
    for (const QStringList &row : block.rows)
        columns = std::max(columns, row.size());

    QTextFrameFormat box = boxFormat(style.palette.color(QPalette::AlternateBase));
    box.setBorder(0.5);
    box.setBorderBrush(withAlpha(style.palette.color(QPalette::Mid), 0.6));
    box.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    QTextFrame *frame = writer.startFrame(box);

    QTextTableFormat format;
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    QTextTable *grid = writer.startTable(int(block.rows.size()), int(columns), format);

    const QFont cellFont = calloutFont(style);
    const QTextCharFormat header = charFormat(scaled(cellFont, 1.0, QFont::DemiBold), secondary(style));
    const QTextCharFormat data = charFormat(cellFont, style.palette.color(QPalette::Text));
    const QTextCharFormat key = charFormat(monospaced(style), style.palette.color(QPalette::Text));
    // One font per column: the first is a column of keys (shortcuts, methods, type names) only when
    // every entry is short, so "Quality" never stands in the code font above "Monitor (Pelorin Cloud)".
    const bool keys = std::all_of(block.rows.begin() + 1, block.rows.end(),
        [](const QStringList &row) { return row.isEmpty() || row.front().size() <= shortKeyLength; });
    // Texts of a row stand on one baseline: the font with the smaller ascent starts lower.
    const qreal keyAscent = QFontMetricsF(key.font()).ascent();
    const qreal dataAscent = QFontMetricsF(data.font()).ascent();
    // Cells are filled row by row, left to right. Text put into a later cell does not shift
    // earlier ones, so positions already listed stay right; another order would break them.
    for (int r = 0; r < block.rows.size(); ++r) {
        const QStringList &row = block.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            QTextTableCell cell = grid->cellAt(r, c);
            QTextTableCellFormat cellFormat;
            cellFormat.setLeftPadding(c == 0 ? 0 : 8);
            cellFormat.setRightPadding(8);
            const bool keyCell = keys && c == 0;
            // With ascents of 12 for data and 10 for keys, key cells get 4 + 2 = 6 on top and data
            // cells 4 + max(0, -2) = 4. Header cells share one font and need no shift.
            cellFormat.setTopPadding(4
                + (r == 0 || !keys
                        ? 0
                        : std::max(0.0, keyCell ? dataAscent - keyAscent : keyAscent - dataAscent)));
            cellFormat.setBottomPadding(4);
            if (r == 0) {
                cellFormat.setBottomBorder(0.5);
                cellFormat.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                cellFormat.setBottomBorderBrush(withAlpha(style.palette.color(QPalette::Mid), 0.8));
            }
            cell.setFormat(cellFormat);
            QTextCursor cursor = cell.firstCursorPosition();
            if (r == 0) {
                cursor.insertText(row[c], header); // header cells: plain text, never searchable
                continue;
            }
            const QTextCharFormat &chars = keyCell ? key : data;
            searchableText(cursor, row[c], chars, style, article);
        }
    }
    writer.leave(frame);
}

// The line is a property of an empty block, with 6 above it and 18 below.
void rule(Writer &writer, const ArticleStyle &style)
{
    QTextBlockFormat format = spaced(6, blockSpacing + 6);
    format.setProperty(
        QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    writer.startBlock(format, baseChars(style));
}

} // namespace

Article build(QTextDocument &document, const QList<DocBlock> &blocks, const ArticleStyle &style)
{
    // This also destroys the frames of the previous article, so an Article built earlier for this
    // document must be replaced by the new one.
    document.clear();
    document.setDefaultFont(style.base);
    // Qt writes this margin into the root frame's format, so it comes before the four separate
    // margins, which it would otherwise overwrite.
    document.setDocumentMargin(0);
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    root.setLeftMargin(horizontalPadding);
    root.setRightMargin(horizontalPadding);
    root.setTopMargin(verticalPadding);
    root.setBottomMargin(verticalPadding);
    document.rootFrame()->setFrameFormat(root);

    // One edit for the whole article: the view's layout follows once, not after every insertion.
    QTextCursor edit(&document);
    // The edit block belongs to the document, not to this cursor, so it covers the writer's
    // insertions even after leave() replaces the writer's cursor.
    edit.beginEditBlock();
    Writer writer(document);
    Article article;
    for (const DocBlock &block : blocks) {
        switch (block.kind) {
        case DocBlock::Kind::H1:
        case DocBlock::Kind::H2:
            heading(writer, block, style, article);
            break;
        case DocBlock::Kind::Para:
            paragraph(writer, block, style, article);
            break;
        case DocBlock::Kind::Bullet:
            bullet(writer, block, style, article);
            break;
        case DocBlock::Kind::Code:
            article.codeBlocks.append(code(writer, block, style));
            break;
        case DocBlock::Kind::Callout:
            callout(writer, block, style, article);
            break;
        case DocBlock::Kind::Table:
            table(writer, block, style, article);
            break;
        case DocBlock::Kind::Rule:
            rule(writer, style);
            break;
        }
    }
    edit.endEditBlock();
    return article;
}

QList<std::pair<int, int>> highlightRanges(const Article &article, QStringView query)
{
    QList<std::pair<int, int>> ranges;
    for (const ArticleText &text : article.searchable) {
        // A match at offset 3 of length 5 in a text that starts at 120 gives (123, 5). Texts are
        // searched one by one, so no match runs across two blocks or cells.
        for (const auto &[start, length] : InlineMarkdown::matches(text.text, query))
            ranges.append({ text.position + int(start), int(length) });
    }
    return ranges;
}

QTextCharFormat highlightFormat()
{
    QTextCharFormat format;
    // 255 * 0.45 = 114.75, rounded to an alpha of 115.
    format.setBackground(QColor(255, 255, 0, qRound(255 * ArticleStyle::highlightOpacity)));
    return format;
}

} // namespace Pelorin::ArticleDocument
