#pragma once
// What the user reads of an approved text (OutsideText::shownExactly holds each line in run order
// between a left-to-right mark and override and the override's end), and whether a layout draws it
// in that order.
#include <QString>
#include <QStringList>
#include <QTextLayout>

namespace Pelorin::TestSupport {

// `shown` without the marks of its run order: the characters the user reads, in order.
inline QString withoutRunOrder(QString shown)
{
    return shown.remove(u'\u200E').remove(u'\u202D').remove(u'\u202C');
}

// `plain` as the formatter holds it: each line that holds a character in run order.
inline QString inRunOrderLines(const QString &plain)
{
    QStringList lines = plain.split(u'\n');
    for (QString &line : lines)
        if (!line.isEmpty())
            line = QStringLiteral("\u200E\u202D") + line + u'\u202C';
    return lines.join(u'\n');
}

// `shown` without the marks the formatter adds: each "\u200E\u202D" and the override's end that
// closes it. Any other mark stays, so a check for characters that draw nothing still finds a raw
// one of the text's own.
inline QString withoutOwnRunOrder(const QString &shown)
{
    static const QString start = QStringLiteral("\u200E\u202D");
    QString out;
    out.reserve(shown.size());
    qsizetype open = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (QStringView(shown).sliced(i).startsWith(start)) {
            ++open;
            ++i;
        } else if (shown[i] == u'\u202C' && open > 0) {
            --open;
        } else {
            out += shown[i];
        }
    }
    return out;
}

inline QStringList withoutRunOrder(QStringList shown)
{
    for (QString &text : shown)
        text = withoutRunOrder(text);
    return shown;
}

// The first place of `layout` where a line is drawn in another order than it is written: at each
// cursor place from the line's start to its end, the caret moves right (or stays, for a character
// that draws nothing). Empty when every line runs left to right. Any font: only the order counts.
inline QString outOfOrder(const QTextLayout &layout)
{
    for (int n = 0; n < layout.lineCount(); ++n) {
        const QTextLine line = layout.lineAt(n);
        qreal before = -1;
        int placeBefore = -1;
        for (int place = line.textStart(); place <= line.textStart() + line.textLength(); ++place) {
            if (!layout.isValidCursorPosition(place))
                continue;
            const qreal x = line.cursorToX(place);
            if (x + 0.01 < before)
                return QStringLiteral("line %1: %2 at x %3 is left of %4 at x %5 in \"%6\"")
                    .arg(n)
                    .arg(place)
                    .arg(x)
                    .arg(placeBefore)
                    .arg(before)
                    .arg(withoutRunOrder(layout.text()));
            before = x;
            placeBefore = place;
        }
    }
    return {};
}

// `text` laid out on one line as a plain label draws it: in a left-to-right paragraph, and in one
// that takes its direction from its first letter.
inline QString outOfOrder(const QString &text, const QFont &font)
{
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::LayoutDirectionAuto }) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        if (QString fault = outOfOrder(layout); !fault.isEmpty())
            return fault;
    }
    return {};
}

} // namespace Pelorin::TestSupport
