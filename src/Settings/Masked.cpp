#include "Settings/Masked.h"

namespace Pelorin::Masked {

bool isSet(const JSONValue &value, const JSONValue &flag)
{
    if (flag.isString() || flag.isNumber() || flag.isBool())
        return flag.boolValue().value_or(false);
    const std::optional<QString> text = value.string();
    return text && !text->isEmpty();
}

} // namespace Pelorin::Masked
