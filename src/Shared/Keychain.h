#pragma once
// The one gateway between the client and the desktop's secret store.
//
// A Keychain is bound to one service ("ai.pelorin.cloud", "ai.pelorin.runner", ...) and keeps
// text values under account names. Every operation is a coroutine on the main thread: the secret
// store answers over D-Bus, and waiting for it must not block the event loop. Failures are logged
// on the auth logger by account name, never by value.
//
// - lookup(): the value; nothing when the item is missing or not UTF-8; the error when the read
//   failed (no secret store, locked, refused), so a caller can tell "none saved" from "unreadable".
// - read(): lookup() with a failed read as nothing.
// - write(): replaces the item (delete, then add). On failure the old value is gone too, so a
//   later read gives nothing; the error says why, for the caller to show.
// - remove(): deletes the item; a missing item is success.
//
// Operations of one Keychain complete in the order they were started. No value is ever kept
// anywhere but in the secret store: there is no plain-text fallback.
#include "Shared/ShownText.h"
#include <QCoroTask>
#include <QString>

#include <expected>
#include <optional>

namespace Pelorin {

class KeychainError
{
public:
    enum class Kind {
        Unavailable, // no secret store is reachable (no session bus, no Secret Service provider)
        Denied, // the store is locked or the user refused access
        Failed, // the store answered with another error
    };

    KeychainError(Kind kind, int code = 0)
        : m_kind(kind)
        , m_code(code)
    { }

    Kind kind() const noexcept { return m_kind; }
    // The secret store's own error number, for logs.
    int code() const noexcept { return m_code; }
    static QString domain() { return QStringLiteral("Pelorin::KeychainError"); }

    // One sentence for the user.
    ShownText userMessage() const;

    friend bool operator==(const KeychainError &, const KeychainError &) = default;

private:
    Kind m_kind;
    int m_code;
};

// What a sign-in form says when no secret store is reachable: the sign-in lasts this launch only.
ShownText keyringMissingNote();

class Keychain
{
public:
    explicit Keychain(QString service)
        : m_service(std::move(service))
    { }
    virtual ~Keychain() = default;
    Keychain(const Keychain &) = delete;
    Keychain &operator=(const Keychain &) = delete;

    const QString &service() const noexcept { return m_service; }

    virtual QCoro::Task<std::expected<std::optional<QString>, KeychainError>> lookup(QString account) = 0;
    QCoro::Task<std::optional<QString>> read(QString account);
    virtual QCoro::Task<std::expected<void, KeychainError>> write(QString value, QString account) = 0;
    virtual QCoro::Task<std::expected<void, KeychainError>> remove(QString account) = 0;

private:
    QString m_service;
};

} // namespace Pelorin
