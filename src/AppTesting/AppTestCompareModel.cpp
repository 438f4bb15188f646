#include "AppTesting/AppTestCompareModel.h"

#include "AppTesting/AppTestRequests.h"

#include <QPointer>

namespace Pelorin {

AppTestCompareModel::AppTestCompareModel(
    WFRunnerLink runner, QString projectId, QString runA, QString runB, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_projectId(std::move(projectId))
    , m_runA(std::move(runA))
    , m_runB(std::move(runB))
{ }

AppTestCompareModel::~AppTestCompareModel()
{
    m_lifetime.cancel();
}

std::optional<double> AppTestCompareModel::passRate(const AppTestRun &run)
{
    if (run.scenariosTotal <= 0)
        return std::nullopt;
    return double(run.scenariosPassed) / double(run.scenariosTotal);
}

void AppTestCompareModel::refresh()
{
    m_loads.start([this](CancellationToken) { return load(); });
}

QCoro::Task<> AppTestCompareModel::load()
{
    QPointer self(this);
    const quint64 generation = ++m_generation;
    m_state = LoadState::loading();
    Q_EMIT changed();
    // The ids travel as query items, so an id holding "/" or "&" stays one value.
    HttpRequest request { .path = UrlPath::segments({ QStringLiteral("app-testing"), QStringLiteral("runs"),
                              QStringLiteral("compare") }),
        .query = { { QStringLiteral("runA"), m_runA }, { QStringLiteral("runB"), m_runB } } };
    request.cancel = m_lifetime.token();
    const auto reply = co_await WFRunner::send(m_runner, std::move(request));
    if (!self || generation != m_generation)
        co_return;
    if (!reply) {
        m_state = AppTestRequests::failedLoad(reply.error());
    } else {
        m_json = *reply;
        m_state = LoadState::loaded();
    }
    Q_EMIT changed();
}

} // namespace Pelorin
