#pragma once
// Turns for the environments tab's actions: each waits until the one before it has ended, in call
// order, so a whole-list write never runs beside a delete and sends back what it removed.
//
//   auto turn = m_turns.take();
//   if (!co_await turn) co_return;        // the owner went away while this action waited
//   const AIEnvironmentTurns::Held held = m_turns.hold();
//
// The state is shared with the waiting actions, so destroying the owner resumes them (on a later
// turn of the event loop) with false and touches nothing of the owner. Main thread only.
#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <deque>
#include <memory>

namespace Pelorin {

class AIEnvironmentTurns
{
    struct State
    {
        bool busy = false;
        bool closed = false;
        std::deque<std::coroutine_handle<>> waiting;
    };

public:
    AIEnvironmentTurns() = default;
    AIEnvironmentTurns(const AIEnvironmentTurns &) = delete;
    AIEnvironmentTurns &operator=(const AIEnvironmentTurns &) = delete;
    ~AIEnvironmentTurns()
    {
        m_state->closed = true;
        while (!m_state->waiting.empty()) {
            resumeLater(m_state->waiting.front());
            m_state->waiting.pop_front();
        }
    }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const
        {
            if (state->closed)
                return true;
            if (state->busy)
                return false;
            state->busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) const { state->waiting.push_back(handle); }
        // True: this action holds the turn now (and must hold() it); false: the owner is gone.
        bool await_resume() const { return !state->closed; }
    };

    // Releases the turn when it goes out of scope, handing it to the next waiting action.
    class Held
    {
    public:
        explicit Held(std::shared_ptr<State> state)
            : m_state(std::move(state))
        { }
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        ~Held()
        {
            if (m_state->waiting.empty() || m_state->closed) {
                m_state->busy = false;
                return;
            }
            resumeLater(m_state->waiting.front()); // the turn passes on; busy stays set
            m_state->waiting.pop_front();
        }

    private:
        std::shared_ptr<State> m_state;
    };

    Awaiter take() const { return Awaiter { m_state }; }
    Held hold() const { return Held(m_state); }
    bool isBusy() const { return m_state->busy; }

private:
    static void resumeLater(std::coroutine_handle<> handle)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace Pelorin
