#include "Shared/JSONEncoder.h"

namespace Pelorin {

QString JSONEncoder::dateText(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace Pelorin
