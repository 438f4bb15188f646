/*
 * Fetches the runner's comparison of two fixed runs and keeps the last good one beside a load
 * state. A load emits changed() once as it starts and again as it ends, unless it was cancelled or
 * the model was destroyed in between.
 */
#include "AppTesting/AppTestCompareModel.h"

#include "AppTesting/AppTestRequests.h"
#include "Runner/RunnerClient.h"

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
{ }

std::optional<double> AppTestCompareModel::passRate(const AppTestRun &run)
{
    return run.passRate();
}

void AppTestCompareModel::refresh()
{
    detach(load());
}

QCoro::Task<> AppTestCompareModel::load()
{
    co_await m_load.run([this](CancellationToken cancel) { return fetch(std::move(cancel)); });
}

QCoro::Task<> AppTestCompareModel::fetch(CancellationToken cancel)
{
    // The model can be destroyed while the request is awaited, so this guard is tested before a
    // member is touched again.
    QPointer self(this);
    m_state = LoadState::loading();
    Q_EMIT changed();
    // The ids travel as query items, so an id holding "/" or "&" stays one value.
    HttpRequest request { .path = UrlPath::segments({ QStringLiteral("app-testing"), QStringLiteral("runs"),
                              QStringLiteral("compare") }),
        .query = { { QStringLiteral("runA"), m_runA }, { QStringLiteral("runB"), m_runB } } };
    request.cancel = cancel;
    const auto reply = co_await TestingRequests::get<Comparison>(m_runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    // On failure only the state changes: m_comparison and m_read stay as the last good load left
    // them.
    if (auto read = comparisonIn(reply, m_runA, m_runB); !read) {
        m_state = AppTestRequests::failedLoad(read.error());
    } else {
        m_comparison = std::move(*read);
        m_read = true;
        m_state = LoadState::loaded();
    }
    Q_EMIT changed();
}

// An error in the reply passes through unchanged. The order of the runs counts too: asked for "a"
// and "b", a reply holding "b" and "a" is unreadable.
std::expected<AppTestCompareModel::Comparison, RunnerError> AppTestCompareModel::comparisonIn(
    const std::expected<Comparison, RunnerError> &reply, const QString &runA, const QString &runB)
{
    // Another run's figures would show under the one asked for.
    if (reply && (reply->runA.id.wire() != runA || reply->runB.id.wire() != runB))
        return std::unexpected(RunnerError::unreadable());
    return reply;
}

} // namespace Pelorin
