#pragma once
// A Keychain held in memory, for tests and for code that must run without a secret store.
// Several InMemoryKeychain objects that share one Store see each other's items per service, the
// way two processes see the same desktop keyring. Completes every operation without suspending.
#include "Shared/Keychain.h"

#include <QByteArray>
#include <QMap>
#include <memory>
#include <utility>

namespace Pelorin {

class InMemoryKeychain final : public Keychain
{
public:
    struct Store
    {
        QMap<std::pair<QString, QString>, QByteArray> items; // (service, account) -> value bytes
        // While false every operation fails as an unreachable store does: reads give nothing,
        // writes and deletes fail with KeychainError::Kind::Unavailable.
        bool available = true;
    };

    explicit InMemoryKeychain(QString service, std::shared_ptr<Store> store = std::make_shared<Store>());

    const std::shared_ptr<Store> &store() const noexcept { return m_store; }

    QCoro::Task<std::expected<std::optional<QString>, KeychainError>> lookup(QString account) override;
    QCoro::Task<std::expected<void, KeychainError>> write(QString value, QString account) override;
    QCoro::Task<std::expected<void, KeychainError>> remove(QString account) override;

private:
    std::shared_ptr<Store> m_store;
};

} // namespace Pelorin
