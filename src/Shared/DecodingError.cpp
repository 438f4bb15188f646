/*
 * Builds the log text of a decoding failure from its kind and key path, leaving debugDescription
 * out.
 */
#include "Shared/DecodingError.h"

#include <QStringBuilder>

namespace Pelorin {

QString DecodingError::logDescription() const
{
    QString name;
    switch (kind) {
    case DecodingError::Kind::TypeMismatch:
        name = QStringLiteral("typeMismatch");
        break;
    case DecodingError::Kind::ValueNotFound:
        name = QStringLiteral("valueNotFound");
        break;
    case DecodingError::Kind::KeyNotFound:
        name = u"keyNotFound(" % key % u')';
        break;
    case DecodingError::Kind::DataCorrupted:
        name = QStringLiteral("dataCorrupted");
        break;
    case DecodingError::Kind::Unknown:
        name = QStringLiteral("unknown");
        break;
    }
    // Presence is tested, not emptiness: an empty path joins to nothing, and only an absent one
    // becomes "?".
    const QString where = path ? path->join(u'.') : QStringLiteral("?");
    return u"DecodingError." % name % u" at " % where;
}

} // namespace Pelorin
