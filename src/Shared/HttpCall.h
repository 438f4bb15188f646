#pragma once
// The one HTTP exchange of the runner and cloud clients: it builds the request, sends it, applies the
// time-out and the cancellation, never follows a redirect, and reads the whole answer. It knows no
// service: each client maps the result to its own error values.
//
//   HttpCall http(endpoint.api(), [box] { return box->value(); });
//   HttpRequest request { .method = "POST", .path = UrlPath::segments({ "runs", id }), .body = body,
//       .cancel = token };
//   auto result = co_await http.send(std::move(request));
//   if (!result) ... result.error().kind, .error, .cancelled ...
//   else ... result->status, result->body, result->header("Retry-After") ...
//
// A request that changes something (any method but GET, HEAD, OPTIONS) goes out once: a connection
// that closes before its answer fails it as RemoteHostClosedError, where Qt would send it again
// (sendRequest() in Shared/Network.h). A read may be sent again on a new connection.
//
// An answer is a reply only when it arrived whole: a transfer that fails after the headers (the
// connection drops mid-body, the time-out fires while the body trickles in) is a transport failure,
// never a short 2xx.
//
// A cheap value; send() copies what it needs before it first suspends, so the HttpCall may go away
// while a request is in flight. Main thread only (the shared network session lives there).
#include "Shared/Cancellation.h"
#include "Shared/JSONValue.h"
#include "Shared/TokenBox.h"
#include "Shared/UrlPath.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QUrl>
#include <chrono>
#include <concepts>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace Pelorin {

// One query item; names and values are sent percent-encoded.
struct HttpQueryItem
{
    QString name;
    QString value;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// What a client's caller asks for. Aggregate order is the order clients spell it in:
// `{ "GET", "/api/me" }`, `{ "POST", "/api/apps", {}, body }`.
struct HttpRequest
{
    QByteArray method = "GET";
    UrlPath path; // appended to the base; ids go in as UrlPath::segments()
    QList<HttpQueryItem> query; // sent in this order; nothing: no "?"
    std::optional<JSONValue> body; // compact JSON with Content-Type; nothing: no body at all
    bool authenticated = true; // asks the token source once, and sends "Authorization: Bearer <token>"
    std::chrono::milliseconds timeout { 30'000 }; // the longest pause in the transfer
    CancellationToken cancel; // aborts the request at once
    HttpHeaders headers; // sent after the standard ones
    // The answer reaches the caller even after the session it went out under ended (see HttpAuth):
    // for an answer that holds the only copy of a secret, which its caller keeps for the asker.
    bool outlivesSession = false;
    // Called on the main thread as the answer's body arrives: the bytes so far and the announced
    // length (-1 when unknown). Chunking decides how often; callers that need fixed steps derive them.
    std::function<void(qint64 received, qint64 total)> progress;
    // When set, a 2xx answer's body goes here as it arrives, at most sinkChunk bytes at a time, and
    // the reply's body stays empty; other answers' bodies are read as usual. False stops the transfer
    // (a cancelled transport failure). Keeps a large download from being handled in one step.
    std::function<bool(QByteArrayView chunk)> sink;

    static constexpr qint64 sinkChunk = 256 * 1024;
};

// A whole answer, whatever its status (3xx included: redirects are the caller's to judge).
struct HttpReply
{
    int status = 0;
    HttpHeaders headers; // repeated names joined by ", "
    QByteArray body;
    quint64 session = 0; // the session the request went out under (TokenBox serial); 0: none

    // Case-insensitive; a null QByteArray when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const { return !header(name).isNull(); }
};

struct HttpFailure
{
    enum class Kind {
        InvalidAddress, // the path (a "." or ".." segment) or the query makes no valid URL; nothing sent
        UnwritableBody, // the body holds a value JSON cannot carry (a non-finite number); nothing sent
        MissingSegment, // the path lacks a segment (an empty id, UrlPath::lacksSegment); nothing sent
        Transport, // no whole answer: network failure, time-out, cancellation, not HTTP
    };
    // What the user is told of a request refused before it went out (every kind but Transport).
    static QString refusalText(Kind kind);

    Kind kind = Kind::Transport;
    // Transport: Qt's error. A time-out is TimeoutError (Qt reports it as a cancel); ProtocolFailure
    // also stands for an answer that was not HTTP at all.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString text; // Transport: Qt's description ("No HTTP response" when Qt gave none)
    // Transport: ended because `cancel` was cancelled, or dropped because the session it went out
    // under is no longer the current one (`sessionEnded`).
    bool cancelled = false;
    bool sessionEnded = false;
    quint64 session = 0; // as HttpReply::session
    // Transport: the status of an answer that broke off after its headers (the service answered);
    // 0 when no answer began.
    int answeredStatus = 0;
};

// Where a request's bearer token comes from. From a session's TokenBox the request is tied to the
// session it goes out under: the token is read once, when the request is built, the answer and the
// failure carry that session's serial, and an answer that comes once another session (or none) is
// the box's is dropped: the caller gets a cancelled failure with `sessionEnded`, never another
// session's answer. A plain provider (tools, tests) ties the request to nothing.
class HttpAuth
{
public:
    using Provider = std::function<std::optional<QString>()>;

    HttpAuth() = default;
    HttpAuth(std::shared_ptr<const TokenBox> box)
        : m_box(std::move(box))
    { }
    template<typename F>
    requires std::invocable<F &> && std::convertible_to<std::invoke_result_t<F &>, std::optional<QString>>
    HttpAuth(F provider)
        : m_provider(std::move(provider))
    { }

    explicit operator bool() const { return m_box || m_provider; }
    // The token for one request and the session it belongs to (serial 0 from a plain provider).
    TokenBox::Session session() const;
    // The token alone, as session() reads it.
    std::optional<QString> operator()() const { return session().token; }
    // Whether `serial` (a session() of this source) has ended: the box holds another session now.
    bool ended(quint64 serial) const { return m_box && serial != 0 && m_box->serial() != serial; }

    // The text of a failure whose session ended before its answer came.
    static QString sessionEndedText();

private:
    std::shared_ptr<const TokenBox> m_box;
    Provider m_provider;
};

class HttpCall
{
public:
    // Yields the bearer token, or nothing (then no Authorization header). May be empty.
    using TokenProvider = HttpAuth;
    using Result = std::expected<HttpReply, HttpFailure>;

    // `base`: an absolute URL the request paths are appended to (its query and fragment are
    // dropped). `session` defaults to sharedNetwork(). Sends nothing.
    explicit HttpCall(QUrl base, TokenProvider token = {}, QNetworkAccessManager *session = nullptr);

    // The same call to another base.
    HttpCall withBase(QUrl base) const
    {
        HttpCall call = *this;
        call.m_base = std::move(base);
        return call;
    }

    QCoro::Task<Result> send(HttpRequest request) const;

private:
    QUrl m_base;
    TokenProvider m_token;
    QNetworkAccessManager *m_session;
};

} // namespace Pelorin
