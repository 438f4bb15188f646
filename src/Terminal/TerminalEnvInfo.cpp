#include "Terminal/TerminalEnvInfo.h"

namespace Pelorin {

TerminalEnvInfo::TerminalEnvInfo(const JSONValue &reply)
{
    if (const auto text = reply["shell"].string())
        shell = *text;
    const JSONValue claude = reply["claude"];
    claudeInstalled = claude["installed"].boolValue().value_or(false);
    claudeVersion = claude["version"].string();
    npmInstalled = reply["npm"]["installed"].boolValue().value_or(false);
}

} // namespace Pelorin
