/*
 * Builds the display name of an app environment and the JSON body of an app update.
 */
#include "PelorinKit/MonitoredApp.h"

#include "PelorinKit/CloudEncoder.h"

namespace Pelorin {

QString label(AppEnvironment environment)
{
    QString text = wireText(environment);
    // An empty string has no first character to change.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

JSONValue UpdateAppRequest::encode() const
{
    CloudEncoder encoder;
    encoder.field(QStringLiteral("name"), name);
    encoder.field(QStringLiteral("environment"), environment);
    // Unchanged matches neither branch, so no address is written for it, unlike the null for
    // Cleared.
    if (std::holds_alternative<Cleared>(url))
        encoder.field(QStringLiteral("url"), JSONValue());
    else if (const auto *text = std::get_if<QString>(&url))
        encoder.field(QStringLiteral("url"), *text);
    encoder.field(QStringLiteral("color"), color);
    return encoder.object();
}

} // namespace Pelorin
