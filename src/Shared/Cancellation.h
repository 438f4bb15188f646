#pragma once
// Cooperative cancellation for coroutine tasks.
//
// A CancellationSource is owned by whoever may cancel (a model, a page, the event stream's loop);
// the tasks it starts take its CancellationToken by value as their last parameter. Cancelling
// aborts what the task awaits: network replies (awaitReply), WebSocket waits and sleeps
// (Clock::sleep) return at once. A default-constructed token is never cancelled.
//
//   CancellationSource m_reload;                 // member of the owner; destroyed -> cancelled
//   m_reload.cancel(); m_reload = {};            // newest load wins
//   HttpRequest request { .path = "/runs", .cancel = m_reload.token() };
//   auto reply = co_await client.send(std::move(request));
//
// The guard for a coroutine owned by a QObject: hold a QPointer to the owner and check it after
// every co_await before touching the owner; keep the CancellationSource a member of the owner, so
// destroying the owner ends every wait at once and the resumed coroutine finds the guard empty.
// EventStream::run() is the worked example.
//
// All of this is main-thread only.
#include <QtGlobal>
#include <functional>
#include <memory>

namespace Pelorin {

class CancellationToken
{
public:
    CancellationToken() = default;
    bool isCancelled() const noexcept;

    // Calls `handler` once when the token is cancelled (at once if it already is). The handler is
    // dropped when the returned registration is destroyed.
    class Registration
    {
    public:
        Registration() = default;
        Registration(Registration &&) noexcept = default;
        Registration &operator=(Registration &&other) noexcept; // drops the handler it held
        ~Registration();

    private:
        friend class CancellationToken;
        void reset() noexcept;
        struct State;
        std::shared_ptr<State> m_state;
        quint64 m_id = 0;
    };
    [[nodiscard]] Registration onCancel(std::function<void()> handler) const;

    struct State;

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<State> state)
        : m_state(std::move(state))
    { }
    std::shared_ptr<State> m_state;
};

class CancellationSource
{
public:
    CancellationSource();
    CancellationSource(CancellationSource &&other) noexcept;
    CancellationSource &operator=(CancellationSource &&other) noexcept; // cancels the old tasks
    CancellationSource(const CancellationSource &) = delete;
    CancellationSource &operator=(const CancellationSource &) = delete;
    ~CancellationSource(); // cancels: nothing an owner started outlives it

    CancellationToken token() const;
    void cancel();
    bool isCancelled() const noexcept;

private:
    std::shared_ptr<CancellationToken::State> m_state;
};

} // namespace Pelorin
