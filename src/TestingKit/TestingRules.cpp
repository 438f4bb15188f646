/*
 * Turns pass rates, cron texts and runner replies into what the testing pages show or open. The
 * one stored value is the preset list, which describe() searches before it counts fields. Missing
 * input has its own outcome: a dash, no hint or no id.
 */
#include "TestingKit/TestingRules.h"

#include "Shared/TextTrim.h"

#include <cmath>

namespace Pelorin {

QString TestingGrade::letter(std::optional<double> passRate)
{
    if (!passRate)
        return QStringLiteral("\u2014");
    // The rate is a fraction, not a percentage. The tests run downwards, so each needs only its
    // lower bound: 0.85 fails 0.9, passes 0.8 and gives "B".
    const double r = *passRate;
    if (r >= 0.9)
        return QStringLiteral("A");
    if (r >= 0.8)
        return QStringLiteral("B");
    if (r >= 0.7)
        return QStringLiteral("C");
    if (r >= 0.6)
        return QStringLiteral("D");
    return QStringLiteral("F");
}

NamedColor TestingGrade::color(const QString &letter)
{
    if (letter == u"A")
        return NamedColor::Green;
    if (letter == u"B")
        return NamedColor::Mint;
    if (letter == u"C")
        return NamedColor::Yellow;
    if (letter == u"D")
        return NamedColor::Orange;
    if (letter == u"F")
        return NamedColor::Red;
    // The dash letter() gives for a missing rate ends here.
    return NamedColor::Secondary;
}

const QList<TestingCron::Preset> &TestingCron::presets()
{
    // Built on first use and kept, so the returned reference stays valid. describe() compares
    // expressions exactly, so write them with single spaces and none around them.
    static const QList<Preset> list {
        { QStringLiteral("Every hour"), QStringLiteral("0 * * * *") },
        { QStringLiteral("Every 6 hours"), QStringLiteral("0 */6 * * *") },
        { QStringLiteral("Daily at 09:00"), QStringLiteral("0 9 * * *") },
        { QStringLiteral("Weekdays at 09:00"), QStringLiteral("0 9 * * 1-5") },
        { QStringLiteral("Weekly on Monday"), QStringLiteral("0 9 * * 1") },
    };
    return list;
}

namespace {

qsizetype cronPieces(const QString &trimmed)
{
    // Runs of spaces count as one cut, but a tab inside does not cut: "0  9 * * *" has 5 pieces,
    // while a tab between 0 and 9 leaves 4.
    return trimmed.split(u' ', Qt::SkipEmptyParts).size();
}

} // namespace

bool TestingCron::looksValid(const QString &cron)
{
    const qsizetype pieces = cronPieces(trimmedHorizontally(cron));
    return pieces == 5 || pieces == 6;
}

std::optional<QString> TestingCron::describe(const QString &cron)
{
    const QString trimmed = trimmedHorizontally(cron);
    for (const Preset &preset : presets()) {
        if (preset.expression == trimmed)
            return preset.label;
    }
    // Without this an empty field, with 0 pieces, would get the fields hint.
    if (trimmed.isEmpty())
        return std::nullopt;
    // The same counts as looksValid(); change both together, or the hint contradicts the check.
    const qsizetype pieces = cronPieces(trimmed);
    if (pieces == 5 || pieces == 6)
        return QStringLiteral("Runs on the runner's clock (this computer must be awake).");
    return QStringLiteral("A cron expression has 5 fields: minute hour day month weekday.");
}

ShownText TestingText::failure(const RunnerError &error)
{
    if (error.isUnreachable())
        return ShownText::ours(
            QStringLiteral("The runner isn't responding. It may be restarting; try again in a moment."));
    return error.errorDescription();
}

ShownText TestingText::noRunId()
{
    return ShownText::ours(QStringLiteral("The runner didn't return a run ID."));
}

ShownText TestingText::noSessionId()
{
    return ShownText::ours(QStringLiteral("The runner didn't return a session ID."));
}

std::optional<QString> TestingStart::runId(const JSONValue &reply, QStringView field)
{
    std::optional<QString> id = reply.isObject() ? reply[field].string() : std::nullopt;
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

std::optional<QString> TestingStart::runId(const std::expected<StartedRun, RunnerError> &reply)
{
    // The order matters: the reply must hold a value before its runId is read, and runId must be
    // set before its text is.
    if (!reply || !reply->runId || reply->runId->isEmpty())
        return std::nullopt;
    return reply->runId;
}

} // namespace Pelorin
