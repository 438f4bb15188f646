#pragma once
// The relay's catalogue of what the user's computers can run: projects of every run kind and saved
// workflows with their inputs. Each reads several shapes of one entry (top-level keys, an "options"
// object, an embedded workflow document); only a missing or non-text identifier fails it.
#include "PelorinKit/Relay/RelayRead.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Pelorin::Relay {

struct RunnerProject
{
    struct Environment
    {
        QString name;
        std::optional<QString> url;
        friend bool operator==(const Environment &, const Environment &) = default;
    };
    struct Test
    {
        QString id;
        QString name;
        friend bool operator==(const Test &, const Test &) = default;
    };

    QString id;
    RunKind kind = RunKind::AppTest;
    QString name;
    std::optional<QString> description;
    std::optional<QString> url;
    std::optional<QString> githubRepo;
    QList<Environment> environments;
    QList<Test> tests;
    std::optional<QDateTime> lastTestedAt;
    bool archived = false;

    // An entry without a usable "kind" takes `requestedKind` (the kind the listing asked for), else
    // app test.
    static std::expected<RunnerProject, DecodingError> decode(
        const JSONValue &value, std::optional<RunKind> requestedKind = std::nullopt);

    // The address, else the repository, else the description.
    std::optional<QString> subtitle() const;

    friend bool operator==(const RunnerProject &, const RunnerProject &) = default;
};

struct RunnerWorkflow
{
    struct Input
    {
        enum class FieldType { String, Number, Boolean };

        QString name;
        FieldType type = FieldType::String;
        std::optional<QString> description;
        bool required = false;
        std::optional<AgentJSON> defaultValue; // JSON null included

        friend bool operator==(const Input &, const Input &) = default;
    };

    QString id;
    QString name;
    std::optional<QString> description;
    QList<Input> inputs;
    std::optional<QDateTime> updatedAt;

    static RunnerWorkflow decode(JSONDecoder &decoder);
    PELORIN_RELAY_DECODE(RunnerWorkflow)

    friend bool operator==(const RunnerWorkflow &, const RunnerWorkflow &) = default;
};

} // namespace Pelorin::Relay
