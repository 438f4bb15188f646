/*
 * Builds the library's records from two kinds of source. The fromJSON and fromFile functions read
 * a user's document, where a missing optional member gives way to a default; the decode functions
 * read a runner's reply through a JSONDecoder. In decode, some fallbacks come from a field read
 * earlier, so the order of reads matters. Registry definitions become the same WorkflowItem as
 * files do, so one list can hold both.
 */
#include "LibraryRecords.h"

#include "Shared/JSONRecord.h"

#include <QFileInfo>

namespace Pelorin {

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
    input.name = Outside(*name);
    if (std::optional<QString> type = json["type"].string())
        input.type = Outside(std::move(*type));
    if (std::optional<QString> description = json["description"].string())
        input.description = Outside(std::move(*description));
    input.required = json["required"].boolValue().value_or(false);
    input.defaultValue = json["default"].text().value_or(Outside());
    for (QString &value : json["constraints"]["enumValues"].stringArray())
        input.enumValues.append(Outside(std::move(value)));
    return input;
}

QString WorkflowItem::sourceName(Source source)
{
    return source == Source::File ? QStringLiteral("Library") : QStringLiteral("Runner registry");
}

// Compares with what sourceName() gives, so the two directions can't drift apart; the match is
// exact, and other text gives nothing.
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
    // For a file that is gone, lastModified() is invalid, and the item then has no updatedAt.
    return fromFile(file, json, QFileInfo(file.toLocalFile()).lastModified());
}

WorkflowItem WorkflowItem::fromFile(const QUrl &file, const JSONValue &json, const QDateTime &modified)
{
    const QString stem = QFileInfo(file.toLocalFile()).completeBaseName(); // backup.old.json -> backup.old
    WorkflowItem item;
    // A document without an id goes by its file's name: deploy.json without one becomes "deploy",
    // so renaming that file gives the item another id.
    item.id = json["id"].string().value_or(stem);
    item.name = json["name"].text().value_or(Outside(stem));
    if (std::optional<QString> description = json["description"].string())
        item.description = Outside(std::move(*description));
    const JSONValue steps = json["steps"];
    // A file without a steps array counts 0 steps, not none: its sort key is 0, while a registry
    // item's absent count sorts as -1.
    item.stepCount = steps.isArray() ? steps.count() : 0;
    for (const JSONValue &element : json["inputs"].elements()) {
        // An input that fromJSON() refuses is left out, and the others are kept.
        if (std::optional<WorkflowInput> input = WorkflowInput::fromJSON(element))
            item.inputs.append(std::move(*input));
    }
    for (QString &tag : json["tags"].stringArray())
        item.tags.append(Outside(std::move(tag)));
    item.projectId = json["projectId"].string();
    item.source = Source::File;
    item.fileURL = file;
    if (modified.isValid())
        item.updatedAt = modified.toUTC();
    item.json = json;
    return item;
}

WFDefinition WFDefinition::decode(JSONDecoder &decoder)
{
    WFDefinition definition;
    decoder.readMember("workflowId", definition.workflowId, Wire::Id {});
    definition.workflowName = decoder.optional<Outside>("workflowName");
    definition.updatedAt = decoder.optional<QDateTime>("updatedAt");
    return definition;
}

// Registry definitions carry no document, so stepCount, json and fileURL stay absent, and an
// unnamed workflow shows its id as its name.
WorkflowItem WorkflowItem::fromRegistry(const WFDefinition &definition)
{
    WorkflowItem item;
    item.id = definition.workflowId.wire();
    item.name = definition.workflowName.value_or(definition.workflowId);
    item.source = Source::Registry;
    item.updatedAt = definition.updatedAt;
    return item;
}

WFProject WFProject::decode(JSONDecoder &decoder)
{
    WFProject project;
    decoder.readMember("id", project.id, Wire::RowIdForm {});
    decoder.readMember("name", project.name);
    project.description = decoder.optional<Outside>("description");
    return project;
}

WFSchedule WFSchedule::decode(JSONDecoder &decoder)
{
    WFSchedule schedule;
    decoder.readMember("workflowId", schedule.workflowId, Wire::Id {});
    // Falls back on the id, which must be read first.
    schedule.workflowName = decoder.optional<Outside>("workflowName").value_or(schedule.workflowId);
    // A schedule without its expression shows none, and without its switch is off: the Schedule tab
    // shows them so, and saves back only what the user saved there.
    schedule.cronExpr = decoder.optional<Outside>("cronExpr").value_or(Outside());
    // The fallback is the member's own initial value, UTC.
    schedule.timezone = decoder.optional<Outside>("timezone").value_or(schedule.timezone);
    schedule.enabled = decoder.optional<bool>("enabled").value_or(false);
    schedule.lastRunAt = decoder.optional<QDateTime>("lastRunAt");
    schedule.nextRunAt = decoder.optional<QDateTime>("nextRunAt");
    schedule.workflowJson = decoder.optional<JSONValue>("workflowJson").value_or(JSONValue());
    return schedule;
}

WFVersion WFVersion::decode(JSONDecoder &decoder)
{
    WFVersion version;
    decoder.readMember("version", version.version);
    // The number stands in for a missing id, so it must be read first: version 7 without an id
    // gets id 7.
    version.id = decoder.optional<qint64>("id").value_or(version.version);
    version.savedAt = decoder.optional<QDateTime>("savedAt");
    version.label = decoder.optional<Outside>("label");
    version.workflow = decoder.optional<JSONValue>("workflowJson").value_or(JSONValue());
    return version;
}

} // namespace Pelorin
