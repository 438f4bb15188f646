#pragma once
// The records with which the workflow library describes what it holds, built from a library file's
// document (leniently: a file is the user's, not a reply) or decoded strictly from a runner reply (a
// required member missing or of the wrong kind fails the reply). Plain values; equality and hashing
// take every field.
#include "RecordHash.h"
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace Pelorin {

// PUT /workflows/<id>: the version the runner recorded, when it says.
struct RecordedVersion
{
    std::optional<qint64> version;

    PELORIN_JSON_READ_RECORD(RecordedVersion)
    static constexpr FieldTable fields { field("version", &RecordedVersion::version) };
};

// The date that sorts records without one first.
QDateTime wfDistantPast();

// One input a workflow declares. Every field may be changed by its owner.
struct WorkflowInput
{
    Outside name; // identity
    Outside type { QStringLiteral("string") };
    std::optional<Outside> description;
    bool required = false;
    Outside defaultValue; // an editor's starting text
    QList<Outside> enumValues;

    // Nothing for a non-object or one whose "name" has no text form (an empty name is kept).
    static std::optional<WorkflowInput> fromJSON(const JSONValue &json);
    friend bool operator==(const WorkflowInput &, const WorkflowInput &) = default;
    friend size_t qHash(const WorkflowInput &i, size_t seed = 0) noexcept
    {
        return Internal::hashFields(
            seed, i.name, i.type, i.description, i.required, i.defaultValue, i.enumValues);
    }
};

// One definition of the runner's workflow registry. Required: "workflowId" (a non-empty string).
struct WFDefinition
{
    Outside workflowId;
    std::optional<Outside> workflowName;
    std::optional<QDateTime> updatedAt;

    static WFDefinition decode(JSONDecoder &decoder);
};

// One workflow of the library list: from a library file, or from the runner's registry.
struct WorkflowItem
{
    enum class Source { File, Registry };
    static QString sourceName(Source source); // "Library", "Runner registry"; also the label
    static std::optional<Source> sourceNamed(QStringView name);

    QString id; // identity
    Outside name;
    std::optional<Outside> description;
    std::optional<qint64> stepCount; // top-level steps; absent for registry items
    QList<WorkflowInput> inputs;
    QList<Outside> tags;
    std::optional<QString> projectId;
    bool hasSchedule = false; // set by the library store from its schedules
    bool scheduleEnabled = false;
    Source source = Source::File;
    std::optional<QUrl> fileURL;
    std::optional<QDateTime> updatedAt;
    std::optional<JSONValue> json; // a file item's whole document

    // `json` is the document already read from `file`; only the file's modification time is read here.
    static WorkflowItem fromFile(const QUrl &file, const JSONValue &json);
    // The same with the modification time the caller already has (invalid: none); reads nothing.
    static WorkflowItem fromFile(const QUrl &file, const JSONValue &json, const QDateTime &modified);
    static WorkflowItem fromRegistry(const WFDefinition &definition);

    QDateTime updatedSortKey() const { return updatedAt.value_or(wfDistantPast()); }
    qint64 stepSortKey() const { return stepCount.value_or(-1); }
    QString sourceLabel() const { return sourceName(source); }

    friend bool operator==(const WorkflowItem &, const WorkflowItem &) = default;
    friend size_t qHash(const WorkflowItem &i, size_t seed = 0) noexcept
    {
        seed = Internal::hashFields(seed, i.id, i.name, i.description, i.stepCount);
        seed = qHashRange(i.inputs.cbegin(), i.inputs.cend(), seed);
        return Internal::hashFields(seed, i.tags, i.projectId, i.hasSchedule, i.scheduleEnabled,
            int(i.source), i.fileURL, i.updatedAt, i.json);
    }
};

// A project of the runner, "Project" when it has no name. A project without an id is shown under a
// key of ours, but no request or document names it.
struct WFProject
{
    RowId id; // wire(): "id", as the runner gave it
    Outside name { QStringLiteral("Project") };
    std::optional<Outside> description;

    static WFProject decode(JSONDecoder &decoder);
    friend bool operator==(const WFProject &, const WFProject &) = default;
    friend size_t qHash(const WFProject &p, size_t seed = 0) noexcept
    {
        return Internal::hashFields(seed, p.id.key(), p.id.isMade(), p.name, p.description);
    }
};

// The schedule of one workflow; its identity is the workflow's id. Required, as the schedules list
// acts on it: "workflowId" (a non-empty string or a number). Without a "timezone" it runs in UTC;
// without "cronExpr" its expression is empty, without "enabled" it is off.
struct WFSchedule
{
    Outside workflowId;
    Outside workflowName;
    Outside cronExpr;
    Outside timezone = Outside(QStringLiteral("UTC"));
    bool enabled = false;
    std::optional<QDateTime> lastRunAt;
    std::optional<QDateTime> nextRunAt;
    JSONValue workflowJson; // null when the runner gave none

    static WFSchedule decode(JSONDecoder &decoder);
    QDateTime lastRunSortKey() const { return lastRunAt.value_or(wfDistantPast()); }
    friend bool operator==(const WFSchedule &, const WFSchedule &) = default;
    friend size_t qHash(const WFSchedule &s, size_t seed = 0) noexcept
    {
        return Internal::hashFields(seed, s.workflowId, s.workflowName, s.cronExpr, s.timezone, s.enabled,
            s.lastRunAt, s.nextRunAt, s.workflowJson);
    }
};

// One saved version from a workflow's history on the runner: a version without its number is version 0,
// one without "workflowJson" holds a null document.
struct WFVersion
{
    qint64 id = 0; // identity: "id", else "version"
    qint64 version = 0;
    std::optional<QDateTime> savedAt;
    std::optional<Outside> label;
    JSONValue workflow;

    static WFVersion decode(JSONDecoder &decoder);
    friend bool operator==(const WFVersion &, const WFVersion &) = default;
    friend size_t qHash(const WFVersion &v, size_t seed = 0) noexcept
    {
        return Internal::hashFields(seed, v.id, v.version, v.savedAt, v.label, v.workflow);
    }
};

// A workflow's history as the runner answers it, newest first: the list decodes whole or fails.
using WFHistory = ListUnder<"history", WFVersion>;

// The library's three lists as the runner answers them: each decodes whole or fails.
using LibraryDefinitions = ListUnder<"definitions", WFDefinition>;
using LibraryProjects = ListUnder<"projects", WFProject>;
using LibrarySchedules = ListUnder<"schedules", WFSchedule>;

// A run started (POST /runs, a resume): the run's id in text form, when the reply is an object
// naming one. A start answered in any other form is still done (read as IfObject<WFStartedRun>).
struct WFStartedRun
{
    std::optional<QString> runId;

    static constexpr FieldTable fields { field("runId", &WFStartedRun::runId) };
};

} // namespace Pelorin
