#pragma once
// Where a supervised runner answers, as its supervisor last confirmed it (a health answer from a
// listener of our own user). Shared by the supervisor and every endpoint it hands out, so that a
// request through any of them goes only where the runner answered: while a confirmation may still
// come (the runner starts, restarts, or was just launched and is only expected on the default port)
// the request waits, then goes to the port confirmed by then, whatever port the endpoint showed.
//
// A supervisor that was never started confirms nothing and sends where its endpoint says (tools,
// tests that point it at a fake). Main thread.
#include "Shared/Cancellation.h"
#include "Shared/Clock.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <expected>
#include <memory>

namespace Pelorin {

class RunnerAddress final : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Unsupervised, // the port as given, no confirmation asked
        Awaited, // a confirmation may come
        Confirmed, // the runner answered on the port
        Down, // stopped or failed: nothing will confirm it soon
    };
    enum class Refusal { Cancelled, TimedOut, Down };

    explicit RunnerAddress(Clock &clock, int port);

    State state() const { return m_state; }
    int port() const { return m_port; }
    void set(State state, int port);
    // The owner goes: every wait ends, and the address stays down.
    void close();

    // The port a request may go to now, waiting at most `limit` of the clock for a confirmation.
    static QCoro::Task<std::expected<int, Refusal>> usablePort(std::shared_ptr<const RunnerAddress> address,
        std::chrono::milliseconds limit, CancellationToken cancel);

Q_SIGNALS:
    void changed();

private:
    Clock *m_clock;
    State m_state = State::Unsupervised;
    int m_port;
    bool m_closed = false;
};

} // namespace Pelorin
