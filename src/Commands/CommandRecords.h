#pragma once
// The commands library's records as the runner reports them: a reusable agent command with its
// typed parameters and optional loop settings, and one execution of a command with its passes.
// Each decodes strictly: a member of the wrong type, or a required one left out, fails the record
// (and so its list); members the runner may leave out take the defaults below. A command or an
// execution without an id still shows under an id made here (a RowId), which no request names. Plain values;
// equality takes every field. A parameter's `id` is ours alone: never read, never written.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace Pelorin {

// A command's loop settings, under its "loopConfig".
struct CommandLoop
{
    std::optional<qint64> maxIterations;
    std::optional<Outside> completionCondition;

    PELORIN_JSON_READ_RECORD(CommandLoop)
    static constexpr FieldTable fields {
        field("maxIterations", &CommandLoop::maxIterations),
        field("completionCondition", &CommandLoop::completionCondition),
    };
};

// One pass of a looping run, in an execution's "iterationLog"; one that is no object is a pass of
// its defaults.
struct CommandPass
{
    qint64 iteration = 0;
    std::optional<Outside> result;
    std::optional<bool> conditionMet;
    std::optional<QDateTime> timestamp;

    static constexpr bool anyValue = true;

    PELORIN_JSON_READ_RECORD(CommandPass)
    static constexpr FieldTable fields {
        field("iteration", &CommandPass::iteration),
        field("result", &CommandPass::result),
        field("conditionMet", &CommandPass::conditionMet),
        field("timestamp", &CommandPass::timestamp),
    };
};

struct RunnerCommand
{
    struct Parameter
    {
        QUuid id = QUuid::createUuid();
        Outside name;
        Outside description;
        Outside type { QStringLiteral("string") };
        Outside defaultValue;
        bool required = false;

        // "name" required; "default" a text, number or boolean, kept as text.
        static Parameter decode(JSONDecoder &decoder);
        // The runner's form for a save: name, description, type and required always; "default" only
        // when the default is not empty, as a number or boolean for those types.
        JSONValue json() const;
        friend bool operator==(const Parameter &, const Parameter &) = default;
    };

    RowId id; // wire(): the runner's id, the only one requests name
    Outside name { QStringLiteral("Command") };
    Outside slug;
    Outside description;
    Outside instruction;
    Outside category { QStringLiteral("general") };
    QList<Outside> tags;
    QList<Parameter> parameters;
    std::optional<qint64> maxIterations; // from "loopConfig" only; present: a looping command
    std::optional<Outside> completionCondition;
    bool builtin = false;
    bool enabled = true;
    std::optional<QDateTime> updatedAt;

    static RunnerCommand decode(JSONDecoder &decoder);
    QString identity() const { return id.wire(); }

    // The eight category keys with their labels, in picker order.
    static const QList<std::pair<QString, QString>> &categories();
    // The label of a listed key; any other key capitalised word by word.
    static QString categoryLabel(const QString &key);
    static QString categoryLabel(const Outside &key) { return categoryLabel(key.wire()); }

    friend bool operator==(const RunnerCommand &, const RunnerCommand &) = default;
};

struct CommandExecution
{
    struct Iteration
    {
        qint64 iteration = 0;
        Outside result;
        bool conditionMet = false;
        std::optional<QDateTime> timestamp;
        friend bool operator==(const Iteration &, const Iteration &) = default;
    };

    RowId id;
    Outside commandId; // required: the runs shown under a command are found by it
    Outside status; // required
    JSONValue parameters; // whole, of any kind
    qint64 iterations = 0;
    std::optional<qint64> maxIterations;
    QList<Iteration> log; // from "iterationLog"
    JSONValue result; // whole, of any kind
    std::optional<Outside> error;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;

    static CommandExecution decode(JSONDecoder &decoder);
    friend bool operator==(const CommandExecution &, const CommandExecution &) = default;
};

} // namespace Pelorin
