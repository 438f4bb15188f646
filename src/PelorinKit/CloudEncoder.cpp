/*
 * Formats dates as UTC text in whole seconds, dropping any milliseconds.
 */
#include "PelorinKit/CloudEncoder.h"

namespace Pelorin {

QString CloudEncoder::dateText(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace Pelorin
