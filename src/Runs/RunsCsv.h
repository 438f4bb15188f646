#pragma once
// The CSV texts of run exports. Pure functions; any thread.
//
// Cells that a spreadsheet would read as a formula (beginning with "=", "+", "-", "@", a tab or a
// carriage return) get a leading "'", unless the cell is a plain decimal number (a negative
// duration), so opening an export never runs what a workflow name or an error text holds.
#include "Workflows/RunRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Pelorin::RunsCsv {

inline constexpr char header[]
    = "id,workflow_id,workflow_name,status,started_at,completed_at,duration_ms,steps,error";

// One field: neutralised, then quoted (its quotes doubled) when it holds a comma, a quote, a line
// feed or a carriage return.
QString field(const QString &text);
// The client's nine-column export of these runs, in order: the header line, then one line per run,
// joined by line feeds with none after the last. Durations of finished runs are measured to `now`
// where a time is missing; active runs have none.
QByteArray selectedRuns(const QList<WorkflowRun> &runs, const QDateTime &now);
// The runner's CSV with every formula-like cell neutralised: the "'" goes inside a quoted cell's
// quotes; no other byte changes.
QByteArray neutralised(const QByteArray &csv);
// "pelorin-runs-2025-03-10.csv" for the UTC day of `now`.
QString matchingFileName(const QDateTime &now);

} // namespace Pelorin::RunsCsv
