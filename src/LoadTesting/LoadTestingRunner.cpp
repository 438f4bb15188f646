#include "LoadTesting/LoadTestingRunner.h"

#include "AppModel/AppModel.h"
#include "Workflows/WFRunner.h"

#include <QCoroSignal>
#include <QTimer>

namespace Pelorin::LoadTesting {

UrlPath path(const QStringList &segments)
{
    return UrlPath::segments(QStringList { QStringLiteral("load-testing") } + segments);
}

QCoro::Task<std::expected<JSONValue, RunnerError>> send(AppModel &app, QByteArray method, UrlPath path,
    std::optional<JSONValue> body, QList<HttpQueryItem> query, std::chrono::milliseconds timeout,
    CancellationToken cancel)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    request.body = std::move(body);
    request.timeout = timeout;
    request.cancel = std::move(cancel);
    co_return co_await WFRunner::send({ app.supervisor(), app.auth() }, std::move(request));
}

bool isCancellation(const RunnerError &error)
{
    return WFRunner::isCancellation(error);
}

NewestLoad::NewestLoad()
    : m_settle(std::make_shared<Settle>())
{ }

NewestLoad::~NewestLoad()
{
    m_settle->alive = false;
    m_settle->running = false;
    // Waiters resume on a later turn, once their owner is gone and their guards say so.
    QTimer::singleShot(0, m_settle.get(), [settle = m_settle] { Q_EMIT settle->ended(); });
}

QCoro::Task<> NewestLoad::tracked(QCoro::Task<> load, std::shared_ptr<Settle> settle, quint64 generation)
{
    co_await std::move(load);
    if (settle->alive && settle->generation == generation) {
        settle->running = false;
        Q_EMIT settle->ended();
    }
}

QCoro::Task<> NewestLoad::waitForNewest(std::shared_ptr<Settle> settle)
{
    while (settle->alive && settle->running)
        co_await qCoro(settle.get(), &Settle::ended);
}

} // namespace Pelorin::LoadTesting

#include "moc_LoadTestingRunner.cpp"
