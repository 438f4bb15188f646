#include "WFPaneRunner.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"

#include <QPointer>

namespace Pelorin::WFPaneRunner {

using namespace std::chrono_literals;

QCoro::Task<std::expected<JSONValue, RunnerError>> send(WFRunnerLink runner, QByteArray method, UrlPath path,
    std::optional<JSONValue> body, QList<std::pair<QString, QString>> query, CancellationToken cancel)
{
    HttpRequest request { .method = std::move(method),
        .path = std::move(path),
        .body = std::move(body),
        .timeout = 30s,
        .cancel = std::move(cancel) };
    for (const auto &[name, value] : query)
        request.query.append({ name, value });
    co_return co_await WFRunner::send(runner, std::move(request));
}

} // namespace Pelorin::WFPaneRunner
