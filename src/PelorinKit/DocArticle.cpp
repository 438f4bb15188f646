/*
 * Turns the text of a topic into a flat list of blocks in a single pass over its lines. parse()
 * picks the block by the start of the trimmed line; fences and tables consume further lines
 * themselves, while plain lines collect in a pending paragraph that is written out before the next
 * block, at an empty line and at the end. Table rows go through splitCells().
 */
#include "PelorinKit/DocArticle.h"

namespace Pelorin::DocArticle {

namespace {

constexpr QChar warningSign = QChar(0x26A0);
constexpr QChar informationSign = QChar(0x2139);
constexpr QChar textPresentation = QChar(0xFE0E);

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmed(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isSpaceOrTab(line[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

bool isFence(QStringView trimmedLine)
{
    return trimmedLine.startsWith(u"```");
}

// A separator row, or a row of nothing but bars.
bool isSeparator(QStringView row)
{
    // Blanks count as well, so "| | |" is dropped just like "|---|:-:|".
    for (QChar c : row) {
        if (c != u'|' && c != u'-' && c != u':' && c != u' ')
            return false;
    }
    return true;
}

DocBlock callout(QStringView rest)
{
    // The sign must be followed by the text presentation selector; a bare sign is neither
    // recognised nor removed, and the callout counts as information.
    const QString warning = QString(warningSign) + textPresentation;
    const QString information = QString(informationSign) + textPresentation;
    DocBlock block { DocBlock::Kind::Callout };
    block.warn = rest.startsWith(warning);
    block.text = rest.toString();
    block.text.remove(warning + u' ');
    block.text.remove(information + u' ');
    return block;
}

} // namespace

QStringList splitCells(QStringView row)
{
    // A lone bar has no inside, and slicing it would ask for a negative length.
    if (row.size() < 2)
        return { QString() };
    // The first and last characters are cut without a look, so the row must be trimmed and end in
    // a bar.
    QString inner = row.sliced(1, row.size() - 2).toString();
    // A control character stands in for the escaped bar so that split() passes over it; each cell
    // gets its bar back below.
    inner.replace(QStringLiteral("\\|"), QString(QChar(1)));
    QStringList cells;
    for (QStringView cell : QStringView(inner).split(u'|')) {
        QString text = trimmed(cell).toString();
        text.replace(QChar(1), u'|');
        cells.append(text);
    }
    return cells;
}

QList<DocBlock> parse(QStringView markdown)
{
    const QList<QStringView> lines = markdown.split(u'\n');
    QList<DocBlock> blocks;
    QStringList paragraph;
    // Has to run before another block is appended, or the paragraph above it would land after it.
    auto flush = [&] {
        if (paragraph.isEmpty())
            return;
        blocks.append(DocBlock { DocBlock::Kind::Para, paragraph.join(u' ') });
        paragraph.clear();
    };
    auto add = [&](DocBlock::Kind kind, QStringView text) {
        flush();
        blocks.append(DocBlock { kind, text.toString() });
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trailing blanks are gone by now, so a bare "#" or "-" matches no prefix below and
        // becomes paragraph text.
        const QStringView line = trimmed(lines[i]);
        if (isFence(line)) {
            flush();
            QStringList code;
            // Steps over the opening fence, along with a language name on it, and stops on the
            // closing one, which the outer loop then skips. Code lines keep their indentation.
            for (++i; i < lines.size() && !isFence(trimmed(lines[i])); ++i)
                code.append(lines[i].toString());
            blocks.append(DocBlock { DocBlock::Kind::Code, code.join(u'\n') });
        } else if (line.startsWith(u'|')) {
            flush();
            DocBlock table { DocBlock::Kind::Table };
            for (; i < lines.size() && trimmed(lines[i]).startsWith(u'|'); ++i) {
                const QStringView row = trimmed(lines[i]);
                if (!isSeparator(row))
                    table.rows.append(splitCells(row));
            }
            --i; // the line that ended the table is read normally
            blocks.append(table);
        } else if (line.startsWith(u"## ")) {
            add(DocBlock::Kind::H2, line.sliced(3));
        } else if (line.startsWith(u"# ")) {
            add(DocBlock::Kind::H1, line.sliced(2));
        } else if (line.startsWith(u"- ")) {
            add(DocBlock::Kind::Bullet, line.sliced(2));
        } else if (line.startsWith(u"> ")) {
            flush();
            blocks.append(callout(line.sliced(2)));
        } else if (line == u"---") {
            add(DocBlock::Kind::Rule, {});
        } else if (!line.isEmpty()) {
            paragraph.append(line.toString());
        } else {
            flush();
        }
    }
    // A paragraph on the last line has nothing after it to write it out.
    flush();
    return blocks;
}

} // namespace Pelorin::DocArticle
