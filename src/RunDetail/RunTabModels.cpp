#include "RunDetail/RunTabModels.h"

#include "RunDetail/RunDetailRequests.h"
#include "Runner/RunnerClient.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

namespace Pelorin {

namespace RunVariables {

QList<RunVariableRow> extracted(const JSONValue &list)
{
    QList<RunVariableRow> out;
    qsizetype index = 0;
    for (const JSONValue &element : list.elements()) {
        RunVariableRow row;
        row.id = u'x' + QString::number(index++);
        row.step = element["stepIndex"].intValue();
        row.key = element["key"].string().value_or(QStringLiteral("?"));
        row.value = element["value"];
        row.source = QStringLiteral("Extracted");
        out.append(std::move(row));
    }
    return out;
}

QList<RunVariableRow> snapshot(std::span<const WorkflowEventRow> events)
{
    const auto latest = std::find_if(events.rbegin(), events.rend(),
        [](const WorkflowEventRow &event) { return event.type == u"variable_snapshot"; });
    if (latest == events.rend())
        return {};
    const JSONValue payload = latest->payload.value();
    if (!payload.isObject() || payload.count() == 0)
        return {};
    std::optional<qint64> step = payload["afterStep"].intValue();
    if (!step)
        step = latest->stepIndex;
    const JSONValue variables = payload["variables"];
    if (!variables.isObject())
        return {};
    QList<JSONValue::Member> members = variables.members();
    std::stable_sort(members.begin(), members.end(),
        [](const JSONValue::Member &a, const JSONValue::Member &b) { return a.first < b.first; });
    QList<RunVariableRow> out;
    for (const auto &[name, value] : members)
        out.append({ u"snap-" + name, step, name, value, QStringLiteral("Snapshot") });
    return out;
}

QList<RunVariableRow> rows(const QList<RunVariableRow> &extracted, const QList<RunVariableRow> &snapshot)
{
    QSet<QString> names;
    for (const RunVariableRow &row : extracted)
        names.insert(row.key);
    QList<RunVariableRow> out = extracted;
    for (const RunVariableRow &row : snapshot)
        if (!names.contains(row.key))
            out.append(row);
    return out;
}

QString stepText(const std::optional<qint64> &step)
{
    return step ? QString::number(*step + 1) : QStringLiteral("—");
}

} // namespace RunVariables

namespace RunNetwork {

QList<RunNetworkRequest> requests(const JSONValue &list)
{
    QList<RunNetworkRequest> out;
    qint64 index = 0;
    for (const JSONValue &element : list.elements()) {
        RunNetworkRequest request;
        request.id = index++;
        request.step = element["stepIndex"].intValue().value_or(0);
        request.method = element["method"].string().value_or(request.method);
        request.url = element["url"].string().value_or(QString());
        request.status = element["status"].intValue().value_or(0);
        request.latency = element["latencyMs"].doubleValue().value_or(0);
        out.append(std::move(request));
    }
    return out;
}

bool isFailed(const RunNetworkRequest &request)
{
    return request.status > 399 || request.status == 0;
}

qsizetype failedCount(const QList<RunNetworkRequest> &requests)
{
    return std::count_if(requests.cbegin(), requests.cend(), isFailed);
}

NamedColor statusColor(qint64 status)
{
    if (status == 0 || status >= 400)
        return NamedColor::Red;
    if (status >= 300)
        return NamedColor::Orange;
    return NamedColor::Green;
}

QString statusText(qint64 status)
{
    return status == 0 ? QStringLiteral("—") : QString::number(status);
}

} // namespace RunNetwork

RunTabLoader::RunTabLoader(
    WFRunnerLink runner, QString runId, QString resource, const char *listKey, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_runId(std::move(runId))
    , m_resource(std::move(resource))
    , m_listKey(listKey)
{ }

void RunTabLoader::load()
{
    detach(m_load.start([this](CancellationToken cancel) { return loadTask(cancel); }));
}

QCoro::Task<> RunTabLoader::loadTask(CancellationToken cancel)
{
    QPointer self(this);
    m_state = LoadState::loading();
    Q_EMIT changed();
    HttpRequest request { .path = UrlPath::segments({ QStringLiteral("runs"), m_runId, m_resource }),
        .cancel = cancel };
    auto reply = co_await RunDetailRequests::send(m_runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    const auto list = RunnerClient::listIn(reply, m_listKey);
    if (!list) {
        if (WFRunner::isCancellation(list.error()))
            co_return;
        m_state = LoadState::failed(RunDetailRequests::text(list.error()));
    } else {
        m_list = *list;
        m_hasList = true;
        m_state = LoadState::loaded();
    }
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_RunTabModels.cpp"
