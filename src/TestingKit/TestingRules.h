#pragma once
// The testing pages' shared rules: the health grade, the variables of a form, the cron schedule
// field, the one failure line and the run a start reply names. Pure functions; any thread.
#include "Runner/RunnerError.h"
#include "Shared/EnvVarRows.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/NamedColor.h"
#include "Shared/Outside.h"
#include "Shared/ShownText.h"

#include <QList>
#include <QString>
#include <expected>
#include <optional>

namespace Pelorin {

namespace TestingGrade {
// "A" from 0.9, "B" from 0.8, "C" from 0.7, "D" from 0.6, else (NaN too) "F"; "—" without a rate.
QString letter(std::optional<double> passRate);
// A green, B mint, C yellow, D orange, F red, anything else secondary (exact letters).
NamedColor color(const QString &letter);
} // namespace TestingGrade

// The variables of a testing form, as the variables editor shows them.
namespace TestingEnvVars {
// Nothing when the rows may be saved, else the first problem (EnvVars::validate).
inline std::optional<QString> validate(const QList<EnvVarRow> &rows)
{
    return EnvVars::validate(rows);
}
// One string member per named row, untrimmed; validate first, as a later row wins a repeated name.
inline JSONValue payload(const QList<EnvVarRow> &rows)
{
    return EnvVars::json(rows);
}
// One row per stored entry, in name order, each with a fresh id; the rows edit the values as stored.
inline QList<EnvVarRow> rows(const QMap<QString, Outside> &stored)
{
    QMap<QString, QString> values;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        values.insert(it.key(), it.value().wire());
    return EnvVars::rows(values);
}
} // namespace TestingEnvVars

namespace TestingCron {
struct Preset
{
    QString label;
    QString expression;
};
const QList<Preset> &presets(); // every hour … weekly on Monday
// 5 or 6 pieces once trimmed of spaces and tabs and cut at spaces; the pieces are not examined.
bool looksValid(const QString &cron);
// The preset's label, a hint about the runner's clock, the fields hint, or nothing when empty.
std::optional<QString> describe(const QString &cron);
} // namespace TestingCron

namespace TestingText {
// The one line a testing page shows for a failed runner call: a runner without an HTTP answer is
// "isn't responding"; anything else shows its own description.
ShownText failure(const RunnerError &error);
// What a start sheet shows, staying open, for a reply that names no run.
ShownText noRunId(); // "The runner didn't return a run ID."
// The same for a start that names a session (Auto Testing's).
ShownText noSessionId(); // "The runner didn't return a session ID."
} // namespace TestingText

namespace TestingStart {
// The run a start reply names: the text form of its "runId" (or the field given, as "sessionId")
// when the reply is an object and the text is not empty; nothing otherwise, so no page opens for a
// run nobody named.
std::optional<QString> runId(const JSONValue &reply, QStringView field = u"runId");

// A start reply as the pages read it: the text form of its "runId", if any.
struct StartedRun
{
    std::optional<QString> runId;

    PELORIN_JSON_READ_RECORD(StartedRun)
    static constexpr FieldTable fields { field("runId", &StartedRun::runId) };
};
// The run a start's answer names, as runId() reads it: nothing for an empty text, nor for an answer
// that is no object (an action done, its answer unread).
std::optional<QString> runId(const std::expected<StartedRun, RunnerError> &reply);
} // namespace TestingStart

} // namespace Pelorin
