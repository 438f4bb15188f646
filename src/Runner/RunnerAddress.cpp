/*
 * Holds the state and port a supervisor reports and lets requests wait until the port may be used.
 * set() stores a change and emits changed(), which wakes the coroutines waiting in usablePort();
 * they then read the state anew, as the signal carries none. close() is the last change.
 */
#include "RunnerAddress.h"

#include <optional>

namespace Pelorin {

RunnerAddress::RunnerAddress(Clock &clock, int port)
    : m_clock(&clock)
    , m_port(port)
{ }

void RunnerAddress::set(State state, int port)
{
    if (m_closed || (state == m_state && port == m_port))
        return;
    m_state = state;
    m_port = port;
    Q_EMIT changed();
}

void RunnerAddress::close()
{
    set(State::Down, m_port);
    // Set after the call above, since set() ignores everything once this is true.
    m_closed = true;
}

QCoro::Task<std::expected<int, RunnerAddress::Refusal>> RunnerAddress::usablePort(
    std::shared_ptr<const RunnerAddress> address, std::chrono::milliseconds limit, CancellationToken cancel)
{
    std::optional<qint64> deadline; // read once it is needed: a closed address's clock may be gone
    for (;;) {
        if (cancel.isCancelled())
            co_return std::unexpected(Refusal::Cancelled);
        switch (address->m_state) {
        case State::Unsupervised:
        case State::Confirmed:
            co_return address->m_port;
        case State::Down:
            co_return std::unexpected(Refusal::Down);
        case State::Awaited:
            break;
        }
        const qint64 now = address->m_clock->monotonicMs();
        // Fixed in the first round, so later wakes don't extend the wait: of 5000 ms, a wake after
        // 2000 leaves 3000.
        if (!deadline)
            deadline = now + limit.count();
        const qint64 left = *deadline - now;
        if (left <= 0)
            co_return std::unexpected(Refusal::TimedOut);
        CancellationSource wake;
        const auto changed = connect(address.get(), &RunnerAddress::changed, [&wake] { wake.cancel(); });
        const auto cancelled = cancel.onCancel([&wake] { wake.cancel(); });
        const CancellationToken woken = wake.token();
        auto slept
            = address->m_clock->sleep(std::chrono::milliseconds(left), woken); // named: see Gcc12Coroutines.h
        co_await slept;
        disconnect(changed);
    }
}

} // namespace Pelorin

#include "moc_RunnerAddress.cpp"
