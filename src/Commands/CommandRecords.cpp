/*
 * Reads the runner's JSON into commands and executions, and writes a command's parameters back for
 * a save. The decode functions fill a record member by member, so that one left out takes a
 * default while a required one must be there. Defaults of parameters are held as text whatever
 * their JSON kind was, and json() turns them back by the parameter's type. The category table and
 * categoryLabel give the words shown for a category key.
 */
#include "Commands/CommandRecords.h"

#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"

namespace Pelorin {

namespace {

// Callers that pass the field's own value as the fallback keep the default its struct declares,
// such as "general" for a category.
Outside commandText(JSONDecoder &decoder, const char *key, const Outside &fallback)
{
    return decoder.optional<Outside>(key).value_or(fallback);
}

// The whole text as a finite decimal number, no surrounding blanks.
std::optional<double> commandNumber(const QString &text)
{
    return numericText(text);
}

// Three words count as true, in any letter case and with no blanks around them: "YES" gives true,
// while "on" and " true" give false.
bool commandTruthy(const QString &text)
{
    const QString lower = text.toLower();
    return lower == u"true" || lower == u"1" || lower == u"yes";
}

} // namespace

RunnerCommand::Parameter RunnerCommand::Parameter::decode(JSONDecoder &decoder)
{
    Parameter parameter;
    parameter.name = decoder.required<Outside>("name");
    parameter.description = commandText(decoder, "description", Outside());
    parameter.type = commandText(decoder, "type", parameter.type);
    const JSONValue given = decoder.optional<JSONValue>("default").value_or(JSONValue());
    // Numbers and booleans are accepted beside text because json() writes them in those kinds; an
    // array or an object has no text form to keep.
    const bool scalar = given.isString() || given.type() == JSONValue::Type::Number
        || given.type() == JSONValue::Type::Bool;
    if (!given.isNull() && !scalar)
        decoder.fail(DecodingError::Kind::TypeMismatch, QStringLiteral("A default that is not a value"));
    parameter.defaultValue = given.text().value_or(Outside());
    parameter.required = decoder.optional<bool>("required").value_or(false);
    return parameter;
}

JSONValue RunnerCommand::Parameter::json() const
{
    QList<JSONValue::Member> members {
        { QStringLiteral("name"), name.wire() },
        { QStringLiteral("description"), description.wire() },
        { QStringLiteral("type"), type.wire() },
        { QStringLiteral("required"), required },
    };
    // An empty default means that there is none, so the member is left out rather than sent as an
    // empty text.
    if (!defaultValue.isEmpty()) {
        // The value starts as text and stays so when a number can't be read from it: for the type
        // "number", "12" is written as the number 12 and "abc" as the text "abc".
        JSONValue value = defaultValue.wire();
        if (type == u"number") {
            if (const std::optional<double> number = commandNumber(defaultValue.wire()))
                value = JSONValue::number(*number);
        } else if (type == u"boolean") {
            // A boolean has no such way back to text: "no" and "maybe" are both written as false.
            value = commandTruthy(defaultValue.wire());
        }
        members.append({ QStringLiteral("default"), value });
    }
    return JSONValue::object(members);
}

RunnerCommand RunnerCommand::decode(JSONDecoder &decoder)
{
    RunnerCommand command;
    decoder.readMember("id", command.id, Wire::RowIdForm {});
    command.name = commandText(decoder, "name", command.name);
    command.slug = commandText(decoder, "slug", Outside());
    command.description = commandText(decoder, "description", Outside());
    command.instruction = commandText(decoder, "instruction", Outside());
    command.category = commandText(decoder, "category", command.category);
    command.tags = decoder.optional<QList<Outside>>("tags").value_or(QList<Outside>());
    command.parameters = decoder.optional<QList<Parameter>>("parameters").value_or(QList<Parameter>());
    // Only the loop settings mark a looping command; a top-level maxIterations is not one, nor, as the
    // runner writes it, loop settings that are no object.
    const bool runner = decoder.mode() == JSONDecoder::Mode::Runner;
    const std::optional<JSONValue> loopValue = decoder.optional<JSONValue>("loopConfig");
    // The first read only tells the kind of the value. Outside the runner's mode a value that is
    // no object still goes on to the typed read below.
    if (loopValue && (loopValue->isObject() || !runner)) {
        if (const auto loop = decoder.optional<CommandLoop>("loopConfig")) {
            command.maxIterations = loop->maxIterations;
            // The condition is kept only beside a count. Settings with a completionCondition but
            // no maxIterations leave both fields empty, so the command does not loop.
            if (loop->maxIterations)
                command.completionCondition = loop->completionCondition;
        }
    }
    command.builtin = decoder.optional<bool>("builtin").value_or(false);
    command.enabled = decoder.optional<bool>("enabled").value_or(true);
    command.updatedAt = decoder.optional<QDateTime>("updatedAt");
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
    // A listed key must match exactly, letter case included; "Docs" is not "docs" and is
    // capitalised as an unlisted key instead.
    for (const auto &[listed, label] : categories())
        if (listed == key)
            return label;
    // Words are separated by blanks, hyphens and underscores, which stay as they are; a label is
    // one line (a header, a tag, a picker's entry), so a line break reads as a space. A header
    // asks for it at each paint: only the start of a long category is worked on.
    QString label = OutsideText::elided(key, OutsideText::shownLimit);
    // The flag says that the next letter or digit opens a word: "code_REVIEW-x2" becomes
    // "Code_Review-X2". A digit opens a word too, so "2FA" becomes "2fa".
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

CommandExecution CommandExecution::decode(JSONDecoder &decoder)
{
    CommandExecution execution;
    decoder.readMember("id", execution.id, Wire::RowIdForm {});
    decoder.readMember("commandId", execution.commandId, Wire::Id {});
    decoder.readMember("status", execution.status, Wire::Id {});
    execution.parameters = decoder.optional<JSONValue>("parameters").value_or(JSONValue());
    execution.iterations = decoder.optional<qint64>("iterations").value_or(0);
    execution.maxIterations = decoder.optional<qint64>("maxIterations");
    QList<CommandPass> passes;
    decoder.readMember("iterationLog", passes, Wire::NoneIfOtherKind {});
    // The optional fields of a pass are settled here: one without a result gets an empty text, one
    // without conditionMet counts as not met, and a missing timestamp stays missing.
    for (const CommandPass &pass : std::as_const(passes))
        execution.log.append({ pass.iteration, pass.result.value_or(Outside()),
            pass.conditionMet.value_or(false), pass.timestamp });
    execution.result = decoder.optional<JSONValue>("result").value_or(JSONValue());
    execution.error = decoder.optional<Outside>("error");
    execution.startedAt = decoder.optional<QDateTime>("startedAt");
    execution.completedAt = decoder.optional<QDateTime>("completedAt");
    return execution;
}

} // namespace Pelorin
