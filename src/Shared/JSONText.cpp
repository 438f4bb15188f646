#include "Shared/JSONText.h"

namespace Pelorin {

JSONText::JSONText(const JSONValue &value)
{
    if (value.isNull())
        return;
    std::optional<QByteArray> text = value.serialize();
    if (!text) {
        m_kept = value;
        return;
    }
    // The writer grows its buffer as it goes; a kept text holds only its bytes.
    text->squeeze();
    m_kept = std::move(*text);
}

JSONValue JSONText::value() const
{
    if (const JSONValue *kept = std::get_if<JSONValue>(&m_kept))
        return *kept;
    const QByteArray &text = std::get<QByteArray>(m_kept);
    if (text.isEmpty())
        return {};
    return JSONValue::parse(text).value_or(JSONValue());
}

bool JSONText::isNull() const
{
    if (const JSONValue *kept = std::get_if<JSONValue>(&m_kept))
        return kept->isNull();
    return std::get<QByteArray>(m_kept).isEmpty();
}

} // namespace Pelorin
