#pragma once
// The CSV texts of run exports. Pure functions; any thread.
//
// Cells that a spreadsheet would read as a formula are neutralised (Shared/CsvCells.h), so opening
// an export never runs what a workflow name or an error text holds.
#include "Shared/CsvCells.h"
#include "Workflows/RunRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Pelorin::RunsCsv {

inline constexpr char header[]
    = "id,workflow_id,workflow_name,status,started_at,completed_at,duration_ms,steps,error";

// One field, and the runner's CSV made safe to open: the shared cell scanner.
using CsvCells::field;
using CsvCells::neutralised;
// The client's nine-column export of these runs, in order: the header line, then one line per run,
// joined by line feeds with none after the last. Durations of finished runs are measured to `now`
// where a time is missing; active runs have none.
QByteArray selectedRuns(const QList<WorkflowRun> &runs, const QDateTime &now);
// "pelorin-runs-2025-03-10.csv" for the UTC day of `now`.
QString matchingFileName(const QDateTime &now);

} // namespace Pelorin::RunsCsv
