#pragma once
// The texts of the command detail pane, worked out without widgets: an execution's passes, start
// and duration, the JSON texts of its values and result, and which execution is open.
#include "Commands/CommandRecords.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin::CommandDetailText {

// "Executions (3)".
QString executionsTitle(qsizetype count);
// "3 iterations", or "3/5 iterations" with a maximum; no singular form.
QString passes(const CommandExecution &execution);
// The start in the user's locale (short date and time, local zone); "—" without one.
QString start(const CommandExecution &execution);
// From the start to the completion, to `now` while "running", else zero; "—" without a start or
// when the end lies before it.
QString duration(const CommandExecution &execution, const QDateTime &now);
// Pretty-printed with sorted keys, any kind at the top; empty when it cannot be written.
QString json(const JSONValue &value);
// The values a run received: only an object with members.
std::optional<QString> parameters(const JSONValue &value);
// Nothing for null, a string as itself, anything else as JSON text.
std::optional<QString> result(const JSONValue &value);
// Pressing a header: closes it when open, else opens it (and so closes any other).
std::optional<QString> toggled(const std::optional<QString> &expanded, const QString &executionId);

} // namespace Pelorin::CommandDetailText
