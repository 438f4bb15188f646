/*
 * Builds cloud errors through one named function per kind and turns them into text for two
 * readers. For the user, userMessage() adds a lead-in to transport failures and hands the other
 * kinds to errorDescription(), which picks the wording by kind. For the log, logDescription()
 * gives the kind, plus the status of a server error, and leaves the carried text out.
 */
#include "CloudError.h"

#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

namespace Pelorin {

CloudError CloudError::paymentRequired(QString message)
{
    return CloudError(Kind::PaymentRequired, 0, std::move(message), false);
}

CloudError CloudError::server(int status, QString message)
{
    return CloudError(Kind::Server, status, std::move(message), false);
}

CloudError CloudError::transport(QString detail, bool cancelled)
{
    return CloudError(Kind::Transport, 0, std::move(detail), cancelled);
}

CloudError CloudError::decoding(QString detail)
{
    return CloudError(Kind::Decoding, 0, std::move(detail), false);
}

CloudError CloudError::unauthorized(quint64 session)
{
    CloudError error(Kind::Unauthorized, 0, QString(), false);
    // The constructor takes no session, so it is set afterwards; CloudSession::handle compares it
    // with the token box's serial before signing out.
    error.m_session = session;
    return error;
}

CloudError CloudError::notSent(QString reason)
{
    return CloudError(Kind::NotSent, 0, std::move(reason), false);
}

static QString sessionExpired()
{
    return QStringLiteral("Your session has expired. Sign in again.");
}

ShownText CloudError::errorDescription() const
{
    switch (m_kind) {
    case Kind::PaymentRequired:
    case Kind::Server:
        return Outside(m_text).detail(); // the cloud's own message
    case Kind::Transport: // the transport's words (Qt's or ours)
    case Kind::NotSent:
        return ShownText::ours(m_text);
    case Kind::Decoding: // our decoder's description
        return OutsideText::sentence(
            QStringLiteral("Unexpected response from Pelorin Cloud (%1)."), OutsideText::Ours { m_text });
    case Kind::Unauthorized:
        return ShownText::ours(sessionExpired());
    }
    // Each kind returns above, so a kind added to the enum needs its own case: running into this
    // line is undefined behaviour in a release build.
    Q_UNREACHABLE();
    return {};
}

ShownText CloudError::userMessage() const
{
    // A detail of "Timed out." reads "Can't reach Pelorin Cloud. Timed out." here, but stands
    // alone in errorDescription().
    if (m_kind == Kind::Transport)
        return OutsideText::sentence(
            QStringLiteral("Can't reach Pelorin Cloud. %1"), OutsideText::Ours { m_text });
    return errorDescription();
}

QString CloudError::logDescription() const
{
    switch (kind()) {
    case CloudError::Kind::PaymentRequired:
        return QStringLiteral("CloudError.paymentRequired");
    case CloudError::Kind::Server:
        return u"CloudError.server(" % QString::number(status()) % u')';
    case CloudError::Kind::Transport:
        return QStringLiteral("CloudError.transport");
    case CloudError::Kind::Decoding:
        return QStringLiteral("CloudError.decoding");
    case CloudError::Kind::Unauthorized:
        return QStringLiteral("CloudError.unauthorized");
    case CloudError::Kind::NotSent:
        return QStringLiteral("CloudError.notSent");
    }
    return QStringLiteral("CloudError");
}

} // namespace Pelorin
