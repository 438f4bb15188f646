#include "Notifications/RunnerNotification.h"

#include <algorithm>

namespace Pelorin {

std::optional<RunnerNotification> RunnerNotification::fromJSON(const JSONValue &json, const QDateTime &now)
{
    if (!json.isObject() || json.count() == 0)
        return std::nullopt;
    const std::optional<QString> id = json["id"].string();
    if (!id)
        return std::nullopt;
    RunnerNotification notification;
    notification.id = *id;
    notification.type = json["type"].string().value_or(notification.type);
    notification.title = json["title"].string().value_or(notification.title);
    notification.body = json["body"].string().value_or(QString());
    notification.read = json["read"].boolValue().value_or(false);
    notification.createdAt = json["createdAt"].date().value_or(now);
    const JSONValue metadata = json["metadata"];
    notification.metadata = metadata;
    if (const std::optional<QString> text = metadata.string()) {
        if (std::optional<JSONValue> parsed = JSONValue::parse(text->toUtf8()))
            notification.metadata = std::move(*parsed);
    }
    return notification;
}

std::optional<NotificationRoute> RunnerNotification::route() const
{
    if (!metadata.isObject())
        return std::nullopt;
    const QString runId = metadata["runId"].string().value_or(QString());
    if (runId.isEmpty())
        return std::nullopt;
    if (type.startsWith(u"beta_test"))
        return NotificationRoute { NotificationRoute::Kind::BetaTest, runId };
    if (metadata["kind"].string() == u"app" || type.startsWith(u"app_test"))
        return NotificationRoute { NotificationRoute::Kind::AppTest, runId };
    if (type.startsWith(u"workflow"))
        return NotificationRoute { NotificationRoute::Kind::Workflow, runId };
    return std::nullopt;
}

RunnerNotification::Symbol RunnerNotification::symbol() const
{
    if (type == u"workflow_completed")
        return { QStringLiteral("checkmark.circle.fill"), NamedColor::Green };
    if (type == u"workflow_failed")
        return { QStringLiteral("xmark.octagon.fill"), NamedColor::Red };
    if (type == u"beta_test_completed")
        return { QStringLiteral("ladybug.fill"), NamedColor::Purple };
    if (type == u"performance_budget_breach")
        return { QStringLiteral("gauge.with.dots.needle.100percent"), NamedColor::Orange };
    return { QStringLiteral("bell.fill"), NamedColor::Accent };
}

void RunnerNotification::sortNewestFirst(QList<RunnerNotification> &notifications)
{
    std::stable_sort(notifications.begin(), notifications.end(),
        [](const RunnerNotification &a, const RunnerNotification &b) { return a.createdAt > b.createdAt; });
}

} // namespace Pelorin
