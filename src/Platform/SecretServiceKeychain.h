#pragma once
// The Keychain on the desktop's secret store (the freedesktop Secret Service, or KWallet on
// Plasma), through qtkeychain. Items are (service, account) pairs of the given service.
//
// Never falls back to plain-text storage: when no secret store is reachable, reads give nothing
// and writes fail with KeychainError::Kind::Unavailable; nothing is written anywhere else. Nothing
// opened on a store that went away is used again: a store that stops and starts again is reached
// by the next operation, which is tried once more on a new connection when the first reaches none.
// Main thread only. Operations complete in the order they were started (qtkeychain runs its jobs
// one at a time).
#include "Shared/Keychain.h"

#include <memory>

namespace Pelorin {

class SecretServiceKeychain final : public Keychain
{
public:
    explicit SecretServiceKeychain(QString service);

    // Whether the session bus has a secret store (a Secret Service provider or KWallet) running or
    // startable. Without one, reads give nothing and writes fail: sign-ins last for this launch.
    static bool storeReachable();

    // While held, operations of every SecretServiceKeychain wait; release() lets them start in the
    // order they were asked. The application holds the store until its first window has painted:
    // qtkeychain loads the secret store's libraries on its first job. Not held unless asked.
    static void hold();
    static void release();

    QCoro::Task<std::expected<std::optional<QString>, KeychainError>> lookup(QString account) override;
    QCoro::Task<std::expected<void, KeychainError>> write(QString value, QString account) override;
    QCoro::Task<std::expected<void, KeychainError>> remove(QString account) override;

    struct Turns;

private:
    // A write is two jobs (delete, add); operations take turns so that another operation of this
    // Keychain never runs between them.
    std::shared_ptr<Turns> m_turns;
};

} // namespace Pelorin
