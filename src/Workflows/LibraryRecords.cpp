#include "LibraryRecords.h"

#include <QFileInfo>
#include <QUuid>

namespace Pelorin {

namespace {

QString newIdentity()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The text, or a new identity only when there is none: a UUID costs system randomness.
QString textOrNewIdentity(const JSONValue &value)
{
    std::optional<QString> text = value.string();
    return text ? std::move(*text) : newIdentity();
}

} // namespace

QDateTime wfDistantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

std::optional<WorkflowInput> WorkflowInput::fromJSON(const JSONValue &json)
{
    const std::optional<QString> name = json["name"].string();
    if (!json.isObject() || !name)
        return std::nullopt;
    WorkflowInput input;
    input.name = *name;
    input.type = json["type"].string().value_or(input.type);
    input.description = json["description"].string();
    input.required = json["required"].boolValue().value_or(false);
    input.defaultValue = json["default"].string().value_or(QString());
    input.enumValues = json["constraints"]["enumValues"].stringArray();
    return input;
}

QString WorkflowItem::sourceName(Source source)
{
    return source == Source::File ? QStringLiteral("Library") : QStringLiteral("Runner registry");
}

std::optional<WorkflowItem::Source> WorkflowItem::sourceNamed(QStringView name)
{
    for (Source source : { Source::File, Source::Registry }) {
        if (name == sourceName(source))
            return source;
    }
    return std::nullopt;
}

WorkflowItem WorkflowItem::fromFile(const QUrl &file, const JSONValue &json)
{
    return fromFile(file, json, QFileInfo(file.toLocalFile()).lastModified());
}

WorkflowItem WorkflowItem::fromFile(const QUrl &file, const JSONValue &json, const QDateTime &modified)
{
    const QString stem = QFileInfo(file.toLocalFile()).completeBaseName(); // backup.old.json -> backup.old
    WorkflowItem item;
    item.id = json["id"].string().value_or(stem);
    item.name = json["name"].string().value_or(stem);
    item.description = json["description"].string();
    const JSONValue steps = json["steps"];
    item.stepCount = steps.isArray() ? steps.count() : 0;
    for (const JSONValue &element : json["inputs"].elements()) {
        if (std::optional<WorkflowInput> input = WorkflowInput::fromJSON(element))
            item.inputs.append(std::move(*input));
    }
    item.tags = json["tags"].stringArray();
    item.projectId = json["projectId"].string();
    item.source = Source::File;
    item.fileURL = file;
    if (modified.isValid())
        item.updatedAt = modified.toUTC();
    item.json = json;
    return item;
}

WorkflowItem WorkflowItem::fromRegistry(const JSONValue &definition)
{
    WorkflowItem item;
    item.id = textOrNewIdentity(definition["workflowId"]);
    item.name = definition["workflowName"].string().value_or(item.id);
    item.source = Source::Registry;
    item.updatedAt = definition["updatedAt"].date();
    return item;
}

WFProject WFProject::fromJSON(const JSONValue &json)
{
    WFProject project;
    project.id = textOrNewIdentity(json["id"]);
    project.name = json["name"].string().value_or(project.name);
    project.description = json["description"].string();
    return project;
}

WFSchedule WFSchedule::fromJSON(const JSONValue &json)
{
    WFSchedule schedule;
    schedule.workflowId = json["workflowId"].string().value_or(QString());
    schedule.workflowName = json["workflowName"].string().value_or(schedule.workflowId);
    schedule.cronExpr = json["cronExpr"].string().value_or(QString());
    schedule.timezone = json["timezone"].string().value_or(schedule.timezone);
    schedule.enabled = json["enabled"].boolValue().value_or(false);
    schedule.lastRunAt = json["lastRunAt"].date();
    schedule.nextRunAt = json["nextRunAt"].date();
    schedule.workflowJson = json["workflowJson"];
    return schedule;
}

WFVersion WFVersion::fromJSON(const JSONValue &json)
{
    WFVersion version;
    version.version = json["version"].intValue().value_or(0);
    version.id = json["id"].intValue().value_or(version.version);
    version.savedAt = json["savedAt"].date();
    version.label = json["label"].string();
    version.workflow = json["workflowJson"];
    return version;
}

} // namespace Pelorin
