#pragma once
// One client error report, the body of POST /api/client-errors. Building it redacts and clips
// every field, so a report is safe to send whatever text it was built from.
#include "Shared/JSONValue.h"
#include "Shared/UserDefaults.h"

#include <QString>
#include <optional>

namespace Pelorin {

// The user's "Send error reports" switch; both reporters (the runner's and the cloud's) read it.
inline const Setting<bool> errorReportsEnabled { "errorReportsEnabled", true };

struct ClientErrorReport
{
    // Field limits in UTF-16 code units; clipping never splits a user-perceived character.
    static constexpr qsizetype nameLimit = 200;
    static constexpr qsizetype messageLimit = 1000;
    static constexpr qsizetype stackLimit = 4000;
    static constexpr qsizetype pathLimit = 300;
    static constexpr qsizetype sourceLimit = 500;

    // An empty message (after redaction and clipping) becomes "(no message)".
    ClientErrorReport(std::optional<QString> name, const QString &message, std::optional<QString> stack = {},
        std::optional<QString> path = {}, std::optional<QString> source = {});

    QString kind; // always "error"
    std::optional<QString> name;
    QString message;
    std::optional<QString> stack;
    std::optional<QString> path;
    std::optional<QString> source;

    // {"kind", "name", "message", "stack", "path", "source"}; absent fields are left out.
    JSONValue toJSON() const;

    friend bool operator==(const ClientErrorReport &, const ClientErrorReport &) = default;
};

namespace Internal {
// The longest prefix of whole grapheme clusters within `limit` UTF-16 code units.
QString clipToLimit(const QString &text, qsizetype limit);
} // namespace Internal

} // namespace Pelorin
