#include "BetaTesting/BetaFlow.h"

#include "BetaTesting/BetaRecordReading.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "Shared/OutsideText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace BetaRecordReading;

namespace {

QList<JSONValue> flowArray(const JSONValue &json)
{
    return json.isArray() ? json.elements() : QList<JSONValue>();
}

template<typename T> QList<T> readFlowList(const JSONValue &json)
{
    QList<T> result;
    for (const JSONValue &element : flowArray(json))
        result.append(T::fromJSON(element));
    return result;
}

} // namespace

BetaFlow::User BetaFlow::User::fromJSON(const JSONValue &json)
{
    User user;
    user.key = json["id"].string().value_or(BetaTesting::newId());
    user.name = text(json, "name", u"User"_s);
    user.role = text(json, "role", QString());
    return user;
}

BetaFlow::Action BetaFlow::Action::fromJSON(const JSONValue &json)
{
    Action action;
    action.userId = text(json, "userId", QString());
    action.action = text(json, "action", u"navigate"_s);
    action.selector = text(json, "selector", QString());
    action.value = text(json, "value", QString());
    action.syncPointId = text(json, "syncPointId", QString());
    return action;
}

BetaFlow::SyncPoint BetaFlow::SyncPoint::fromJSON(const JSONValue &json)
{
    SyncPoint point;
    point.id = json["id"].string().value_or(BetaTesting::newId());
    point.name = text(json, "name", u"Sync"_s);
    point.requiredUsers = json["requiredUsers"].stringArray();
    return point;
}

BetaFlow BetaFlow::fromJSON(const JSONValue &json)
{
    BetaFlow flow;
    flow.id = text(json, "id", QString());
    flow.name = text(json, "name", QString());
    flow.description = text(json, "description", QString());
    flow.users = readFlowList<User>(json["userProfiles"]);
    flow.actions = readFlowList<Action>(json["actions"]);
    flow.syncPoints = readFlowList<SyncPoint>(json["syncPoints"]);
    flow.timeoutMs = json["timeoutMs"].intValue().value_or(60000);
    return flow;
}

BetaFlow BetaFlow::blank()
{
    BetaFlow flow;
    for (const auto &[key, name] : { std::pair(u"u1"_s, u"Alice"_s), std::pair(u"u2"_s, u"Bob"_s) }) {
        User user;
        user.key = key;
        user.name = name;
        user.role = u"buyer"_s;
        flow.users.append(user);
        Action action;
        action.userId = key;
        action.value = u"/"_s;
        flow.actions.append(action);
    }
    return flow;
}

JSONValue BetaFlow::json() const
{
    QList<JSONValue> userList;
    for (const User &user : users)
        userList.append(JSONValue::object({ { u"id"_s, user.key }, { u"name"_s, user.name },
            { u"role"_s, JSONValue::optionalString(user.role) } }));
    QList<JSONValue> actionList;
    for (const Action &action : actions) {
        QList<JSONValue::Member> members { { u"userId"_s, action.userId }, { u"action"_s, action.action } };
        for (const auto &[key, value] : { std::pair(u"selector"_s, &action.selector),
                 std::pair(u"value"_s, &action.value), std::pair(u"syncPointId"_s, &action.syncPointId) })
            if (!value->isEmpty())
                members.append({ key, *value });
        actionList.append(JSONValue::object(std::move(members)));
    }
    QList<JSONValue> pointList;
    for (const SyncPoint &point : syncPoints)
        pointList.append(JSONValue::object({ { u"id"_s, point.id }, { u"name"_s, point.name },
            { u"requiredUsers"_s, JSONValue::strings(point.requiredUsers) } }));
    return JSONValue::object({
        { u"name"_s, name },
        { u"description"_s, description },
        { u"timeoutMs"_s, JSONValue(timeoutMs) },
        { u"userProfiles"_s, JSONValue::array(std::move(userList)) },
        { u"actions"_s, JSONValue::array(std::move(actionList)) },
        { u"syncPoints"_s, JSONValue::array(std::move(pointList)) },
    });
}

QList<JSONValue> BetaFlow::sortedRuns(QList<JSONValue> runs)
{
    QList<std::pair<QDateTime, JSONValue>> keyed;
    keyed.reserve(runs.size());
    for (JSONValue &run : runs)
        keyed.append({ run["startedAt"].date().value_or(BetaTesting::distantPast()), std::move(run) });
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<JSONValue> sorted;
    sorted.reserve(keyed.size());
    for (auto &entry : keyed)
        sorted.append(std::move(entry.second));
    return sorted;
}

BetaFlow::ResultLine BetaFlow::userResultLine(const JSONValue &result)
{
    const QList<JSONValue> steps = flowArray(result["actions"]);
    qsizetype failures = 0;
    std::optional<QString> firstError;
    for (const JSONValue &step : steps) {
        // Only a "success" that reads as false fails; a missing or unreadable one counts as done.
        if (!step.isObject() || step["success"].boolValue().value_or(true))
            continue;
        if (failures++ == 0)
            firstError = step["error"].string();
    }
    const std::optional<QString> user = result["userId"].string();
    const qsizetype ok = steps.size() - failures;
    QString line = user ? OutsideText::sentence(u"%1: %2/%3 actions ok"_s, *user, ok, steps.size())
                        : OutsideText::sentence(u"user: %1/%2 actions ok"_s, ok, steps.size());
    if (firstError)
        line += OutsideText::sentence(u" — %1"_s, *firstError);
    return { line, failures > 0 };
}

size_t qHash(const BetaFlow::User &user, size_t seed)
{
    return mixAll(seed, user.uid, user.key, user.name, user.role);
}

size_t qHash(const BetaFlow::Action &action, size_t seed)
{
    return mixAll(
        seed, action.uid, action.userId, action.action, action.selector, action.value, action.syncPointId);
}

size_t qHash(const BetaFlow::SyncPoint &point, size_t seed)
{
    return mixAll(seed, point.id, point.name, point.requiredUsers);
}

size_t qHash(const BetaFlow &flow, size_t seed)
{
    return mixAll(seed, flow.id, flow.name, flow.description, flow.users, flow.actions, flow.syncPoints,
        flow.timeoutMs);
}

} // namespace Pelorin
