/*
 * Builds one bounded text from many outside values, passing each through the form a sentence gives
 * it.
 */
#include "Shared/Outside.h"

namespace Pelorin::OutsideText::Internal {

QString sentenceValue(const Outside &text)
{
    return sentenceValue(QStringView(text.wire()));
}

} // namespace Pelorin::OutsideText::Internal

namespace Pelorin::OutsideText {

ShownText joined(const QList<Outside> &items, const QString &separator)
{
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        // Checked before an item is added, so each goes in whole and the last may pass the limit.
        if (out.size() >= shownLimit) {
            out += u'\u2026';
            break;
        }
        out += Internal::sentenceValue(items.at(i));
    }
    return Internal::shownForm(std::move(out));
}

} // namespace Pelorin::OutsideText
