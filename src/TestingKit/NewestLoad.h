#pragma once
// The runner of a testing page's loads, so every page reloads the same way, and its queue of edits.
#include "Shared/Cancellation.h"
#include "Shared/TaskRunner.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace Pelorin {

// Coroutines parked until a wake(). Each is resumed once, on a later turn, however often wake()
// runs meanwhile: a waiter woken twice by one signal would be resumed again after its frame was freed.
class ParkedWaiters : public QObject
{
    Q_OBJECT
public:
    struct Park
    {
        ParkedWaiters *waiters;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { waiters->m_parked.push_back(waiter); }
        void await_resume() const noexcept { }
    };
    Park park() { return Park { this }; }
    void wake();

private:
    std::vector<std::coroutine_handle<>> m_parked;
};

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

// What the waiters of a KeyedTurns share with it; it outlives its owner while someone waits.
class KeyedTurnsState : public ParkedWaiters
{
    Q_OBJECT
public:
    QSet<QString> busy;
    bool alive = true;
};

// Work under one key (a suite's edits) runs one piece after another: take() waits until the piece
// before it has given the key back. Destroying the owner releases whoever waits, on a later turn,
// and their take() returns false. Main thread.
class KeyedTurns
{
public:
    KeyedTurns();
    ~KeyedTurns();
    KeyedTurns(const KeyedTurns &) = delete;
    KeyedTurns &operator=(const KeyedTurns &) = delete;

    // True once the key is this caller's; false when the owner went away meanwhile.
    QCoro::Task<bool> take(QString key);
    void giveBack(const QString &key);

private:
    static QCoro::Task<bool> take(std::shared_ptr<KeyedTurnsState> state, QString key);

    std::shared_ptr<KeyedTurnsState> m_state;
};

} // namespace Pelorin
