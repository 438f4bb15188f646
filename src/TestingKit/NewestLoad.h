#pragma once
// The runner of a testing page's loads, so every page reloads the same way.
#include "Shared/Cancellation.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/ParkedWaiters.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

namespace Pelorin {

// What the waiters of a NewestLoad share with it; it outlives its owner while someone waits.
class NewestLoadSettle : public ParkedWaiters
{
    Q_OBJECT
public:
    quint64 generation = 0;
    bool running = false;
    bool alive = true;
};

// A page's loads. Starting one cancels the one running, so the newest started wins, and awaiting
// run() returns only once the newest load has ended: whoever reloads then sees the newest data.
// Destroying the owner cancels its load and releases whoever waits, on a later turn (a waiter
// parked on a signal of the owner itself would never resume, and its frame would leak). Main thread.
class NewestLoad
{
public:
    NewestLoad();
    ~NewestLoad();
    NewestLoad(const NewestLoad &) = delete;
    NewestLoad &operator=(const NewestLoad &) = delete;

    // `make` is called at once with the load's token and returns the load's task.
    template<typename F> QCoro::Task<> run(F &&make)
    {
        const std::shared_ptr<Settle> settle = m_settle;
        const quint64 generation = ++settle->generation;
        settle->running = true;
        co_await m_runner.start([&](CancellationToken cancel) {
            return tracked(std::invoke(std::forward<F>(make), cancel), settle, generation);
        });
        co_await waitForNewest(settle);
    }
    bool isRunning() const { return m_settle->running; }
    // Cancels the running load; whoever awaits run() resumes at once.
    void cancel();

private:
    using Settle = NewestLoadSettle;
    static QCoro::Task<> tracked(QCoro::Task<> load, std::shared_ptr<Settle> settle, quint64 generation);
    static QCoro::Task<> waitForNewest(std::shared_ptr<Settle> settle);

    std::shared_ptr<Settle> m_settle;
    TaskRunner m_runner;
};

} // namespace Pelorin
