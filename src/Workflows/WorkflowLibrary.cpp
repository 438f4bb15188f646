#include "WorkflowLibrary.h"

#include "WorkflowJSON.h"
#include "WorkflowText.h"

namespace Pelorin {

JSONValue WorkflowLibrary::normalized(const JSONValue &document)
{
    const JSONValue base = document.isObject() ? document : JSONValue::object(QList<JSONValue::Member> {});
    QList<JSONValue::Member> changes;
    const std::optional<QString> id = base["id"].string();
    if (!id || !wfIsValidID(*id))
        changes.append({ QStringLiteral("id"), wfNewID(QStringLiteral("wf")) });
    const std::optional<QString> name = base["name"].string();
    if (!name || Internal::isBlankLine(*name))
        changes.append({ QStringLiteral("name"), "Untitled workflow" });
    const std::optional<qint64> version = base["version"].intValue();
    if (!version || *version <= 0)
        changes.append({ QStringLiteral("version"), 1 });
    if (base["steps"].isNull())
        changes.append({ QStringLiteral("steps"), JSONValue::array(QList<JSONValue> {}) });
    if (changes.isEmpty())
        return base;
    // One rebuild for all changes; a repeated key keeps its place and takes the later value.
    return JSONValue::object(base.members() + changes);
}

JSONValue WorkflowLibrary::runnerPayload(const JSONValue &document)
{
    if (!document.isObject())
        return JSONValue::object(QList<JSONValue::Member> {});
    JSONValue payload = document;
    for (const QString &key : localOnlyKeys()) {
        if (payload.contains(key))
            payload = wfSetting(payload, key, std::nullopt);
    }
    static const QSet<QString> review { QStringLiteral("requiresReview") };
    return wfRemovingKeys(payload, review);
}

const QSet<QString> &WorkflowLibrary::localOnlyKeys()
{
    static const QSet<QString> keys { QStringLiteral("projectId") };
    return keys;
}

} // namespace Pelorin
