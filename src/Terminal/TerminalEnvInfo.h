#pragma once
// What the runner's terminal offers, from GET /api/terminal/env: its shell and whether the coding
// CLI ("claude") and npm are on the runner's PATH. Decoded strictly: whether each tool is installed
// decides what the toolbar types into a shell, so both are required ("claude" and "npm" objects with
// a boolean "installed"); the shell and the version may be left out. A plain value; any thread.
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
