#pragma once
// The texts of the run detail's header tiles, from the run record and the time to measure to.
// Pure; any thread.
#include "Shared/ShownText.h"
#include "Workflows/RunRecords.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <utility>

namespace Pelorin::RunDetailHeaderText {

// "Dry run", else "<Priority> priority", else nothing.
std::optional<ShownText> statusDetail(const WorkflowRun &run);
// From the start (now when absent) to the end (now when absent); "—" when that span is negative.
QString duration(const WorkflowRun &run, const QDateTime &now);
// "Running" while active, else the end's date and time, "—" without one.
QString durationDetail(const WorkflowRun &run);
// The local date and time as "Jan 5, 2026, 3:04 PM" in the user's locale; "—" without one.
QString dateTime(const std::optional<QDateTime> &date);
// (total, value) of the progress bar while the run is active and has steps; nothing otherwise.
std::optional<std::pair<qint64, qint64>> progress(const WorkflowRun &run);
// "Resume from Step N" when the run failed or stopped; nothing otherwise.
std::optional<QString> resumeButton(const WorkflowRun &run);

} // namespace Pelorin::RunDetailHeaderText
