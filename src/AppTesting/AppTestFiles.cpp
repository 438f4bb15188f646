/*
 * Takes a share token out of the runner's reply: a token goes to the clipboard and is announced on
 * the toast, and the other outcomes return a line of text instead.
 */
#include "AppTesting/AppTestFiles.h"

#include "AppTesting/AppTestRequests.h"
#include "TestingKit/TestingRequests.h"
#include "TestingKit/TestingRules.h"
#include "TestingKit/TestingToastText.h"

namespace Pelorin {

std::optional<ShownText> appTestCopyShareToken(const std::expected<AppTestShareToken, RunnerError> &reply,
    const AppTestFiles &files, TestingToastText &toast)
{
    // An answer that is no object holds no token.
    if (!reply && !TestingRequests::doneUnread(reply.error()))
        return AppTestRequests::failureText(reply.error());
    // An error let through above leaves the reply without a value, so it must not be dereferenced
    // here.
    const std::optional<QString> token = reply ? reply->token : std::nullopt;
    if (!token)
        return ShownText::ours(QStringLiteral("The runner didn't return a share token."));
    if (files.copyText)
        files.copyText(*token);
    toast.show(ShownText::ours(QStringLiteral("Share token copied (valid 7 days)")));
    return std::nullopt;
}

} // namespace Pelorin
