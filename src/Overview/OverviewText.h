#pragma once
// What the dashboard's tiles and rows say, as pure functions of the page state and the runner's
// status, so the texts are tested without a window. Colours are named; the views resolve them.
#include "Overview/TestingProjects.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/JSONValue.h"
#include "Shared/NamedColor.h"
#include "Shared/ShownText.h"
#include "Workflows/RunRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Pelorin::OverviewText {

struct Tile
{
    QString title;
    QString value;
    QString detail;
    NamedColor detailColor = NamedColor::Secondary;
    QString symbol;
    NamedColor tint = NamedColor::Accent;
    friend bool operator==(const Tile &, const Tile &) = default;
};

// What the six tiles read besides the page state.
struct TileInputs
{
    RunnerSupervisor::Phase phase;
    RunnerSupervisor::Ownership ownership = RunnerSupervisor::Ownership::None;
    int port = 0;
    qsizetype activeWorkflows = 0;
    qsizetype activeAppTests = 0;
    qsizetype activeBetaTests = 0;
    // Nothing: not read, so no figure is shown for it ("—", and "Loading…" while `loading`, else
    // "Couldn't load": the page's banner says why).
    std::optional<OverviewStats> lastHour;
    std::optional<qsizetype> anomalies;
    std::optional<qsizetype> appProjects;
    std::optional<qsizetype> betaProjects;
    bool loading = false;
    EventStream::State events = EventStream::State::disconnected;
    qint64 eventCount = 0;
};

// Runner, Running jobs, Last hour, Anomalies, Testing, Live events.
QList<Tile> tiles(const TileInputs &in);

struct AnomalyRow
{
    ShownText workflowName;
    bool below = false; // the red down arrow; else the green up arrow
    ShownText caption;
};
AnomalyRow anomalyRow(const OverviewAnomaly &anomaly);

// Steps done and in all, for the progress bar; nothing without steps.
std::optional<std::pair<qint64, qint64>> progress(const WorkflowRun &run);
// From the start to `now`; "—" without a start.
QString elapsed(const WorkflowRun &run, const QDateTime &now);
// A finished run's length ("—" while it runs or when it ends before it starts).
QString duration(const WorkflowRun &run, const QDateTime &now);
// "1 app test running", "3 beta tests running".
QString runningCount(qsizetype count, const QString &noun);
// Most recently tested first, never tested last; equal times keep their order. The first `limit`.
QList<AppTestProject> recentlyTested(QList<AppTestProject> projects, qsizetype limit);
QList<OverviewWebapp> recentlyTested(QList<OverviewWebapp> projects, qsizetype limit);
// The live feed's label: the type with "_" as spaces.
ShownText eventLabel(const RunnerEvent &event);

} // namespace Pelorin::OverviewText
