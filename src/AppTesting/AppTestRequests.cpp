#include "AppTesting/AppTestRequests.h"

#include "TestingKit/TestingRules.h"

namespace Pelorin::AppTestRequests {

QCoro::Task<std::expected<JSONValue, RunnerError>> get(
    WFRunnerLink runner, UrlPath path, CancellationToken cancel)
{
    HttpRequest request { .path = std::move(path) };
    request.cancel = std::move(cancel);
    co_return co_await WFRunner::send(runner, std::move(request));
}

LoadState failedLoad(const RunnerError &error)
{
    return WFRunner::isCancellation(error) ? LoadState::idle()
                                           : LoadState::failed(TestingText::failure(error));
}

} // namespace Pelorin::AppTestRequests
