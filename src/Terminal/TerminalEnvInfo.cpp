#include "Terminal/TerminalEnvInfo.h"

namespace Pelorin {

TerminalEnvInfo TerminalEnvInfo::decode(JSONDecoder &decoder)
{
    TerminalEnvInfo env;
    env.shell = decoder.optional<QString>("shell").value_or(env.shell);
    const auto claude = decoder.required<TerminalTool>("claude");
    env.claudeInstalled = claude.installed;
    env.claudeVersion = claude.version;
    env.npmInstalled = decoder.required<TerminalTool>("npm").installed;
    return env;
}

} // namespace Pelorin
