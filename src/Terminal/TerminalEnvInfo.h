#pragma once
// What the runner's terminal offers, from GET /api/terminal/env: its shell and whether the coding
// CLI ("claude") and npm are on the runner's PATH, read as the runner writes it: "installed" as a
// boolean, "yes" or 1 too; a tool left out, or not an object, is not installed. A reply that is no
// object is unreadable. A plain value; any thread.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QString>
#include <optional>

namespace Pelorin {

// One tool the runner looked for on its PATH.
struct TerminalTool
{
    bool installed = false;
    std::optional<Outside> version;

    PELORIN_JSON_READ_RECORD(TerminalTool)
    static constexpr FieldTable fields {
        field("installed", &TerminalTool::installed),
        field("version", &TerminalTool::version),
    };
};

struct TerminalEnvInfo
{
    QString shell = QStringLiteral("/bin/zsh"); // a path, never shown
    bool claudeInstalled = false;
    std::optional<Outside> claudeVersion;
    bool npmInstalled = false;

    static TerminalEnvInfo decode(JSONDecoder &decoder);

    friend bool operator==(const TerminalEnvInfo &, const TerminalEnvInfo &) = default;
};

} // namespace Pelorin
