#pragma once
#include <QString>

namespace Pelorin {

// The standard reason phrase of an HTTP status, each word capitalised ("Not Found",
// "Internal Server Error"); an unknown code gives its class ("Client Error", "Server Error").
QString httpReasonPhrase(int status);

} // namespace Pelorin
