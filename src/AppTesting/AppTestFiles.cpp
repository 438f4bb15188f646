#include "AppTesting/AppTestFiles.h"

#include "TestingKit/TestingRules.h"
#include "TestingKit/TestingToastText.h"

namespace Pelorin {

std::optional<QString> appTestCopyShareToken(
    const std::expected<JSONValue, RunnerError> &reply, const AppTestFiles &files, TestingToastText &toast)
{
    if (!reply)
        return TestingText::failure(reply.error());
    const std::optional<QString> token = (*reply)["token"].string();
    if (!token)
        return QStringLiteral("The runner didn't return a share token.");
    if (files.copyText)
        files.copyText(*token);
    toast.show(QStringLiteral("Share token copied (valid 7 days)"));
    return std::nullopt;
}

} // namespace Pelorin
