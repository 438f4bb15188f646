#pragma once
// The runner's answer as bare JSON, for the runner layer's own code (sign-in, the session, the
// supervisor, the agent's store), which reads it by its own rules. Pages never include this header
// (scripts/check-layers): they read through RunnerClient::get<Reply>(), decode() and act().
#include "Runner/RunnerClient.h"

namespace Pelorin {

struct RunnerTransport
{
    static QCoro::Task<std::expected<JSONValue, RunnerError>> send(
        const RunnerClient &client, HttpRequest request)
    {
        return client.send(std::move(request));
    }
    static std::expected<JSONValue, RunnerError> read(QByteArrayView body, int status = 200)
    {
        return RunnerClient::read(body, status);
    }
};

} // namespace Pelorin
