#pragma once
// The models of the Variables and Network tabs: each loads its own runner resource for one run when
// its tab is shown (the newest load wins; a cancelled one changes nothing) and hands each reply to
// its tab, which decodes it strictly: a reply without its list, or a list holding anything but its
// rows, fails the load and the rows of the last reply read stay.
// Main thread; the row functions are pure.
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
std::expected<QList<RunNetworkRequest>, RunnerError> requests(
    const std::expected<JSONValue, RunnerError> &reply);
bool isFailed(const RunNetworkRequest &request); // status above 399, or none
qsizetype failedCount(const QList<RunNetworkRequest> &requests);
NamedColor statusColor(qint64 status);
QString statusText(qint64 status); // "—" for none
} // namespace RunNetwork

// One GET of a run's tab resource and its state. `read` decodes each answer (its failure too) into
// the tab's rows, or says why it couldn't. A tab that loaded loads again when the same account's
// session comes back after it ended.
class RunTabLoader : public QObject
{
    Q_OBJECT
public:
    using Read = std::function<std::optional<RunnerError>(const std::expected<JSONValue, RunnerError> &)>;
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

} // namespace Pelorin
