/*
 * Formats dates through ISODate, whose header JSONEncoder.h therefore need not include.
 */
#include "Shared/JSONEncoder.h"

#include "Shared/ISODate.h"

namespace Pelorin {

QString JSONEncoder::dateText(const QDateTime &date)
{
    return ISODate::format(date);
}

} // namespace Pelorin
