#pragma once
// The models of the Variables and Network tabs: each loads its own runner resource for one run when
// its tab is shown (the newest load wins; a cancelled one changes nothing) and hands each reply to
// its tab, decoded strictly: a reply without its list, or a list holding anything but its rows,
// fails the load and the rows of the last reply read stay.
// Main thread; the row functions are pure.
#include "RunDetail/RunDetailRequests.h"
#include "Shared/JSONDecoder.h"
#include "Shared/LoadState.h"
#include "Shared/NamedColor.h"
#include "Shared/TaskRunner.h"
#include "Workflows/RunRecords.h"
#include "Workflows/WFRunner.h"

#include <QObject>
#include <expected>
#include <functional>
#include <span>

namespace Pelorin {

struct RunVariableRow
{
    QString id; // "x<index>" extracted, "snap-<name>" snapshot
    std::optional<qint64> step;
    Outside key;
    JSONValue value;
    QString source; // "Extracted" or "Snapshot"
    friend bool operator==(const RunVariableRow &, const RunVariableRow &) = default;
};

namespace RunVariables {
// The rows of the reply's "variables" list; each names its "key".
struct Extracted
{
    QList<RunVariableRow> rows;
    static Extracted decode(JSONDecoder &decoder);
};
std::expected<QList<RunVariableRow>, RunnerError> extracted(
    const std::expected<JSONValue, RunnerError> &reply);
// The latest "variable_snapshot" event's variables, sorted by name.
QList<RunVariableRow> snapshot(std::span<const WorkflowEventRow> events);
// The extracted rows, then the snapshot rows whose name no extracted row has.
QList<RunVariableRow> rows(const QList<RunVariableRow> &extracted, const QList<RunVariableRow> &snapshot);
// "—" or the step number from 1.
QString stepText(const std::optional<qint64> &step);
} // namespace RunVariables

struct RunNetworkRequest
{
    qint64 id = 0; // position in the reply
    std::optional<qint64> step;
    Outside method; // "GET" when the runner gave none
    Outside url;
    qint64 status = 0; // 0: none
    std::optional<double> latency; // ms
    friend bool operator==(const RunNetworkRequest &, const RunNetworkRequest &) = default;
};

namespace RunNetwork {
// The rows of the reply's "requests" list; each names its "url".
struct Requests
{
    QList<RunNetworkRequest> rows;
    static Requests decode(JSONDecoder &decoder);
};
std::expected<QList<RunNetworkRequest>, RunnerError> requests(
    const std::expected<JSONValue, RunnerError> &reply);
bool isFailed(const RunNetworkRequest &request); // status above 399, or none
qsizetype failedCount(const QList<RunNetworkRequest> &requests);
NamedColor statusColor(qint64 status);
QString statusText(qint64 status); // "—" for none
} // namespace RunNetwork

// One GET of a run's tab resource and its state. `read` asks for it and decodes the answer into the
// tab's rows, which the loader hands on once the load is still the one wanted. A tab that loaded
// loads again when the same account's session comes back after it ended.
class RunTabLoader : public QObject
{
    Q_OBJECT
public:
    // What a read answer gives the tab when it is taken.
    using Take = std::function<void()>;
    using Read = std::function<QCoro::Task<std::expected<Take, RunnerError>>(WFRunnerLink, HttpRequest)>;
    // The read of a reply decoded as `Reply`, handed to `take`.
    template<class Reply> static Read reading(std::function<void(const Reply &)> take);
    RunTabLoader(WFRunnerLink runner, QString runId, QString resource, Read read, QObject *parent = nullptr);

    const LoadState &state() const { return m_state; }
    // Whether a reply was read: until then the tab's rows say nothing of the run.
    bool hasList() const { return m_hasList; }
    // Starts a load as the newest one.
    void load();
    QCoro::Task<> loadTask(CancellationToken cancel);

Q_SIGNALS:
    void changed();

private:
    WFRunnerLink m_runner;
    QString m_runId;
    QString m_resource;
    Read m_read;
    LoadState m_state;
    bool m_hasList = false;
    TaskRunner m_load;
};

namespace RunTabInternal {
template<class Reply>
QCoro::Task<std::expected<RunTabLoader::Take, RunnerError>> readInto(
    WFRunnerLink runner, HttpRequest request, std::function<void(const Reply &)> take)
{
    auto getting = RunDetailRequests::get<Reply>(runner, std::move(request)); // named: see Gcc12Coroutines.h
    auto reply = co_await std::move(getting);
    if (!reply)
        co_return std::unexpected(reply.error());
    RunTabLoader::Take taking = [take, read = std::move(*reply)] { take(read); };
    co_return taking;
}
} // namespace RunTabInternal

template<class Reply> RunTabLoader::Read RunTabLoader::reading(std::function<void(const Reply &)> take)
{
    return [take](WFRunnerLink runner, HttpRequest request) {
        return RunTabInternal::readInto<Reply>(runner, std::move(request), take);
    };
}

} // namespace Pelorin
