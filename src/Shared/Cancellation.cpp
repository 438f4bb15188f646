/*
 * Sources and their tokens share one state that holds the cancelled flag and the pending handlers,
 * keyed by id. onCancel adds a handler to it, and the returned registration removes that handler
 * when it is reset or destroyed. Cancelling sets the flag, then runs the handlers synchronously
 * inside cancel(), in the order they were added.
 */
#include "Cancellation.h"

#include <map>

namespace Pelorin {

struct CancellationToken::State
{
    bool cancelled = false;
    quint64 nextId = 1;
    std::map<quint64, std::function<void()>> handlers;

    void cancel()
    {
        if (cancelled)
            return;
        // Set before any handler runs: a nested cancel() returns at once, and a handler added
        // meanwhile runs immediately instead of joining the map.
        cancelled = true;
        // Handlers may drop registrations (and so erase from the map) while running.
        while (!handlers.empty()) {
            // Taken out of the map first, so the callable stays alive even if it drops its own
            // registration; that erase then finds no such id.
            auto node = handlers.extract(handlers.begin());
            node.mapped()();
        }
    }
};

struct CancellationToken::Registration::State
{
    // Weak, so a registration kept after its source and tokens are gone does not hold the state,
    // and its reset skips the erase.
    std::weak_ptr<CancellationToken::State> token;
};

CancellationToken::Registration::~Registration()
{
    reset();
}

CancellationToken::Registration &CancellationToken::Registration::operator=(Registration &&other) noexcept
{
    if (this != &other) {
        reset();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void CancellationToken::Registration::reset() noexcept
{
    if (!m_state)
        return;
    if (auto token = m_state->token.lock())
        token->handlers.erase(m_id);
    m_state.reset();
}

bool CancellationToken::isCancelled() const noexcept
{
    return m_state && m_state->cancelled;
}

CancellationToken::Registration CancellationToken::onCancel(std::function<void()> handler) const
{
    Registration registration;
    if (!m_state)
        return registration;
    if (m_state->cancelled) {
        handler();
        return registration;
    }
    registration.m_id = m_state->nextId++;
    registration.m_state = std::make_shared<Registration::State>(Registration::State { m_state });
    m_state->handlers.emplace(registration.m_id, std::move(handler));
    return registration;
}

CancellationSource::CancellationSource()
    : m_state(std::make_shared<CancellationToken::State>())
{ }

// The moved-from source gets a fresh, uncancelled state, so it stays usable, while tokens already
// handed out follow the new source.
CancellationSource::CancellationSource(CancellationSource &&other) noexcept
    : m_state(std::exchange(other.m_state, std::make_shared<CancellationToken::State>()))
{ }

CancellationSource &CancellationSource::operator=(CancellationSource &&other) noexcept
{
    if (this != &other) {
        cancel();
        m_state = std::exchange(other.m_state, std::make_shared<CancellationToken::State>());
    }
    return *this;
}

CancellationSource::~CancellationSource()
{
    cancel();
}

CancellationToken CancellationSource::token() const
{
    return CancellationToken(m_state);
}

void CancellationSource::cancel()
{
    if (m_state)
        m_state->cancel();
}

bool CancellationSource::isCancelled() const noexcept
{
    return m_state && m_state->cancelled;
}

} // namespace Pelorin
