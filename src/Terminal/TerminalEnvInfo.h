#pragma once
// What the runner's terminal offers, from GET /api/terminal/env: its shell and whether the coding
// CLI ("claude") and npm are on the runner's PATH. Read leniently: a missing key, a value of another
// kind, a "claude" or "npm" member that is not an object, or a reply that is not an object give the
// defaults. A plain value; any thread.
#include "Shared/JSONValue.h"

#include <QString>
#include <optional>

namespace Pelorin {

struct TerminalEnvInfo
{
    QString shell = QStringLiteral("/bin/zsh");
    bool claudeInstalled = false;
    std::optional<QString> claudeVersion;
    bool npmInstalled = false;

    TerminalEnvInfo() = default;
    explicit TerminalEnvInfo(const JSONValue &reply);

    friend bool operator==(const TerminalEnvInfo &, const TerminalEnvInfo &) = default;
};

} // namespace Pelorin
