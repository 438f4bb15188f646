#pragma once
// Capital letters of words. Any thread.
#include "Shared/Outside.h"

#include <QString>
#include <QStringView>

namespace Pelorin {

// The first letter upper case, the rest as it is ("high" → "High").
inline QString capitalised(const QString &word)
{
    if (word.isEmpty())
        return word;
    return word.left(1).toUpper() + word.mid(1);
}

// Words as a title: every word's first letter upper case and the rest lower case, words being runs
// of text between white space. `separator`, when given, counts as a space first ("timed_out" with
// '_' reads "Timed Out").
inline QString titleCased(QStringView text, QChar separator = QChar::Space)
{
    QString out = text.toString().toLower();
    bool start = true;
    for (QChar &c : out) {
        if (c == separator)
            c = QChar::Space;
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

// A word of the runner's own as a title: its row form (one line, bounded), so a megabyte "status"
// is never lowered and cased whole.
inline QString titleCased(const Outside &text, QChar separator = QChar::Space)
{
    return titleCased(text.row(), separator);
}

} // namespace Pelorin
