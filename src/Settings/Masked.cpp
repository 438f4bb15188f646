/*
 * Decides whether a secret is stored and cleans a typed one before it is sent.
 */
#include "Settings/Masked.h"

#include "Shared/TextTrim.h"

namespace Pelorin::Masked {

bool isSet(const JSONValue &value, const JSONValue &flag)
{
    if (flag.isString() || flag.isNumber() || flag.isBool())
        return flag.boolValue().value_or(false);
    const std::optional<QString> text = value.string();
    return text && !text->isEmpty();
}

bool isSentinel(QStringView text)
{
    return text == u"__ZKCZFYB_JYPJJA__" || text == u"__masked__";
}

QString typed(QStringView text)
{
    QString key = fullyTrimmed(text);
    // Trimming comes first because isSentinel() matches exactly: " __masked__ " becomes empty.
    if (isSentinel(key))
        key.clear();
    return key;
}

} // namespace Pelorin::Masked
