#include "PelorinKit/AgentRequest.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

QByteArray AgentRequest::encoded() const
{
    QList<JSONValue> wire;
    wire.reserve(messages.size());
    for (const AgentJSON &message : messages)
        wire.append(message.toJSONValue());
    const JSONValue body = JSONValue::object({
        { u"id"_s, JSONValue(id) },
        { u"messages"_s, JSONValue::array(std::move(wire)) },
        { u"pathname"_s, JSONValue(pathname) },
        { u"trigger"_s, JSONValue(trigger) },
    });
    // Every number in it is finite (it came from JSON), so writing cannot fail.
    return body.serialize().value_or(QByteArray("{}"));
}

} // namespace Pelorin
