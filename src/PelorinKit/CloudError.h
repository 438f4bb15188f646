#pragma once
// The one error type of calls to Pelorin Cloud. A value: copy it, compare it, return it in
// std::expected. Its texts are the user-facing ones; Log::describe gives the log-safe form.
#include "Shared/Cancellation.h"
#include "Shared/ShownText.h"

#include <QString>
#include <concepts>

namespace Pelorin {

class CloudError
{
public:
    // Declaration order is the code reported in error reports (see code()).
    enum class Kind { PaymentRequired, Server, Transport, Decoding, Unauthorized, NotSent };

    // The service answered 402.
    static CloudError paymentRequired(QString message);
    // Any other status outside 200-299 except 401.
    static CloudError server(int status, QString message);
    // No HTTP answer: network failure, time-out, cancellation, a reply that isn't HTTP. Pass
    // `cancelled` when the request was aborted by its cancellation token, so callers that must stay
    // silent on cancel can tell (isCancellation()); the flag is part of the value.
    static CloudError transport(QString detail, bool cancelled = false);
    // A 2xx reply that could not be decoded into the expected record, or an unusable decoded value.
    static CloudError decoding(QString detail);
    // The service answered 401. `session`: the serial of the session the request went out under.
    static CloudError unauthorized(quint64 session = 0);
    // A request refused before it went out (an address or a body that cannot be written);
    // `reason` is the user's text. Sending it again would be refused again.
    static CloudError notSent(QString reason);

    Kind kind() const noexcept { return m_kind; }
    // The HTTP status of a Server error; 0 for every other kind.
    int status() const noexcept { return m_status; }
    // The carried text: the server's message, the transport detail or the decoding detail; empty for
    // Unauthorized. Never log it.
    const QString &text() const noexcept { return m_text; }
    bool isCancellation() const noexcept { return m_kind == Kind::Transport && m_cancelled; }
    // The session (TokenBox serial) the failed request went out under; 0 when it carried no token
    // (or the error was made by hand). Only that session's 401 ends it (CloudSession::handle). Not
    // part of the value: equality ignores it.
    quint64 session() const noexcept { return m_session; }
    CloudError &setSession(quint64 session) noexcept
    {
        m_session = session;
        return *this;
    }

    // The localized description of the error.
    ShownText errorDescription() const;
    // "CloudError.paymentRequired", "CloudError.server(503)", "CloudError.transport",
    // "CloudError.decoding", "CloudError.unauthorized", "CloudError.notSent": the case, never the
    // text (Log::describe).
    QString logDescription() const;
    // One sentence for the user.
    ShownText userMessage() const;

    // Identity for error reports: the type's domain and the kind's declaration index.
    static QString domain() { return QStringLiteral("Pelorin::CloudError"); }
    int code() const noexcept { return int(m_kind); }

    friend bool operator==(const CloudError &a, const CloudError &b) noexcept
    {
        return a.m_kind == b.m_kind && a.m_status == b.m_status && a.m_text == b.m_text
            && a.m_cancelled == b.m_cancelled;
    }

private:
    CloudError(Kind kind, int status, QString text, bool cancelled)
        : m_kind(kind)
        , m_status(status)
        , m_text(std::move(text))
        , m_cancelled(cancelled)
    { }

    Kind m_kind;
    int m_status;
    QString m_text;
    bool m_cancelled;
    quint64 m_session = 0;
};

// True for a transport failure caused by cancelling the request.
inline bool isCancellation(const CloudError &error) noexcept
{
    return error.isCancellation();
}
// Also true for any error once the calling task's own token is cancelled.
inline bool isCancellation(const CloudError &error, const CancellationToken &caller) noexcept
{
    return caller.isCancelled() || error.isCancellation();
}

// One sentence for the user, for any error: a CloudError's own user message; otherwise the error's
// userMessage() or errorDescription() member when it has one, else a generic sentence.
inline ShownText userMessage(const CloudError &error)
{
    return error.userMessage();
}

template<typename E> ShownText userMessage(const E &error)
{
    if constexpr (requires {
                      {
                          error.userMessage()
                          } -> std::same_as<ShownText>;
                  })
        return error.userMessage();
    else if constexpr (requires {
                           {
                               error.errorDescription()
                               } -> std::same_as<ShownText>;
                       })
        return error.errorDescription();
    else
        return ShownText::ours(QStringLiteral("The operation couldn't be completed."));
}

} // namespace Pelorin
