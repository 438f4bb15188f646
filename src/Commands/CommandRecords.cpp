#include "Commands/CommandRecords.h"

namespace Pelorin {

namespace {

QString commandNewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString commandText(const JSONValue &json, const char *key, const QString &fallback = {})
{
    return json[key].string().value_or(fallback);
}

// The whole text as a finite decimal number, no surrounding blanks.
std::optional<double> commandNumber(const QString &text)
{
    return numericText(text);
}

bool commandTruthy(const QString &text)
{
    const QString lower = text.toLower();
    return lower == u"true" || lower == u"1" || lower == u"yes";
}

} // namespace

RunnerCommand::Parameter RunnerCommand::Parameter::fromJSON(const JSONValue &json)
{
    Parameter parameter;
    parameter.name = commandText(json, "name");
    parameter.description = commandText(json, "description");
    parameter.type = commandText(json, "type", parameter.type);
    parameter.defaultValue = commandText(json, "default");
    parameter.required = json["required"].boolValue().value_or(false);
    return parameter;
}

JSONValue RunnerCommand::Parameter::json() const
{
    QList<JSONValue::Member> members {
        { QStringLiteral("name"), name },
        { QStringLiteral("description"), description },
        { QStringLiteral("type"), type },
        { QStringLiteral("required"), required },
    };
    if (!defaultValue.isEmpty()) {
        JSONValue value = defaultValue;
        if (type == u"number") {
            if (const std::optional<double> number = commandNumber(defaultValue))
                value = JSONValue::number(*number);
        } else if (type == u"boolean") {
            value = commandTruthy(defaultValue);
        }
        members.append({ QStringLiteral("default"), value });
    }
    return JSONValue::object(members);
}

RunnerCommand RunnerCommand::fromJSON(const JSONValue &json)
{
    RunnerCommand command;
    command.id = json["id"].string().value_or(commandNewId());
    command.name = commandText(json, "name", command.name);
    command.slug = commandText(json, "slug");
    command.description = commandText(json, "description");
    command.instruction = commandText(json, "instruction");
    command.category = commandText(json, "category", command.category);
    command.tags = json["tags"].stringArray();
    const JSONValue parameters = json["parameters"];
    if (parameters.isArray()) {
        for (const JSONValue &element : parameters.elements())
            command.parameters.append(Parameter::fromJSON(element));
    }
    const JSONValue loop = json["loopConfig"];
    if (loop.isObject() && loop.count() > 0) {
        command.maxIterations = loop["maxIterations"].intValue();
        command.completionCondition = loop["completionCondition"].string();
    }
    command.builtin = json["builtin"].boolValue().value_or(false);
    command.enabled = json["enabled"].boolValue().value_or(true);
    command.updatedAt = json["updatedAt"].date();
    return command;
}

const QList<std::pair<QString, QString>> &RunnerCommand::categories()
{
    static const QList<std::pair<QString, QString>> list {
        { QStringLiteral("refactoring"), QStringLiteral("Refactoring") },
        { QStringLiteral("security"), QStringLiteral("Security") },
        { QStringLiteral("testing"), QStringLiteral("Testing") },
        { QStringLiteral("code-quality"), QStringLiteral("Code Quality") },
        { QStringLiteral("maintenance"), QStringLiteral("Maintenance") },
        { QStringLiteral("docs"), QStringLiteral("Documentation") },
        { QStringLiteral("a11y"), QStringLiteral("Accessibility") },
        { QStringLiteral("general"), QStringLiteral("General") },
    };
    return list;
}

QString RunnerCommand::categoryLabel(const QString &key)
{
    for (const auto &[listed, label] : categories())
        if (listed == key)
            return label;
    // Words are separated by blanks, hyphens and underscores, which stay as they are; a label is
    // one line (a header, a tag, a picker's entry), so a line break reads as a space.
    QString label = key;
    bool start = true;
    for (QChar &c : label) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
        if (c.isLetterOrNumber()) {
            c = start ? c.toUpper() : c.toLower();
            start = false;
        } else {
            start = true;
        }
    }
    return label;
}

CommandExecution CommandExecution::fromJSON(const JSONValue &json)
{
    CommandExecution execution;
    execution.id = json["id"].string().value_or(commandNewId());
    execution.commandId = commandText(json, "commandId");
    execution.status = commandText(json, "status", execution.status);
    execution.parameters = json["parameters"];
    execution.iterations = json["iterations"].intValue().value_or(0);
    execution.maxIterations = json["maxIterations"].intValue();
    const JSONValue log = json["iterationLog"];
    if (log.isArray()) {
        for (const JSONValue &element : log.elements()) {
            Iteration pass;
            pass.iteration = element["iteration"].intValue().value_or(0);
            pass.result = commandText(element, "result");
            pass.conditionMet = element["conditionMet"].boolValue().value_or(false);
            pass.timestamp = element["timestamp"].date();
            execution.log.append(pass);
        }
    }
    execution.result = json["result"];
    execution.error = json["error"].string();
    execution.startedAt = json["startedAt"].date();
    execution.completedAt = json["completedAt"].date();
    return execution;
}

} // namespace Pelorin
