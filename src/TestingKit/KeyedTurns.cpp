/*
 * Hands out turns by keeping the held keys in a shared state, which each waiting coroutine co-owns
 * so that it can still read alive after the owner is destroyed.
 */
#include "TestingKit/KeyedTurns.h"

#include <utility>

namespace Pelorin {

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
    // Checked again after every wake, because another caller may have taken the key first.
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

#include "moc_KeyedTurns.cpp"
