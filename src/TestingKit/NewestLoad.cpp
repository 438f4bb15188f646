#include "TestingKit/NewestLoad.h"

#include <utility>

namespace Pelorin {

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

} // namespace Pelorin

#include "moc_NewestLoad.cpp"
