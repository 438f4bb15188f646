#include "Shared/JSONText.h"

#include <cstring>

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
    if (const qsizetype size = text->size(); size <= qsizetype(sizeof(Short::bytes))) {
        Short kept {};
        std::memcpy(kept.bytes, text->constData(), size_t(size));
        kept.size = quint8(size);
        m_kept = kept;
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
    if (const Short *kept = std::get_if<Short>(&m_kept))
        return JSONValue::parse(QByteArrayView(kept->bytes, kept->size)).value_or(JSONValue());
    const QByteArray &text = std::get<QByteArray>(m_kept);
    if (text.isEmpty())
        return {};
    return JSONValue::parse(text).value_or(JSONValue());
}

bool JSONText::isNull() const
{
    if (const JSONValue *kept = std::get_if<JSONValue>(&m_kept))
        return kept->isNull();
    if (std::holds_alternative<Short>(m_kept))
        return false;
    return std::get<QByteArray>(m_kept).isEmpty();
}

} // namespace Pelorin
