#include "SuspendingKeychain.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace Pelorin::Test {

namespace {

// Queued calls run in the order they were posted, so operations complete in the order started.
void resumeLater(std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

struct LaterTurn
{
    std::shared_ptr<SuspendingKeychain::State> state;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        ++state->pending;
        if (state->held)
            state->waiting.push_back(handle);
        else
            resumeLater(handle);
    }
    void await_resume() const noexcept { --state->pending; }
};

} // namespace

SuspendingKeychain::SuspendingKeychain(QString service, std::shared_ptr<InMemoryKeychain::Store> store)
    : Keychain(std::move(service))
    , m_store(std::move(store))
{ }

void SuspendingKeychain::release()
{
    m_state->held = false;
    for (const auto handle : std::exchange(m_state->waiting, {}))
        resumeLater(handle);
}

// Each operation keeps what it needs in its own frame: the keychain may be gone before it completes.
QCoro::Task<std::expected<std::optional<QString>, KeychainError>> SuspendingKeychain::lookup(QString account)
{
    InMemoryKeychain memory(service(), m_store);
    LaterTurn turn { m_state }; // named: see Gcc12Coroutines.h
    co_await turn;
    co_return co_await memory.lookup(std::move(account));
}

QCoro::Task<std::expected<void, KeychainError>> SuspendingKeychain::write(QString value, QString account)
{
    InMemoryKeychain memory(service(), m_store);
    LaterTurn turn { m_state };
    co_await turn;
    co_return co_await memory.write(std::move(value), std::move(account));
}

QCoro::Task<std::expected<void, KeychainError>> SuspendingKeychain::remove(QString account)
{
    InMemoryKeychain memory(service(), m_store);
    LaterTurn turn { m_state };
    co_await turn;
    co_return co_await memory.remove(std::move(account));
}

} // namespace Pelorin::Test
