/*
 * Moves the given parts into one request value with the fixed timeout and appends the query pairs
 * in the order given; sending it is left to the caller.
 */
#include "WFPaneRunner.h"

namespace Pelorin::WFPaneRunner {

using namespace std::chrono_literals;

HttpRequest request(QByteArray method, UrlPath path, std::optional<JSONValue> body,
    QList<std::pair<QString, QString>> query, CancellationToken cancel)
{
    HttpRequest request { .method = std::move(method),
        .path = std::move(path),
        .body = std::move(body),
        .timeout = 30s,
        .cancel = std::move(cancel) };
    for (const auto &[name, value] : query)
        request.query.append({ name, value });
    return request;
}

} // namespace Pelorin::WFPaneRunner
