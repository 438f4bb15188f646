/*
 * Turns a runner's JSON record into a notification and derives from it the run to open, the symbol
 * and the list order. decode() leaves a missing date invalid and fromRunner() fills it in
 * afterwards, so a caller of decode() alone needs dateIfUndated() to be sure of a date. route()
 * and symbol() are worked out afresh on each call.
 */
#include "Notifications/RunnerNotification.h"

#include <algorithm>

namespace Pelorin {

RunnerNotification RunnerNotification::decode(JSONDecoder &decoder)
{
    RunnerNotification notification;
    // Its text form, a boolean's too; an empty one names no notification the actions could address.
    decoder.readMember("id", notification.id, Wire::Sent {});
    // Checked only while nothing has failed, so an earlier error is not followed by this one.
    if (!decoder.failed() && notification.id.isEmpty())
        decoder.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("An empty identity"));
    notification.type = decoder.optional<Outside>("type").value_or(notification.type);
    notification.title = decoder.optional<Outside>("title").value_or(notification.title);
    notification.body = decoder.optional<Outside>("body").value_or(Outside());
    notification.read = decoder.optional<bool>("read").value_or(false);
    // Epoch numbers or ISO texts; without a date it is dated when read (read()).
    if (const std::optional<QDateTime> date
        = decoder.optional<JSONValue>("createdAt").value_or(JSONValue()).date())
        notification.createdAt = *date;
    const JSONValue metadata = decoder.optional<JSONValue>("metadata").value_or(JSONValue());
    notification.metadata = metadata;
    // A text that doesn't parse stays a text, and route() then finds no object and gives nothing.
    // The text {"runId":"7"} becomes an object whose runId is 7.
    if (const std::optional<QString> text = metadata.string()) {
        if (std::optional<JSONValue> parsed = JSONValue::parse(text->toUtf8()))
            notification.metadata = std::move(*parsed);
    }
    return notification;
}

std::optional<RunnerNotification> RunnerNotification::fromRunner(
    const JSONValue &json, const QDateTime &readAt)
{
    auto record = JSONDecoder::decode<RunnerNotification>(json, JSONDecoder::Mode::Runner);
    if (!record)
        return std::nullopt;
    record->dateIfUndated(readAt);
    return std::move(*record);
}

void RunnerNotification::dateIfUndated(const QDateTime &readAt)
{
    if (!createdAt.isValid())
        createdAt = readAt;
}

std::optional<NotificationRoute> RunnerNotification::route() const
{
    if (!metadata.isObject())
        return std::nullopt;
    const QString runId = metadata["runId"].string().value_or(QString());
    if (runId.isEmpty())
        return std::nullopt;
    // The order decides where the rules overlap: a type starting with beta_test opens a beta test
    // even when kind is app, and a workflow type with kind app opens an app test.
    if (type.wire().startsWith(u"beta_test"))
        return NotificationRoute { NotificationRoute::Kind::BetaTest, runId };
    if (metadata["kind"].string() == u"app" || type.wire().startsWith(u"app_test"))
        return NotificationRoute { NotificationRoute::Kind::AppTest, runId };
    if (type.wire().startsWith(u"workflow"))
        return NotificationRoute { NotificationRoute::Kind::Workflow, runId };
    return std::nullopt;
}

RunnerNotification::Symbol RunnerNotification::symbol() const
{
    // Whole names are compared here, where route() takes prefixes: workflow_started would open a
    // workflow yet get the bell.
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
    // Dates compare as instants, so 10:00 UTC ties with 12:00 at UTC+2.
    std::stable_sort(notifications.begin(), notifications.end(),
        [](const RunnerNotification &a, const RunnerNotification &b) { return a.createdAt > b.createdAt; });
}

} // namespace Pelorin
