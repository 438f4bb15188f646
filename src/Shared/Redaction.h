#pragma once
// What diagnostics needs before any text leaves the computer.
#include <QString>

namespace Pelorin::Diagnostics {

// Removes credentials and e-mail addresses from a text: bearer credentials, values after key
// words such as token, secret, password, api key, ingest key and authorization (quoted or not),
// Pelorin's own keys (pl_, pat_, sk_, ik_ forms), AI providers' secret keys (sk-, sk-ant-),
// GitHub, Slack (bot, user, refresh and app-level), Google API and Telegram bot tokens, Slack and
// Discord webhook addresses, PEM and PGP private key blocks (one without its END line from its
// BEGIN line to the end of the text) and e-mail addresses. Applying it to its own output changes
// nothing. Linear in the text's length; a large text is better redacted off the main thread.
// Thread-safe.
QString redact(const QString &text);

} // namespace Pelorin::Diagnostics
