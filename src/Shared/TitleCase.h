#pragma once
// Words as a title: every word's first letter upper case and the rest lower case, words being runs
// of text between white space. `separator`, when given, counts as a space first ("timed_out" with
// '_' reads "Timed Out"). Any thread.
#include <QString>
#include <QStringView>

namespace Pelorin {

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

} // namespace Pelorin
