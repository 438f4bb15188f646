#pragma once
// The error of every runner call, with the texts users see.
//
// A cancelled request surfaces as `unreachable` with the transport's text, like any other transfer
// failure; isCancellation() is the one way to tell it apart (pages stay silent on it). So does the
// answer of a session that ended before it came (the client drops it). The flag it reads is not
// part of the value: equality ignores it, and the session the request went out under (session()).
#include "Shared/Cancellation.h"
#include "Shared/JSONValue.h"
#include "Shared/ShownText.h"

#include <QString>
#include <coroutine>
#include <cstddef>
#include <optional>

namespace Pelorin {

struct RunnerErrorDetail
{
    std::optional<QString> code; // the answer's "code" member in text form
    std::optional<double> retryAfter; // seconds; only for status 429
    JSONValue body; // the whole parsed answer; null when it was not JSON

    friend bool operator==(const RunnerErrorDetail &, const RunnerErrorDetail &) = default;
};

class RunnerError
{
public:
    enum class Kind { Unreachable, Server, Unauthorized, NotSent };

    static RunnerError unreachable(QString detail);
    // A request refused before it went out (an id it needs is missing, an address or a body that
    // cannot be written); `reason` is the user's text. Sending it again would be refused again.
    static RunnerError notSent(QString reason);
    static RunnerError server(
        int status, QString message, std::optional<RunnerErrorDetail> detail = std::nullopt);
    // `session`: the serial of the session the refused request went out under; none ends nothing.
    static RunnerError unauthorized(quint64 session = 0);
    // A 2xx answer whose body isn't JSON: a server error of that status, "The runner's reply
    // couldn't be read."
    static RunnerError unreadable(int status = 200);
    // The transport error of a request whose cancellation token was cancelled.
    static RunnerError cancelled(QString transportText);
    // An answer that began but whose connection closed before the rest came: unreachable as any
    // transport failure, though its text says the runner answered (an action may have been done).
    static RunnerError brokenOff(QString transportText);

    Kind kind() const { return m_kind; }
    bool isUnreachable() const { return m_kind == Kind::Unreachable; }
    bool isServer() const { return m_kind == Kind::Server; }
    bool isUnauthorized() const { return m_kind == Kind::Unauthorized; }
    bool isNotSent() const { return m_kind == Kind::NotSent; }
    // A 2xx answer that did not read as the reply asked for (unreadable()): the runner did what was
    // asked, so an action whose answer says nothing of use is done all the same.
    bool isUnreadableAnswer() const { return isServer() && m_status >= 200 && m_status < 300; }

    QString unreachableDetail() const { return m_text; } // unreachable only (a not-sent reason too)
    int status() const { return m_status; } // server only, else 0
    QString message() const { return m_text; } // server only
    const std::optional<RunnerErrorDetail> &detail() const { return m_detail; }
    // The session (TokenBox serial) the failed request went out under; 0 when it carried no token
    // (or the error was made by hand). A 401 counts only while that session is the current one
    // (RunnerAuth::handle).
    quint64 session() const { return m_session; }
    RunnerError &setSession(quint64 session)
    {
        m_session = session;
        return *this;
    }

    // The user-visible text; the runner's own message bounded.
    ShownText errorDescription() const;

    // Identity for logs and error reports (Log::describe): the case index.
    qint64 code() const { return qint64(m_kind); }

    friend bool operator==(const RunnerError &a, const RunnerError &b);
    friend bool isCancellation(const RunnerError &error) { return error.m_cancelled; }

private:
    RunnerError(Kind kind)
        : m_kind(kind)
    { }
    Kind m_kind;
    int m_status = 0;
    QString m_text;
    std::optional<RunnerErrorDetail> m_detail;
    bool m_cancelled = false;
    bool m_answered = false;
    quint64 m_session = 0;
};

// True when the call failed because its cancellation token was cancelled.
bool isCancellation(const RunnerError &error);
// Also true for any error once the calling task's own token is cancelled.
inline bool isCancellation(const RunnerError &error, const CancellationToken &caller)
{
    return caller.isCancelled() || isCancellation(error);
}

} // namespace Pelorin
