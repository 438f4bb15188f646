#pragma once
// A runner request at a fixed path: GET without a body, POST with one. Built outside coroutines:
// see Gcc12Coroutines.h.
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"

#include <optional>

namespace Pelorin {

inline HttpRequest runnerJSONRequest(
    const char *path, std::optional<JSONValue> body, CancellationToken cancel)
{
    HttpRequest request;
    request.method = body ? "POST" : "GET";
    request.path = UrlPath(path);
    request.body = std::move(body);
    request.cancel = std::move(cancel);
    return request;
}

} // namespace Pelorin
