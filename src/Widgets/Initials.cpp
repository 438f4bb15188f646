#include "Widgets/Initials.h"

#include <QRegularExpression>

namespace Pelorin {

QString initials(const QString &name)
{
    static const QRegularExpression separators(QStringLiteral("[ @.]"));
    const QStringList pieces = name.split(separators, Qt::SkipEmptyParts);
    QString result;
    for (const auto &piece : pieces.mid(0, 2))
        result += piece.left(piece.front().isHighSurrogate() ? 2 : 1);
    result = result.toUpper();
    return result.isEmpty() ? QStringLiteral("?") : result;
}

} // namespace Pelorin
