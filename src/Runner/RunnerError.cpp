/*
 * Makes runner errors through named constructors, then words them for the user by kind and
 * compares them. Cancelled and broken-off requests are built as unreachable errors with one flag
 * added, and an unreadable answer as a server error, so code that looks only at the kind handles
 * them like the rest.
 */
#include "RunnerError.h"

#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

namespace Pelorin {

RunnerError RunnerError::unreachable(QString detail)
{
    RunnerError error(Kind::Unreachable);
    error.m_text = std::move(detail);
    return error;
}

RunnerError RunnerError::notSent(QString reason)
{
    RunnerError error(Kind::NotSent);
    error.m_text = std::move(reason);
    return error;
}

RunnerError RunnerError::server(int status, QString message, std::optional<RunnerErrorDetail> detail)
{
    RunnerError error(Kind::Server);
    error.m_status = status;
    error.m_text = std::move(message);
    error.m_detail = std::move(detail);
    return error;
}

// The status stays 0 and the text empty, so callers recognise this case by its kind, not by
// comparing status() with 401.
RunnerError RunnerError::unauthorized(quint64 session)
{
    RunnerError error(Kind::Unauthorized);
    error.m_session = session;
    return error;
}

RunnerError RunnerError::unreadable(int status)
{
    // Carries no detail. The status must be the answer's own 2xx, as isUnreadableAnswer() tests
    // that range.
    return server(status, QStringLiteral("The runner's reply couldn't be read."));
}

RunnerError RunnerError::cancelled(QString transportText)
{
    RunnerError error = unreachable(std::move(transportText));
    error.m_cancelled = true;
    return error;
}

RunnerError RunnerError::brokenOff(QString transportText)
{
    RunnerError error = unreachable(std::move(transportText));
    error.m_answered = true;
    return error;
}

ShownText RunnerError::errorDescription() const
{
    switch (m_kind) {
    case Kind::Unreachable:
        // Comes first because both cases share the kind; the transport's text is then left out
        // here but stays in unreachableDetail().
        if (m_answered)
            return ShownText::ours(QStringLiteral(
                "The runner answered, but the connection closed before the whole answer came."));
        // The transport's own words (Qt's or ours), not the runner's.
        return OutsideText::sentence(
            QStringLiteral("The runner is not reachable (%1)."), OutsideText::Ours { m_text });
    case Kind::Server:
        return Outside(m_text).detail();
    case Kind::NotSent:
        return ShownText::ours(m_text);
    case Kind::Unauthorized:
        return ShownText::ours(QStringLiteral("Your runner session has expired. Sign in again."));
    }
    return {};
}

bool operator==(const RunnerError &a, const RunnerError &b)
{
    // The answered flag counts because it changes the text shown: a broken-off request differs
    // from an unreachable one with the same transport text.
    return a.m_kind == b.m_kind && a.m_status == b.m_status && a.m_text == b.m_text
        && a.m_detail == b.m_detail && a.m_answered == b.m_answered;
}

} // namespace Pelorin
