/*
 * Turns a status code into display text in two steps: an exact lookup in a fixed table, then, for
 * a code the table lacks, a name for its class of hundreds. Each int gives some text, so a caller
 * needs no check for an empty result.
 */
#include "Shared/HttpStatus.h"

#include <QHash>

namespace Pelorin {

QString httpReasonPhrase(int status)
{
    // Built on the first call and only read afterwards; C++ makes the initialisation of a local
    // static thread-safe. The keys must stay unique, as a repeated one would leave just one of its
    // phrases reachable.
    static const QHash<int, const char *> phrases = {
        { 100, "Continue" },
        { 101, "Switching Protocols" },
        { 200, "OK" },
        { 201, "Created" },
        { 202, "Accepted" },
        { 203, "Non-Authoritative Information" },
        { 204, "No Content" },
        { 205, "Reset Content" },
        { 206, "Partial Content" },
        { 300, "Multiple Choices" },
        { 301, "Moved Permanently" },
        { 302, "Found" },
        { 303, "See Other" },
        { 304, "Not Modified" },
        { 305, "Use Proxy" },
        { 307, "Temporary Redirect" },
        { 308, "Permanent Redirect" },
        { 400, "Bad Request" },
        { 401, "Unauthorized" },
        { 402, "Payment Required" },
        { 403, "Forbidden" },
        { 404, "Not Found" },
        { 405, "Method Not Allowed" },
        { 406, "Not Acceptable" },
        { 407, "Proxy Authentication Required" },
        { 408, "Request Timeout" },
        { 409, "Conflict" },
        { 410, "Gone" },
        { 411, "Length Required" },
        { 412, "Precondition Failed" },
        { 413, "Content Too Large" },
        { 414, "URI Too Long" },
        { 415, "Unsupported Media Type" },
        { 416, "Range Not Satisfiable" },
        { 417, "Expectation Failed" },
        { 421, "Misdirected Request" },
        { 422, "Unprocessable Content" },
        { 423, "Locked" },
        { 424, "Failed Dependency" },
        { 426, "Upgrade Required" },
        { 428, "Precondition Required" },
        { 429, "Too Many Requests" },
        { 431, "Request Header Fields Too Large" },
        { 451, "Unavailable For Legal Reasons" },
        { 500, "Internal Server Error" },
        { 501, "Not Implemented" },
        { 502, "Bad Gateway" },
        { 503, "Service Unavailable" },
        { 504, "Gateway Timeout" },
        { 505, "HTTP Version Not Supported" },
        { 507, "Insufficient Storage" },
        { 511, "Network Authentication Required" },
    };
    // value() gives a null pointer for a missing key, which is what sends an unlisted code on to
    // the class tests.
    if (const char *known = phrases.value(status))
        return QString::fromLatin1(known);
    // The tests run from the highest class down, so each needs only a lower bound: 418 is not in
    // the table, fails >= 500, passes >= 400 and gives "Client Error". There is no upper bound, so
    // 600 gives "Server Error".
    if (status >= 500)
        return QStringLiteral("Server Error");
    if (status >= 400)
        return QStringLiteral("Client Error");
    if (status >= 300)
        return QStringLiteral("Redirection");
    if (status >= 200)
        return QStringLiteral("Success");
    // Takes whatever is below 200, including 0 and negative numbers.
    return QStringLiteral("Informational");
}

} // namespace Pelorin
