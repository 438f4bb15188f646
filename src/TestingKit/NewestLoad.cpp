#include "TestingKit/NewestLoad.h"

#include <QCoroSignal>
#include <QTimer>

namespace Pelorin {

NewestLoad::NewestLoad()
    : m_settle(std::make_shared<Settle>())
{ }

NewestLoad::~NewestLoad()
{
    m_settle->alive = false;
    m_settle->running = false;
    // Waiters resume on a later turn, once their owner is gone and their guards say so.
    QTimer::singleShot(0, m_settle.get(), [settle = m_settle] { Q_EMIT settle->ended(); });
}

void NewestLoad::cancel()
{
    ++m_settle->generation; // the cancelled load, ending later, changes nothing
    m_settle->running = false;
    m_runner.cancel();
    Q_EMIT m_settle->ended();
}

QCoro::Task<> NewestLoad::tracked(QCoro::Task<> load, std::shared_ptr<Settle> settle, quint64 generation)
{
    co_await std::move(load);
    if (settle->alive && settle->generation == generation) {
        settle->running = false;
        Q_EMIT settle->ended();
    }
}

QCoro::Task<> NewestLoad::waitForNewest(std::shared_ptr<Settle> settle)
{
    while (settle->alive && settle->running)
        co_await qCoro(settle.get(), &Settle::ended);
}

KeyedTurns::KeyedTurns()
    : m_state(std::make_shared<KeyedTurnsState>())
{ }

KeyedTurns::~KeyedTurns()
{
    m_state->alive = false;
    // Waiters resume on a later turn, once their owner is gone.
    QTimer::singleShot(0, m_state.get(), [state = m_state] { Q_EMIT state->released(); });
}

QCoro::Task<bool> KeyedTurns::take(QString key)
{
    return take(m_state, std::move(key));
}

QCoro::Task<bool> KeyedTurns::take(std::shared_ptr<KeyedTurnsState> state, QString key)
{
    while (state->alive && state->busy.contains(key))
        co_await qCoro(state.get(), &KeyedTurnsState::released);
    if (!state->alive)
        co_return false;
    state->busy.insert(key);
    co_return true;
}

void KeyedTurns::giveBack(const QString &key)
{
    if (m_state->busy.remove(key))
        Q_EMIT m_state->released();
}

} // namespace Pelorin

#include "moc_NewestLoad.cpp"
