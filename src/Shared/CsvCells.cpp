#include "Shared/CsvCells.h"

namespace Pelorin::CsvCells {

namespace {

bool csvIsFormulaLead(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

bool csvIsPlainNumber(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    const qsizetype digitsFrom = i;
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128)
        ++i;
    if (i == digitsFrom)
        return false;
    if (i < text.size() && text.at(i) == u'.') {
        const qsizetype fractionFrom = ++i;
        while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128)
            ++i;
        if (i == fractionFrom)
            return false;
    }
    return i == text.size();
}

bool csvNeedsGuard(QStringView cell)
{
    return !cell.isEmpty() && csvIsFormulaLead(cell.front()) && !csvIsPlainNumber(cell);
}

QString csvQuote(QString value)
{
    return u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QString field(const QString &text)
{
    const QString value = csvNeedsGuard(text) ? u'\'' + text : text;
    if (value.contains(u',') || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r'))
        return csvQuote(value);
    return value;
}

QString quoted(const QString &text)
{
    return csvQuote(csvNeedsGuard(text) ? u'\'' + text : text);
}

QByteArray neutralised(const QByteArray &csv)
{
    // Scans cell by cell; a cell's text is read (quotes undone) only to tell a number from a formula.
    QByteArray out;
    out.reserve(csv.size() + 16);
    qsizetype i = 0;
    const qsizetype n = csv.size();
    // A byte-order mark stays first, where readers look for it; the first cell begins after it.
    if (csv.startsWith("\xEF\xBB\xBF")) {
        out.append(csv.first(3));
        i = 3;
    }
    while (i <= n) {
        // At the start of a cell.
        if (i < n && csv.at(i) == '"') {
            qsizetype j = i + 1;
            QByteArray content;
            while (j < n) {
                if (csv.at(j) == '"') {
                    if (j + 1 < n && csv.at(j + 1) == '"') {
                        content.append('"');
                        j += 2;
                        continue;
                    }
                    break;
                }
                content.append(csv.at(j));
                ++j;
            }
            // The rest of the quoted cell, its closing quote and anything up to the separator.
            const qsizetype closed = j < n ? j + 1 : n;
            qsizetype k = closed;
            while (k < n && csv.at(k) != ',' && csv.at(k) != '\n' && csv.at(k) != '\r')
                ++k;
            // A lenient reader joins what follows the closing quote to the cell: `"-1"+cmd` is read
            // as `-1+cmd`, so the guard looks at both.
            content.append(csv.mid(closed, k - closed));
            out.append('"');
            if (csvNeedsGuard(QString::fromUtf8(content)))
                out.append('\'');
            out.append(csv.mid(i + 1, k - i - 1));
            i = k;
        } else {
            qsizetype k = i;
            while (k < n && csv.at(k) != ',' && csv.at(k) != '\n' && csv.at(k) != '\r')
                ++k;
            const QByteArray cell = csv.mid(i, k - i);
            if (csvNeedsGuard(QString::fromUtf8(cell)))
                out.append('\'');
            out.append(cell);
            i = k;
        }
        if (i >= n)
            break;
        // The separator: a comma, or a line break (CRLF kept whole).
        out.append(csv.at(i));
        if (csv.at(i) == '\r' && i + 1 < n && csv.at(i + 1) == '\n') {
            out.append('\n');
            ++i;
        }
        ++i;
        if (i == n && out.endsWith('\n'))
            break;
    }
    return out;
}

} // namespace Pelorin::CsvCells
