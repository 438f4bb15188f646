#pragma once
// What the Load Testing models share: their runner call and the runner of their loads.
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"
#include "Shared/TaskRunner.h"
#include "Shared/UrlPath.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <expected>
#include <memory>

namespace Pelorin {

class AppModel;

namespace LoadTesting {

inline constexpr std::chrono::seconds requestTimeout { 30 };
// The runner's AI writing a configuration or a pytest file.
inline constexpr std::chrono::seconds writeTimeout { 300 };

// "/load-testing/<segment>/…", each segment (an id among them) encoded as exactly one.
UrlPath path(const QStringList &segments);

// One authenticated request to the runner in use, read from `app` when it goes out. A failure has
// been handed to the account (a 401 signs it out) and to the error reports when it is returned.
QCoro::Task<std::expected<JSONValue, RunnerError>> send(AppModel &app, QByteArray method, UrlPath path,
    std::optional<JSONValue> body = std::nullopt, QList<HttpQueryItem> query = {},
    std::chrono::milliseconds timeout = requestTimeout, CancellationToken cancel = {});

// A failure the user should see: not one the caller's own cancellation caused.
bool isCancellation(const RunnerError &error);

// What the waiters of a NewestLoad share with it; it outlives its owner while someone waits.
class LoadSettle : public QObject
{
    Q_OBJECT
public:
    quint64 generation = 0;
    bool running = false;
    bool alive = true;
Q_SIGNALS:
    void ended();
};

// A page's loads. Starting one cancels the one running, so the newest started wins, and awaiting
// run() returns only once the newest load has ended: whoever reloads then sees the newest data.
// Destroying the owner cancels its load and releases whoever waits, on a later turn. Main thread.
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

private:
    using Settle = LoadSettle;
    static QCoro::Task<> tracked(QCoro::Task<> load, std::shared_ptr<Settle> settle, quint64 generation);
    static QCoro::Task<> waitForNewest(std::shared_ptr<Settle> settle);

    std::shared_ptr<Settle> m_settle;
    TaskRunner m_runner;
};

} // namespace LoadTesting

} // namespace Pelorin
