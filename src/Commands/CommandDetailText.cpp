/*
 * Turns the values of a command and its executions into the strings of the detail pane, working
 * from the arguments plus, for the start, the default locale and local time zone. parameters() and
 * result() print through json(), and a missing value comes back as a dash or as no value.
 */
#include "Commands/CommandDetailText.h"

#include "PelorinKit/Fmt.h"

#include <QLocale>

namespace Pelorin::CommandDetailText {

QString executionsTitle(qsizetype count)
{
    return u"Executions (" + QString::number(count) + u')';
}

QString passes(const CommandExecution &execution)
{
    QString text = QString::number(execution.iterations);
    // Tests whether a maximum is present, not how large it is: 3 passes with a maximum of 0 read
    // "3/0 iterations".
    if (execution.maxIterations)
        text += u'/' + QString::number(*execution.maxIterations);
    return text + u" iterations";
}

QString start(const CommandExecution &execution)
{
    if (!execution.startedAt)
        return QStringLiteral("—");
    return QLocale().toString(execution.startedAt->toLocalTime(), QLocale::ShortFormat);
}

QString duration(const CommandExecution &execution, const QDateTime &now)
{
    if (!execution.startedAt)
        return QStringLiteral("—");
    QDateTime end = *execution.startedAt;
    // The completion time wins over the status: started at 10:00:00 and completed at 10:00:05
    // gives 5000 ms, whatever `now` is.
    if (execution.completedAt)
        end = *execution.completedAt;
    else if (execution.status == u"running")
        end = now;
    return Fmt::duration(double(execution.startedAt->msecsTo(end)));
}

QString json(const JSONValue &value)
{
    const std::optional<QByteArray> bytes
        = value.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

std::optional<QString> parameters(const JSONValue &value)
{
    if (!value.isObject() || value.count() == 0)
        return std::nullopt;
    return json(value);
}

std::optional<QString> result(const JSONValue &value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.isString())
        return value.string();
    return json(value);
}

std::optional<QString> toggled(const std::optional<QString> &expanded, const QString &executionId)
{
    // With nothing open the comparison is false for every id, so the pressed execution opens.
    if (expanded == executionId)
        return std::nullopt;
    return executionId;
}

} // namespace Pelorin::CommandDetailText
