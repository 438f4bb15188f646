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

// Whether `word` is a word of the runner's vocabulary: ASCII letters and digits, its parts joined
// by `separator` or a space ("timed_out", "DEPLOY_PREVIEW", "in progress"), or the bounded start of
// one, which ends in "…".
inline bool isVocabularyWord(QStringView word, QChar separator = QChar::Space)
{
    if (word.endsWith(u'…'))
        word.chop(1);
    if (word.isEmpty())
        return false;
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                || c == separator || c == QChar::Space))
            return false;
    }
    return true;
}

// A word of the runner's own as a title when it is a word of its vocabulary ("timed_out" with '_'
// reads "Timed Out"). Any other word shows as it came, in its row form (one line, bounded), never
// recased: "<b>b</b><img src=x>" read "<b>b</b><img Src=x>", and a megabyte "status" is never
// lowered and cased whole.
inline ShownText titleCased(const Outside &text, QChar separator = QChar::Space)
{
    ShownText row = text.row();
    // Letters, digits and separators only: cased, it is still one bounded line.
    return isVocabularyWord(row.text(), separator)
        ? Outside(titleCased(QStringView(row.text()), separator)).row()
        : row;
}

} // namespace Pelorin
