/*
 * Implements the keychain operations on a shared map keyed by service and account. Each operation
 * first checks the store's `available` flag, then reads or changes the map, where values lie as
 * UTF-8 bytes.
 */
#include "Shared/InMemoryKeychain.h"

#include <QStringDecoder>

namespace Pelorin {

// `store` must not be null: the operations dereference it unchecked.
InMemoryKeychain::InMemoryKeychain(QString service, std::shared_ptr<Store> store)
    : Keychain(std::move(service))
    , m_store(std::move(store))
{ }

QCoro::Task<std::expected<std::optional<QString>, KeychainError>> InMemoryKeychain::lookup(QString account)
{
    if (!m_store->available)
        co_return std::unexpected(KeychainError(KeychainError::Kind::Unavailable));
    const auto it = m_store->items.constFind({ service(), account });
    if (it == m_store->items.cend())
        co_return std::optional<QString>();
    // Stateless makes a sequence cut off at the end of the bytes an error instead of leaving it
    // pending for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on the conversion to QString, so hasError() means something only after this
    // line. Bytes that are not valid UTF-8 read as no item, not as an error.
    QString text = decoder.decode(*it);
    if (decoder.hasError())
        co_return std::optional<QString>();
    co_return std::optional(text);
}

QCoro::Task<std::expected<void, KeychainError>> InMemoryKeychain::write(QString value, QString account)
{
    if (!m_store->available)
        co_return std::unexpected(KeychainError(KeychainError::Kind::Unavailable));
    // Replaces an existing value for the same service and account.
    m_store->items.insert({ service(), account }, value.toUtf8());
    co_return {};
}

QCoro::Task<std::expected<void, KeychainError>> InMemoryKeychain::remove(QString account)
{
    if (!m_store->available)
        co_return std::unexpected(KeychainError(KeychainError::Kind::Unavailable));
    // Removing an absent item succeeds too.
    m_store->items.remove({ service(), account });
    co_return {};
}

} // namespace Pelorin
