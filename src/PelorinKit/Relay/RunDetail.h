#pragma once
// The detail of one synced run of any kind. The reply comes in several shapes (the run's fields at
// the top level or in a nested "run" object, an "item" and a "project" beside it, the parts of the
// run under kind-specific keys, counters under differing names); these records read them all into
// one form.
#include "PelorinKit/Relay/FindingRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Pelorin::Relay {

// One part of a run: a workflow step, a scenario or test result, a visited page.
struct RunItem
{
    QString id;
    std::optional<qint64> index;
    QString name;
    std::optional<QString> detail;
    std::optional<RunStatus> status;
    std::optional<double> durationMs;
    std::optional<QString> error;
    std::optional<QDateTime> startedAt;

    static RunItem decode(JSONDecoder &decoder);
    PELORIN_RELAY_DECODE(RunItem)

    friend bool operator==(const RunItem &, const RunItem &) = default;
};

// One event of the run's log.
struct RunEvent
{
    QString id;
    std::optional<QDateTime> timestamp;
    QString type = QStringLiteral("event");
    QString level = QStringLiteral("info");
    std::optional<qint64> stepIndex;
    std::optional<QString> message;

    static RunEvent decode(JSONDecoder &decoder);
    PELORIN_RELAY_DECODE(RunEvent)

    friend bool operator==(const RunEvent &, const RunEvent &) = default;
};

// One labelled count, or a ratio (1 is 100 %).
struct RunStat
{
    QString label;
    double value = 0;
    bool isRatio = false;

    const QString &id() const { return label; }

    friend bool operator==(const RunStat &, const RunStat &) = default;
};

struct RunDetail
{
    RunKind kind = RunKind::Workflow;
    QString runId;
    std::optional<QString> title;
    RunStatus status = RunStatus(QStringLiteral("unknown"));
    std::optional<QString> phase;
    std::optional<QString> projectId;
    std::optional<QString> agentId;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<double> durationMs;
    std::optional<QString> error;
    QList<RunItem> items;
    QList<RunEvent> events;
    QList<RunnerFinding> findings;
    QList<RunArtifact> artifacts;
    QList<RunStat> stats;

    static RunDetail decode(JSONDecoder &decoder);
    PELORIN_RELAY_DECODE(RunDetail)

    QString displayTitle() const;
    // The image artifacts, in list order.
    QList<RunArtifact> screenshots() const;

    friend bool operator==(const RunDetail &, const RunDetail &) = default;
};

} // namespace Pelorin::Relay
