#pragma once
// A waiting room for coroutines: NewestLoad and KeyedTurns park their waiters in one.
#include <QObject>
#include <coroutine>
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

} // namespace Pelorin
