/*
 * Turns a scenario and its steps from JSON into editable drafts and back. Reading splits a
 * document in two: modelled members go into fields, the rest into extra. Writing starts from extra
 * and lays the fields over it, so a field wins over an extra member of the same name. A scenario
 * decodes and writes its steps through the step's own functions. The lookup tables beside them
 * serve the choice of an action and its inputs; neither reading nor writing consults them.
 */
#include "TestingKit/AppTestScenarios.h"

#include "Shared/TextTrim.h"
#include "TestingKit/AppTestRecords.h"
#include "TestingKit/TestingWire.h"

namespace Pelorin {

namespace {

// Copies all members, then removes the modelled names. The map sorts by name and holds one value
// for each, so a name repeated in the document keeps its last value. Anything but an object gives
// an empty map.
QMap<QString, JSONValue> unmodelled(const JSONValue &json, std::initializer_list<const char *> modelled)
{
    QMap<QString, JSONValue> extra;
    if (!json.isObject())
        return extra;
    for (const JSONValue::Member &member : json.members())
        extra.insert(member.first, member.second);
    for (const char *key : modelled)
        extra.remove(QString::fromLatin1(key));
    return extra;
}

// Members come out in name order, not in the order the document had them.
QList<JSONValue::Member> membersOf(const QMap<QString, JSONValue> &extra)
{
    QList<JSONValue::Member> members;
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        members.append({ it.key(), it.value() });
    return members;
}

// Sets `key`, replacing a member of the same name.
void putMember(QList<JSONValue::Member> &members, const QString &key, JSONValue value)
{
    // Replacing in place keeps the member's position; a new name goes to the end.
    for (JSONValue::Member &member : members) {
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    }
    members.append({ key, std::move(value) });
}

void dropMember(QList<JSONValue::Member> &members, const QString &key)
{
    members.removeIf([&](const JSONValue::Member &member) { return member.first == key; });
}

} // namespace

// ---- step ----

AppTestStepDraft AppTestStepDraft::decode(JSONDecoder &decoder)
{
    using Wire::OrDefault;
    // The draft gets a fresh random id here, and the defaulted operator== compares ids too, so two
    // readings of the same JSON give unequal steps.
    AppTestStepDraft step;
    decoder.readMember("action", step.action, OrDefault {});
    decoder.readMember("description", step.description, OrDefault {});
    decoder.readMember("selector", step.selector, OrDefault {});
    decoder.readMember("value", step.value, OrDefault {});
    decoder.readMember("expected", step.expected, OrDefault {});
    // This list has to match the keys read above. A key read but not listed would also be held in
    // extra, as a second copy that edits to the field don't reach.
    step.extra = unmodelled(decoder.value(), { "action", "description", "selector", "value", "expected" });
    return step;
}

// A step with action "click", selector "#a", an unmodelled "note" and nothing else is written as
// "note", "action", an empty "description" and "selector"; "value" and "expected" stay out.
JSONValue AppTestStepDraft::json() const
{
    QList<JSONValue::Member> members = membersOf(extra);
    putMember(members, QStringLiteral("action"), JSONValue(action.wire()));
    putMember(members, QStringLiteral("description"), JSONValue(description.wire()));
    const std::pair<QString, const Outside *> inputs[] = {
        { QStringLiteral("selector"), &selector },
        { QStringLiteral("value"), &value },
        { QStringLiteral("expected"), &expected },
    };
    // An empty input is removed rather than written as "". What counts is the text, not
    // inputsOf(): a value left over from an earlier action is still written.
    for (const auto &[key, input] : inputs) {
        if (input->isEmpty())
            dropMember(members, key);
        else
            putMember(members, key, JSONValue(input->wire()));
    }
    return JSONValue::object(std::move(members));
}

const QList<AppTestStepDraft::Group> &AppTestStepDraft::actions()
{
    static const QList<Group> table {
        { QStringLiteral("Navigation"),
            { "navigate", "wait", "wait_for_navigation", "scroll", "open_tab", "switch_tab", "close_tab" } },
        { QStringLiteral("Interaction"), { "click", "type", "hover", "select_option", "upload_file" } },
        { QStringLiteral("Assertions"),
            { "verify_text", "verify_element", "verify_url", "verify_screenshot", "verify_visual_element",
                "assert_no_console_errors", "assert_no_network_errors" } },
        { QStringLiteral("Checks"),
            { "check_accessibility", "check_security_headers", "check_broken_links", "api_request" } },
        { QStringLiteral("Environment"),
            { "set_viewport", "set_geolocation", "throttle_network", "mock_response", "set_color_scheme" } },
        { QStringLiteral("AI"), { "ai_act", "ai_extract", "ai_observe" } },
    };
    return table;
}

// The flags stand in the order selector, value, expected, so "verify_text" with { true, false,
// true } takes a selector and an expected text. An action in no row, such as "close_tab",
// "check_broken_links" or an unknown one, takes no input; a new action that needs some has to be
// added here as well as to actions().
AppTestStepDraft::Fields AppTestStepDraft::inputsOf(const Outside &action)
{
    static const QList<std::pair<QStringList, Fields>> table {
        { { "click", "hover", "verify_element", "verify_visual_element", "switch_tab" },
            { true, false, false } },
        { { "type", "select_option", "upload_file" }, { true, true, false } },
        { { "verify_text" }, { true, false, true } },
        { { "navigate", "open_tab", "wait", "scroll", "set_viewport", "set_geolocation", "throttle_network",
              "set_color_scheme", "ai_act", "ai_extract", "ai_observe" },
            { false, true, false } },
        { { "verify_url", "verify_screenshot" }, { false, false, true } },
        { { "api_request", "mock_response" }, { true, true, true } },
    };
    for (const auto &[names, fields] : table) {
        if (names.contains(action.wire()))
            return fields;
    }
    return {};
}

// Gives the hint for the value input. Actions without a hint of their own, such as "type" or
// "scroll", get the general one at the end, as do those that take no value.
QString AppTestStepDraft::valuePrompt(const Outside &action)
{
    if (action == u"navigate" || action == u"open_tab")
        return QStringLiteral("/path or https://\u2026");
    if (action == u"wait")
        return QStringLiteral("milliseconds");
    if (action == u"set_viewport")
        return QStringLiteral("1280x720");
    if (action == u"set_geolocation")
        return QStringLiteral("lat,lng");
    if (action == u"throttle_network")
        return QStringLiteral("slow3g | fast3g | offline");
    if (action == u"set_color_scheme")
        return QStringLiteral("light | dark");
    if (action == u"ai_act" || action == u"ai_extract" || action == u"ai_observe")
        return QStringLiteral("Instruction in plain English");
    return QStringLiteral("Value (supports ${VAR})");
}

// ---- scenario ----

AppTestSavedScenario AppTestSavedScenario::decode(JSONDecoder &decoder)
{
    using Wire::OrDefault;
    AppTestSavedScenario s;
    // Set before any member is read, so it holds even when "id" is absent; blank() leaves it
    // false.
    s.fromRunner = true;
    decoder.readMember("id", s.id, TestingWire::GivenId {});
    // The one text read without OrDefault, which is what makes it required.
    decoder.readMember("name", s.name);
    decoder.readMember("description", s.description, OrDefault {});
    decoder.readMember("route", s.route, OrDefault {});
    decoder.readMember("priority", s.priority, OrDefault {});
    decoder.readMember("steps", s.steps, OrDefault {});
    decoder.readMember("tags", s.tags, OrDefault {});
    decoder.readMember("suiteName", s.suiteName, OrDefault {});
    decoder.readMember("isEnabled", s.isEnabled, OrDefault {});
    decoder.readMember("isTemplate", s.isTemplate, OrDefault {});
    decoder.readMember("isPinned", s.isPinned, OrDefault {});
    decoder.readMember("isArchived", s.isArchived, OrDefault {});
    decoder.readMember("createdAt", s.createdAt, Wire::RunnerDate {});
    decoder.readMember("updatedAt", s.updatedAt, Wire::RunnerDate {});
    // "id", "createdAt" and "updatedAt" are listed although json() never writes them: left in
    // extra, they would go back out with the document.
    s.extra = unmodelled(decoder.value(),
        { "id", "name", "description", "route", "priority", "steps", "tags", "suiteName", "isEnabled",
            "isTemplate", "isPinned", "isArchived", "createdAt", "updatedAt" });
    return s;
}

// Neither the id, the dates nor fromRunner is written, so a caller that needs the id has to take
// it from the field.
JSONValue AppTestSavedScenario::json() const
{
    QList<JSONValue::Member> members = membersOf(extra);
    // Only the written text is trimmed; the name held in the draft stays as it was typed.
    putMember(members, QStringLiteral("name"), JSONValue(trimmedHorizontally(name.wire())));
    putMember(members, QStringLiteral("description"), JSONValue(description.wire()));
    putMember(
        members, QStringLiteral("route"), JSONValue(route.isEmpty() ? QStringLiteral("/") : route.wire()));
    putMember(members, QStringLiteral("priority"), JSONValue(priority.wire()));
    QList<JSONValue> stepDocuments;
    for (const AppTestStepDraft &step : steps)
        stepDocuments.append(step.json());
    putMember(members, QStringLiteral("steps"), JSONValue::array(std::move(stepDocuments)));
    QList<JSONValue> tagDocuments;
    for (const Outside &tag : tags)
        tagDocuments.append(JSONValue(tag.wire()));
    putMember(members, QStringLiteral("tags"), JSONValue::array(std::move(tagDocuments)));
    // Clearing the suite takes the member out of the document instead of sending an empty text.
    if (suiteName.isEmpty())
        dropMember(members, QStringLiteral("suiteName"));
    else
        putMember(members, QStringLiteral("suiteName"), JSONValue(suiteName.wire()));
    putMember(members, QStringLiteral("isEnabled"), JSONValue(isEnabled));
    putMember(members, QStringLiteral("isTemplate"), JSONValue(isTemplate));
    putMember(members, QStringLiteral("isPinned"), JSONValue(isPinned));
    putMember(members, QStringLiteral("isArchived"), JSONValue(isArchived));
    return JSONValue::object(std::move(members));
}

AppTestSavedScenario AppTestSavedScenario::blank()
{
    AppTestSavedScenario s;
    // Clears the default "Scenario", which would otherwise stand as the new scenario's name.
    s.name = {};
    AppTestStepDraft first;
    first.action = Outside(QStringLiteral("navigate"));
    first.description = Outside(QStringLiteral("Open the page"));
    s.steps = { first };
    return s;
}

int AppTestSavedScenario::priorityRank() const
{
    // The position in this list is the rank, so reordering it changes the result. "high" gives 1;
    // "High" is not found and gives 4, after "low".
    static const QStringList order { "critical", "high", "medium", "low" };
    const qsizetype index = order.indexOf(priority);
    return index < 0 ? 4 : int(index);
}

} // namespace Pelorin
