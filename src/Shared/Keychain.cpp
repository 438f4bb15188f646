/*
 * Holds the keyring texts shown to the user and the simplified read built on lookup().
 */
#include "Shared/Keychain.h"

namespace Pelorin {

ShownText keyringMissingNote()
{
    return ShownText::ours(
        QStringLiteral("This desktop has no keyring (Secret Service), so Pelorin can't keep "
                       "your sign-in: you'll be asked to sign in each time it starts."));
}

ShownText KeychainError::userMessage() const
{
    switch (m_kind) {
    case Kind::Unavailable:
        return ShownText::ours(
            QStringLiteral("No system keyring is available, so the sign-in can't be saved. Start a keyring "
                           "service such as GNOME Keyring or KWallet and sign in again."));
    case Kind::Denied:
        return ShownText::ours(
            QStringLiteral("The system keyring is locked or refused access, so the sign-in can't be saved. "
                           "Unlock the keyring and sign in again."));
    // Shares the text after the switch, which names no cause because the store gave none that the
    // user could act on by kind.
    case Kind::Failed:
        break;
    }
    return ShownText::ours(QStringLiteral("The system keyring couldn't save the sign-in. Sign in again."));
}

QCoro::Task<std::optional<QString>> Keychain::read(QString account)
{
    // Two layers are flattened into one: an error becomes nothing, and a successful lookup passes
    // on its own optional, which may be empty as well.
    auto value = co_await lookup(std::move(account));
    co_return value ? *value : std::nullopt;
}

} // namespace Pelorin
