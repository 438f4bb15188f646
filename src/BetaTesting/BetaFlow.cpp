/*
 * Turns the runner's JSON into flows and runs, and a flow back into a request body. Decoding goes
 * top down: the flow's decode reads its lists through the nested decodes, and a run's decode
 * condenses its user results into finished lines of text. Most members left out take a default,
 * while a run's optional ones stay unset, so a missing value can be told from a real one. The
 * hashes cover the same fields as the defaulted comparisons.
 */
#include "BetaTesting/BetaFlow.h"

#include "BetaTesting/BetaRecordReading.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "Shared/OutsideText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace BetaRecordReading;

BetaFlow::User BetaFlow::User::decode(JSONDecoder &d)
{
    User user;
    // A user's key is the flow's own: one the runner left out is made here and saved with the flow.
    user.key = d.optional<Outside>("id").value_or(Outside(BetaTesting::newId()));
    user.name = orDefault(d, "name", Outside(u"User"_s));
    user.role = orDefault(d, "role", Outside());
    return user;
}

BetaFlow::Action BetaFlow::Action::decode(JSONDecoder &d)
{
    Action action;
    action.userId = orDefault(d, "userId", Outside());
    action.action = orDefault(d, "action", Outside(u"navigate"_s));
    action.selector = orDefault(d, "selector", Outside());
    action.value = orDefault(d, "value", Outside());
    action.syncPointId = orDefault(d, "syncPointId", Outside());
    return action;
}

BetaFlow::SyncPoint BetaFlow::SyncPoint::decode(JSONDecoder &d)
{
    SyncPoint point;
    // Actions refer to a sync point by this id and the editor renames and removes by it, so one
    // that arrives without an id gets a new one.
    point.id = d.optional<Outside>("id").value_or(Outside(BetaTesting::newId()));
    point.name = orDefault(d, "name", Outside(u"Sync"_s));
    point.requiredUsers = orDefault(d, "requiredUsers", QList<Outside>());
    return point;
}

BetaFlow BetaFlow::decode(JSONDecoder &d)
{
    BetaFlow flow;
    d.readMember("id", flow.id, Wire::Id {});
    flow.name = orDefault(d, "name", Outside());
    flow.description = orDefault(d, "description", Outside());
    flow.users = orDefault(d, "userProfiles", QList<User>());
    flow.actions = orDefault(d, "actions", QList<Action>());
    flow.syncPoints = orDefault(d, "syncPoints", QList<SyncPoint>());
    // The type is spelled out because the literal alone is an int, while timeoutMs holds 64 bits.
    flow.timeoutMs = orDefault<qint64>(d, "timeoutMs", 60000);
    return flow;
}

BetaFlow::UserResult BetaFlow::UserResult::decode(JSONDecoder &d)
{
    UserResult result;
    result.userId = d.optional<Outside>("userId");
    result.actions = orDefault(d, "actions", QList<Step>());
    return result;
}

BetaFlowRun BetaFlowRun::decode(JSONDecoder &d)
{
    BetaFlowRun run;
    run.status = orDefault(d, "status", Outside(u"pending"_s));
    d.readMember("startedAt", run.startedAt, Wire::RunnerDate {});
    run.findingsCount = d.optional<qint64>("findingsCount");
    run.runId = d.optional<Outside>("runId");
    run.error = d.optional<Outside>("error");
    // The steps are reduced to a line here and not kept in the run. Without "userResults" the list
    // is empty and the run has no user lines.
    for (const BetaFlow::UserResult &result : orDefault(d, "userResults", QList<BetaFlow::UserResult>()))
        run.users.append(BetaFlow::userResultLine(result));
    return run;
}

QList<BetaFlowRun> BetaFlowRun::sorted(QList<BetaFlowRun> runs)
{
    // A missing start counts as the distant past: starts of 10:00, none and 12:00 come out as
    // 12:00, 10:00, none. The comparison must stay a strict one, as the sort requires, and so two
    // missing starts compare as equal.
    std::stable_sort(runs.begin(), runs.end(), [](const BetaFlowRun &a, const BetaFlowRun &b) {
        return a.startedAt.value_or(BetaTesting::distantPast())
            > b.startedAt.value_or(BetaTesting::distantPast());
    });
    return runs;
}

BetaFlow BetaFlow::blank()
{
    BetaFlow flow;
    // The same key goes to the user and to the action's userId, which ties the two together. The
    // action's kind is not set here, so it stays the struct's "navigate".
    for (const auto &[key, name] : { std::pair(u"u1"_s, u"Alice"_s), std::pair(u"u2"_s, u"Bob"_s) }) {
        User user;
        user.key = Outside(key);
        user.name = Outside(name);
        user.role = Outside(u"buyer"_s);
        flow.users.append(user);
        Action action;
        action.userId = Outside(key);
        action.value = Outside(u"/"_s);
        flow.actions.append(action);
    }
    return flow;
}

JSONValue BetaFlow::json() const
{
    QList<JSONValue> userList;
    for (const User &user : users)
        userList.append(JSONValue::object({ { u"id"_s, user.key.wire() }, { u"name"_s, user.name.wire() },
            { u"role"_s, JSONValue::optionalString(user.role.wire()) } }));
    QList<JSONValue> actionList;
    for (const Action &action : actions) {
        QList<JSONValue::Member> members { { u"userId"_s, action.userId.wire() },
            { u"action"_s, action.action.wire() } };
        // The pairs point at the action's own texts instead of copying them. A click with the
        // selector "#buy", no value and no sync point is written with userId, action and selector
        // alone.
        for (const auto &[key, value] :
            { std::pair(u"selector"_s, &action.selector.wire()), std::pair(u"value"_s, &action.value.wire()),
                std::pair(u"syncPointId"_s, &action.syncPointId.wire()) })
            if (!value->isEmpty())
                members.append({ key, *value });
        actionList.append(JSONValue::object(std::move(members)));
    }
    QList<JSONValue> pointList;
    for (const SyncPoint &point : syncPoints)
        pointList.append(JSONValue::object({ { u"id"_s, point.id.wire() }, { u"name"_s, point.name.wire() },
            { u"requiredUsers"_s, JSONValue::strings(BetaTesting::wireTexts(point.requiredUsers)) } }));
    return JSONValue::object({
        { u"name"_s, name.wire() },
        { u"description"_s, description.wire() },
        { u"timeoutMs"_s, JSONValue(timeoutMs) },
        { u"userProfiles"_s, JSONValue::array(std::move(userList)) },
        { u"actions"_s, JSONValue::array(std::move(actionList)) },
        { u"syncPoints"_s, JSONValue::array(std::move(pointList)) },
    });
}

// Three steps with success true, false ("Timeout") and false give failures = 2 and ok = 3 - 2 = 1,
// hence "1/3 actions ok — Timeout" and failed set. A user without steps reads "0/0 actions ok" and
// has not failed.
BetaFlow::ResultLine BetaFlow::userResultLine(const UserResult &result)
{
    qsizetype failures = 0;
    std::optional<Outside> firstError;
    for (const UserResult::Step &step : result.actions) {
        // Only a "success" of false fails; a missing one counts as done.
        if (step.success.value_or(true))
            continue;
        // The post-increment makes this true for the first failure alone. If that step carries no
        // error text, the line shows none, even when a later failure has one.
        if (failures++ == 0)
            firstError = step.error;
    }
    const qsizetype total = result.actions.size();
    const qsizetype ok = total - failures;
    ShownText line;
    if (result.userId)
        line = firstError
            ? OutsideText::sentence(u"%1: %2/%3 actions ok — %4"_s, *result.userId, ok, total, *firstError)
            : OutsideText::sentence(u"%1: %2/%3 actions ok"_s, *result.userId, ok, total);
    else
        line = firstError ? OutsideText::sentence(u"user: %1/%2 actions ok — %3"_s, ok, total, *firstError)
                          : OutsideText::sentence(u"user: %1/%2 actions ok"_s, ok, total);
    return { line, failures > 0 };
}

size_t qHash(const BetaFlow::User &user, size_t seed)
{
    // Equal users must hash equally, so nothing may go in here that the comparison ignores. The
    // uid is part of both.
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
