/*
 * Puts every Beta Testing request under one path prefix and turns a failed call into the sentence
 * a page shows.
 */
#include "BetaTesting/BetaRequests.h"

#include "AppModel/AppModel.h"
#include "Workflows/WFRunner.h"

namespace Pelorin::BetaRequests {

HttpRequest make(
    QByteArray method, const QStringList &segments, std::optional<JSONValue> body, CancellationToken cancel)
{
    return TestingRequests::make({ QStringLiteral("beta-testing") }, std::move(method), segments,
        std::move(body), timeout, std::move(cancel));
}

WFRunnerLink link(AppModel &app)
{
    return { app.supervisor(), app.auth() };
}

ShownText failureText(const RunnerError &error)
{
    if (error.kind() == RunnerError::Kind::Unreachable)
        return ShownText::ours(
            QStringLiteral("The runner isn't responding. It may be restarting; try again in a moment."));
    return error.errorDescription();
}

ShownText aiError(const RunnerError &error)
{
    // Only a server error can mean a missing provider. A 500 whose message contains "not
    // configured" gets this sentence, while a 500 with other text goes on to failureText(). The
    // match is case-sensitive.
    if (error.isServer()
        && (error.status() == 503 || error.message().contains(u"not configured")
            || error.message().contains(u"providers failed")))
        return ShownText::ours(
            QStringLiteral("No AI provider is available. Add one in Settings → AI Models."));
    return failureText(error);
}

bool isCancellation(const RunnerError &error)
{
    return WFRunner::isCancellation(error);
}

} // namespace Pelorin::BetaRequests
