#include "TestingKit/NewestLoad.h"

#include <utility>

namespace Pelorin {

void ParkedWaiters::wake()
{
    for (const std::coroutine_handle<> waiter : std::exchange(m_parked, {}))
        QMetaObject::invokeMethod(
            this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

NewestLoad::NewestLoad()
    : m_settle(std::make_shared<Settle>())
{ }

NewestLoad::~NewestLoad()
{
    m_settle->alive = false;
    m_settle->running = false;
    // Waiters resume on a later turn, once their owner is gone and their guards say so.
    m_settle->wake();
}

void NewestLoad::cancel()
{
    ++m_settle->generation; // the cancelled load, ending later, changes nothing
    m_settle->running = false;
    m_runner.cancel();
    m_settle->wake();
}

QCoro::Task<> NewestLoad::tracked(QCoro::Task<> load, std::shared_ptr<Settle> settle, quint64 generation)
{
    co_await std::move(load);
    if (settle->alive && settle->generation == generation) {
        settle->running = false;
        settle->wake();
    }
}

QCoro::Task<> NewestLoad::waitForNewest(std::shared_ptr<Settle> settle)
{
    while (settle->alive && settle->running)
        co_await settle->park();
}

KeyedTurns::KeyedTurns()
    : m_state(std::make_shared<KeyedTurnsState>())
{ }

KeyedTurns::~KeyedTurns()
{
    m_state->alive = false;
    // Waiters resume on a later turn, once their owner is gone.
    m_state->wake();
}

QCoro::Task<bool> KeyedTurns::take(QString key)
{
    return take(m_state, std::move(key));
}

QCoro::Task<bool> KeyedTurns::take(std::shared_ptr<KeyedTurnsState> state, QString key)
{
    while (state->alive && state->busy.contains(key))
        co_await state->park();
    if (!state->alive)
        co_return false;
    state->busy.insert(key);
    co_return true;
}

void KeyedTurns::giveBack(const QString &key)
{
    if (m_state->busy.remove(key))
        m_state->wake();
}

} // namespace Pelorin

#include "moc_NewestLoad.cpp"
