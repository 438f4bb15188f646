#pragma once
// The models of the Variables and Network tabs: each loads its own runner resource for one run when
// its tab is shown (the newest load wins; a cancelled one changes nothing) and keeps the list of its
// last successful reply. A reply without its list fails the load; the list's elements are read
// leniently (an odd element gives a row of defaults).
// Main thread; the row functions are pure.
#include "Shared/LoadState.h"
#include "Shared/NamedColor.h"
#include "Shared/TaskRunner.h"
#include "Workflows/RunRecords.h"
#include "Workflows/WFRunner.h"

#include <QObject>
#include <span>

namespace Pelorin {

struct RunVariableRow
{
    QString id; // "x<index>" extracted, "snap-<name>" snapshot
    std::optional<qint64> step;
    QString key;
    JSONValue value;
    QString source; // "Extracted" or "Snapshot"
    friend bool operator==(const RunVariableRow &, const RunVariableRow &) = default;
};

namespace RunVariables {
// The rows of the reply's "variables" list.
QList<RunVariableRow> extracted(const JSONValue &list);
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
    qint64 step = 0;
    QString method = QStringLiteral("GET");
    QString url;
    qint64 status = 0;
    double latency = 0; // ms
    friend bool operator==(const RunNetworkRequest &, const RunNetworkRequest &) = default;
};

namespace RunNetwork {
// The rows of the reply's "requests" list.
QList<RunNetworkRequest> requests(const JSONValue &list);
bool isFailed(const RunNetworkRequest &request); // status above 399, or none
qsizetype failedCount(const QList<RunNetworkRequest> &requests);
NamedColor statusColor(qint64 status);
QString statusText(qint64 status); // "—" for none
} // namespace RunNetwork

// One GET of a run's tab resource, its state and the list its last success held under `listKey`.
class RunTabLoader : public QObject
{
    Q_OBJECT
public:
    RunTabLoader(
        WFRunnerLink runner, QString runId, QString resource, const char *listKey, QObject *parent = nullptr);

    const LoadState &state() const { return m_state; }
    const JSONValue &list() const { return m_list; } // of the last success: an array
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
    const char *m_listKey;
    LoadState m_state;
    JSONValue m_list;
    bool m_hasList = false;
    TaskRunner m_load;
};

} // namespace Pelorin
