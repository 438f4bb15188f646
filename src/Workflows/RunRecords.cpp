#include "RunRecords.h"

#include "LibraryRecords.h"
#include "PelorinKit/Fmt.h"

#include <QUuid>

namespace Pelorin {

WorkflowRun WorkflowRun::fromJSON(const JSONValue &json)
{
    WorkflowRun run;
    const std::optional<QString> id = json["id"].string();
    run.id = id ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces);
    run.workflowId = json["workflowId"].string().value_or(QString());
    run.workflowName = json["workflowName"].string().value_or(run.workflowName);
    run.status = json["status"].string().value_or(run.status);
    run.startedAt = json["startedAt"].date();
    run.completedAt = json["completedAt"].date();
    run.currentStepIndex = json["currentStepIndex"].intValue();
    run.totalSteps = json["totalSteps"].intValue().value_or(0);
    run.error = json["error"].string();
    run.dryRun = json["dryRun"].boolValue().value_or(false);
    run.resumedFromCheckpoint = json["resumedFromCheckpoint"].intValue();
    run.priority = json["priority"].string();
    return run;
}

QString WorkflowRun::progressLabel() const
{
    if (totalSteps <= 0)
        return QStringLiteral("—");
    const qint64 done
        = status == u"completed" ? totalSteps : std::min(currentStepIndex.value_or(0), totalSteps);
    return QString::number(done) + u'/' + QString::number(totalSteps);
}

QDateTime WorkflowRun::startedSortKey() const
{
    return startedAt.value_or(wfDistantPast());
}

WorkflowEventRow WorkflowEventRow::fromJSON(const JSONValue &json, const QString &fallbackID)
{
    return fromJSON(json, fallbackID, json["type"].string());
}

WorkflowEventRow WorkflowEventRow::fromJSON(
    const JSONValue &json, const QString &fallbackID, const std::optional<QString> &type)
{
    WorkflowEventRow row;
    row.id = json["id"].string().value_or(fallbackID);
    if (type)
        row.type = *type;
    row.stepIndex = json["stepIndex"].intValue();
    row.level = json["level"].string().value_or(row.level);
    row.at = json["timestamp"].date();
    const JSONValue payload = json["payload"];
    row.payload = payload;
    if (!payload.isObject())
        return row;
    row.stepType = payload["stepType"].string();
    for (const char *key : { "error", "message", "reasoning", "description", "workflowName" }) {
        if (std::optional<QString> text = payload[key].string()) {
            row.message = std::move(text);
            return row;
        }
    }
    if (const std::optional<double> ms = payload["durationMs"].doubleValue())
        row.message = Fmt::duration(ms);
    return row;
}

} // namespace Pelorin
