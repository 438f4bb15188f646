/*
 * Reads the value's string form once and blanks it if it is a sentinel.
 */
#include "Settings/Connect/ConnMask.h"

#include "Settings/Masked.h"

namespace Pelorin::ConnMask {

QString text(const JSONValue &value)
{
    const QString text = value.string().value_or(QString());
    return Masked::isSentinel(text) ? QString() : text;
}

} // namespace Pelorin::ConnMask
