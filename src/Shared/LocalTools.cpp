/*
 * Reformats JSON and removes terminal escapes, handing back the input where there is nothing to
 * do.
 */
#include "Shared/LocalTools.h"

#include "Shared/JSONValue.h"

#include <QRegularExpression>

namespace Pelorin::LocalTools {

QString prettyJSON(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const auto value = JSONValue::parse(utf8);
    if (!value || !(value->isArray() || value->isObject()))
        return text;
    const auto written = value->serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted);
    return written ? QString::fromUtf8(*written) : text;
}

QString stripANSI(const QString &text)
{
    if (!text.contains(QChar(0x1b)))
        return text;
    static const QRegularExpression escapes(
        QStringLiteral("\\x{1B}\\[[0-9;?]*[ -/]*[@-~]|\\x{1B}\\][^\\x{07}\\x{1B}]*(\\x{07}|\\x{1B}\\\\)"));
    return QString(text).remove(escapes);
}

} // namespace Pelorin::LocalTools
