#pragma once
// A Keychain over an in-memory store whose every operation completes on a later turn of the event
// loop, the way the Secret Service answers over D-Bus. An operation takes effect when it completes,
// and operations complete in the order they were started, so a test sees what code that forgets
// to wait, or waits in the wrong place, would leave behind. hold() keeps every operation waiting
// until release(), so a test can act while the keychain is busy.
//
//   auto keychain = std::make_shared<Test::SuspendingKeychain>(CloudSession::keychainService);
//   keychain->hold();
//   auto restoring = session.restore();        // the read waits
//   session.handle(CloudError::unauthorized());
//   keychain->release();
//   QTRY_COMPARE(keychain->pending(), 0);      // every started operation has completed
#include "Shared/InMemoryKeychain.h"

#include <coroutine>
#include <deque>
#include <memory>

namespace Pelorin::Test {

class SuspendingKeychain final : public Keychain
{
public:
    explicit SuspendingKeychain(QString service,
        std::shared_ptr<InMemoryKeychain::Store> store = std::make_shared<InMemoryKeychain::Store>());

    const std::shared_ptr<InMemoryKeychain::Store> &store() const noexcept { return m_store; }
    // Operations started and not yet completed.
    int pending() const noexcept { return m_state->pending; }

    // Operations started from now on wait until release().
    void hold() { m_state->held = true; }
    // Lets the held operations complete, in the order they were started, on later turns.
    void release();

    QCoro::Task<std::expected<std::optional<QString>, KeychainError>> lookup(QString account) override;
    QCoro::Task<std::expected<void, KeychainError>> write(QString value, QString account) override;
    QCoro::Task<std::expected<void, KeychainError>> remove(QString account) override;

    // Shared with the running operations: the keychain may be gone before they complete.
    struct State
    {
        int pending = 0;
        bool held = false;
        std::deque<std::coroutine_handle<>> waiting;
    };

private:
    std::shared_ptr<InMemoryKeychain::Store> m_store;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace Pelorin::Test
