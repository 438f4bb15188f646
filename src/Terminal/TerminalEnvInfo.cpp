#include "Terminal/TerminalEnvInfo.h"

namespace Pelorin {

TerminalEnvInfo TerminalEnvInfo::decode(JSONDecoder &decoder)
{
    TerminalEnvInfo env;
    env.shell = decoder.optional<QString>("shell").value_or(env.shell);
    // A tool the reply leaves out, or names by anything but an object, is not there.
    const auto tool = [&decoder](const char *key) {
        const auto value = decoder.optional<JSONValue>(key);
        if (!value || !value->isObject())
            return TerminalTool {};
        return JSONDecoder::decode<TerminalTool>(*value, JSONDecoder::Mode::Runner).value_or(TerminalTool {});
    };
    const TerminalTool claude = tool("claude");
    env.claudeInstalled = claude.installed;
    env.claudeVersion = claude.version;
    env.npmInstalled = tool("npm").installed;
    return env;
}

} // namespace Pelorin
