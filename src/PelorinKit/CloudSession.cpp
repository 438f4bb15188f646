#include "PelorinKit/CloudSession.h"

#include "PelorinKit/CloudAPI.h"
#include "Shared/AssignIfChanged.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

CloudSession::CloudSession(QUrl baseURL, std::shared_ptr<Keychain> keychain,
    CloudSignIn::BrowserOpener openBrowser, ClientErrorReporter &reporter, QObject *parent)
    : QObject(parent)
    , m_baseURL(std::move(baseURL))
    , m_keychain(std::move(keychain))
    , m_tokenBox(std::make_shared<TokenBox>())
    , m_reporter(&reporter)
    , m_browser(new CloudSignIn(std::move(openBrowser), this))
{ }

QCoro::Task<> CloudSession::restore()
{
    return m_restore.start([this](CancellationToken cancel) { return restoreFromKeychain(cancel); });
}

// `cancel` is cancelled by store() and clear(): a sign-in, sign-out or rejected session that
// happened while the Keychain answered must not be undone by what it answered.
QCoro::Task<> CloudSession::restoreFromKeychain(CancellationToken cancel)
{
    QPointer self(this);
    const auto keychain = m_keychain;
    auto token = co_await keychain->read(tokenAccount);
    if (!self)
        co_return;
    if (token && !cancel.isCancelled() && !m_tokenBox->value() && m_state.kind() == State::Kind::SignedOut)
        m_tokenBox->setValue(token);
    // After the box is filled, so that reports queued before leave with the restored token.
    detach(configureReporter(*m_reporter, std::make_shared<CloudClient>(client())));
    if (!token || m_tokenBox->value() != token)
        co_return;
    const auto text = co_await keychain->read(userAccount);
    if (!self || cancel.isCancelled() || !text || m_state.kind() != State::Kind::SignedOut)
        co_return;
    auto user = CloudDecoder::decode<CloudUser>(QByteArrayView(text->toUtf8()));
    if (!user) {
        // Both items stay: the token still authorises requests and is revoked at sign-out.
        Log::auth().error(
            u"Stored user is unreadable; treating as signed out: "_s + Log::describe(user.error()));
        co_return;
    }
    m_lastSignedInUser = *user;
    setState(State::signedIn(std::move(*user)));
}

CloudClient CloudSession::client() const
{
    return CloudClient(m_baseURL, HttpAuth(m_tokenBox));
}

Relay::RunnerClient CloudSession::runnerClient() const
{
    return Relay::RunnerClient(m_baseURL, HttpAuth(m_tokenBox));
}

void CloudSession::setState(State state)
{
    const bool began = state.user() && m_state.kind() != State::Kind::SignedIn;
    const bool another = state.user() && m_owners.enter(state.user()->id.wire());
    // Said of the session before; the gate shows whatever is left over the page.
    if (began && m_lastError == sessionEndedText())
        setLastError(std::nullopt);
    if (assignIfChanged(m_state, std::move(state)))
        Q_EMIT stateChanged();
    if (another)
        Q_EMIT accountChanged();
    else if (began)
        Q_EMIT sessionResumed();
}

void CloudSession::setLastError(std::optional<ShownText> text)
{
    if (assignIfChanged(m_lastError, std::move(text)))
        Q_EMIT lastErrorChanged();
}

QCoro::Task<> CloudSession::store(QString token, CloudUser user)
{
    QPointer self(this);
    const auto keychain = m_keychain;
    // Both writes are started before either is awaited, so a sign-out right after cannot slip
    // between them and leave an item behind.
    auto wroteToken = keychain->write(token, tokenAccount);
    const auto encoded = user.encode().serialize();
    std::optional<QCoro::Task<std::expected<void, KeychainError>>> wroteUser;
    if (encoded)
        wroteUser.emplace(keychain->write(QString::fromUtf8(*encoded), userAccount));

    m_restore.cancel();
    m_tokenBox->setValue(token);
    // state() shows signingIn by now, so the replaced session is the last one that was signed in.
    const auto previous = std::exchange(m_lastSignedInUser, user);
    const QString userId = user.id.wire();
    setState(State::signedIn(std::move(user)));
    if (previous && previous->id != userId && sessionEnded)
        sessionEnded(*previous);

    auto result = co_await std::move(wroteToken);
    if (result && wroteUser)
        result = co_await std::move(*wroteUser);
    else if (wroteUser)
        co_await std::move(*wroteUser);
    if (!self)
        co_return;
    if (!result) {
        // Signed in for this launch only: say so rather than losing the session silently later.
        Log::auth().error(u"Sign-in not saved to the keyring: "_s + Log::describe(result.error()));
        setLastError(result.error().userMessage());
    }
}

QCoro::Task<> CloudSession::clear()
{
    const auto previous = user();
    const auto keychain = m_keychain;
    // Both deletes start now and complete in order; everything up to the first co_await runs
    // before clear() returns, so callers that do not wait still see the new state at once.
    auto token = keychain->remove(tokenAccount);
    auto storedUser = keychain->remove(userAccount);
    m_restore.cancel();
    m_tokenBox->setValue(std::nullopt);
    m_lastSignedInUser.reset();
    // What was said of a session that ends here (the keyring didn't keep it) ends with it; a
    // sign-out or a rejection says its own after this.
    if (previous)
        setLastError(std::nullopt);
    setState(State::signedOut());
    if (previous && sessionEnded)
        sessionEnded(*previous);
    co_await std::move(token);
    co_await std::move(storedUser);
}

QCoro::Task<> CloudSession::signOut()
{
    QPointer self(this);
    const auto token = m_tokenBox->value();
    if (token && willSignOut) {
        co_await willSignOut(*token);
        if (!self)
            co_return;
    }
    const auto revoked = co_await client().revokeToken();
    if (!self)
        co_return;
    if (!revoked)
        Log::auth().error(u"Token revoke on sign-out failed: "_s + Log::describe(revoked.error()));
    Log::auth().notice(u"Signed out"_s);
    // Waits for the store, so nothing is left behind when the application quits right after.
    auto cleared = clear();
    // Signed out here either way; the user is told where the session that may live on ends.
    if (!revoked && token)
        setLastError(revokeFailedText());
    co_await std::move(cleared);
}

ShownText CloudSession::revokeFailedText()
{
    return ShownText::ours(
        QStringLiteral("Signed out on this computer, but Pelorin Cloud didn't confirm that this "
                       "computer's session ended, so it may still be live. To end it, sign in and "
                       "revoke this computer under Settings › Accounts › Signed-in devices."));
}

ShownText CloudSession::sessionEndedText()
{
    return ShownText::ours(QStringLiteral("Your session ended. Sign in again."));
}

void CloudSession::handle(const CloudError &error)
{
    // Only the session the request went out under ends: a late 401 to the previous user's token
    // never signs out the user signed in now.
    const bool thisSession = error.session() == m_tokenBox->serial();
    if (error.kind() == CloudError::Kind::Unauthorized && thisSession) {
        // Said once, by the first rejection of a signed-in session; the sign-in gate shows it.
        const bool wasSignedIn = m_state.kind() == State::Kind::SignedIn;
        if (wasSignedIn)
            Log::auth().notice(u"Session rejected (401); signing out"_s);
        detach(clear()); // the deletes finish on their own
        if (wasSignedIn)
            setLastError(sessionEndedText());
    }
    if (ClientErrorReporter::shouldReport(error))
        sendReport(ClientErrorReporter::reportFor(error, std::nullopt));
}

void CloudSession::sendReport(ClientErrorReport report)
{
    detach(m_reporter->send(std::move(report)));
}

} // namespace Pelorin

#include "moc_CloudSession.cpp"
