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

} // namespace Pelorin

#include "moc_NewestLoad.cpp"
