/*
 * Splits a name into pieces and joins the first letters of the first two that have one: "42
 * ada.byron" skips "42" and gives "AB".
 */
#include "Widgets/Initials.h"

#include <QRegularExpression>

namespace Pelorin {

namespace {

// The first letter of `piece`, a whole surrogate pair where it takes two; empty without one.
QString firstLetter(QStringView piece)
{
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const QChar c = piece[i];
        if (c.isHighSurrogate() && i + 1 < piece.size() && piece[i + 1].isLowSurrogate()) {
            if (QChar::isLetter(QChar::surrogateToUcs4(c, piece[i + 1])))
                return piece.mid(i, 2).toString();
            // Steps over the low half too, as the pair was one character and no letter.
            ++i;
        } else if (c.isLetter()) {
            return QString(c);
        }
    }
    return {};
}

} // namespace

QString initials(const QString &name)
{
    static const QRegularExpression separators(QStringLiteral("[ @.]"));
    QString result;
    int taken = 0;
    for (const QString &piece : name.split(separators, Qt::SkipEmptyParts)) {
        const QString letter = firstLetter(piece);
        if (letter.isEmpty())
            continue;
        result += letter;
        if (++taken == 2)
            break;
    }
    // Upper-cased after counting, since one letter can become two: "ß" gives "SS" but counts as
    // one initial.
    result = result.toUpper();
    return result.isEmpty() ? QStringLiteral("?") : result;
}

} // namespace Pelorin
