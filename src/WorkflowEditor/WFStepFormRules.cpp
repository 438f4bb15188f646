/*
 * Translates between a step's JSON and the values the form's controls show. The readers take a
 * step and a field and fall back to an empty value when the member is missing or of another shape;
 * the writers return a changed copy and leave the step they were given as it was. Nothing here
 * keeps state or touches the document, so the caller has to store the result. The writers share
 * one way in, where nullopt means that the member is taken out, and most use it so that an
 * optional field left empty leaves no trace in the file.
 */
#include "WFStepFormRules.h"

#include "WFPaneRules.h"
#include "Workflows/WorkflowJSON.h"

#include <QSet>

namespace Pelorin::WFStepFormRules {

namespace {

// A step that isn't an object can't hold members, so the first edit of a field starts from an
// empty object and the former value is not carried over.
JSONValue rulesObject(const JSONValue &step)
{
    return step.isObject() ? step : JSONValue::emptyObject();
}

JSONValue rulesSet(const JSONValue &step, const QString &key, std::optional<JSONValue> value)
{
    return wfSetting(rulesObject(step), key, std::move(value));
}

// Gives a map's value as one text: a bool, number or string as its plain text, and anything else,
// such as an array, as inline JSON.
QString rulesValueText(const JSONValue &value)
{
    if (value.isBool() || value.isNumber() || value.isString())
        return value.string().value_or(QString());
    return wfInline(value);
}

} // namespace

// Null when the step has no type or one the catalogue doesn't know; callers must test for it.
const WFStepKind *kindOf(const JSONValue &step)
{
    return WFStepCatalog::kind(step["type"].string());
}

QString label(const WFStepField &field)
{
    return field.required ? field.label + QStringLiteral(" *") : field.label;
}

QString text(const JSONValue &step, const WFStepField &field)
{
    return step[field.key].string().value_or(QString());
}

// Clearing an optional field removes its member, while a required one stays in the step as an
// empty string.
JSONValue withText(const JSONValue &step, const WFStepField &field, const QString &text)
{
    if (text.isEmpty() && !field.required)
        return rulesSet(step, field.key, std::nullopt);
    return rulesSet(step, field.key, JSONValue(text));
}

std::optional<qint64> integer(const JSONValue &step, const WFStepField &field)
{
    return step[field.key].intValue();
}

JSONValue withInteger(const JSONValue &step, const WFStepField &field, std::optional<qint64> value)
{
    return rulesSet(step, field.key, value ? std::optional(JSONValue(*value)) : std::nullopt);
}

std::optional<double> number(const JSONValue &step, const WFStepField &field)
{
    return step[field.key].doubleValue();
}

JSONValue withNumber(const JSONValue &step, const WFStepField &field, std::optional<double> value)
{
    return rulesSet(step, field.key, value ? std::optional(JSONValue::number(*value)) : std::nullopt);
}

// A missing member reads as off, the same as a stored false.
bool flag(const JSONValue &step, const WFStepField &field)
{
    return step[field.key].boolValue().value_or(false);
}

// Off is stored by leaving the member out, so turning a flag on and off again also removes a false
// that stood there before.
JSONValue withFlag(const JSONValue &step, const WFStepField &field, bool on)
{
    return rulesSet(step, field.key, on ? std::optional(JSONValue(true)) : std::nullopt);
}

// An optional field starts with "Default", whose value is empty. A stored value outside the
// options is added at the end, so the control can show it and doesn't have to drop it. Only this
// last entry depends on the step, and the form's combo box relies on that when it decides whether
// to refill.
QList<Pair> choices(const JSONValue &step, const WFStepField &field)
{
    QList<Pair> list;
    if (!field.required)
        list.append({ QStringLiteral("Default"), QString() });
    for (const QString &option : field.kind.options)
        list.append({ option, option });
    const QString current = text(step, field);
    if (!current.isEmpty() && !field.kind.options.contains(current))
        list.append({ current, current });
    return list;
}

// The empty value is that of "Default" and removes the member, so the step goes back to having no
// choice of its own.
JSONValue withChoice(const JSONValue &step, const WFStepField &field, const QString &value)
{
    return rulesSet(step, field.key, value.isEmpty() ? std::nullopt : std::optional(JSONValue(value)));
}

QString listText(const JSONValue &step, const WFStepField &field)
{
    return step[field.key].stringArray().join(QStringLiteral(", "));
}

// Text that yields no items removes an optional member but leaves an empty array for a required
// one.
JSONValue withListText(const JSONValue &step, const WFStepField &field, const QString &text)
{
    const QStringList items = WFInputsRules::commaList(text);
    if (items.isEmpty() && !field.required)
        return rulesSet(step, field.key, std::nullopt);
    return rulesSet(step, field.key, JSONValue::strings(items));
}

// Sorted by name, so the rows don't depend on the order of members in the file. The sort is
// stable: members with equal names keep their order. Anything but an object gives no pairs.
QList<Pair> pairs(const JSONValue &step, const WFStepField &field)
{
    QList<Pair> list;
    const JSONValue map = step[field.key];
    if (map.isObject()) {
        for (const JSONValue::Member &member : map.members())
            list.append({ member.first, rulesValueText(member.second) });
    }
    std::stable_sort(
        list.begin(), list.end(), [](const Pair &a, const Pair &b) { return a.first < b.first; });
    return list;
}

// A row without a name is skipped, so one that is still being filled in doesn't reach the step.
// The values are written as strings, also those that pairs() read from a number or an array. With
// no named rows left, an optional member is removed and a required one becomes an empty object.
JSONValue withPairs(const JSONValue &step, const WFStepField &field, const QList<Pair> &pairs)
{
    QList<JSONValue::Member> members;
    for (const Pair &pair : pairs) {
        if (!pair.first.isEmpty())
            members.append({ pair.first, JSONValue(pair.second) });
    }
    if (members.isEmpty() && !field.required)
        return rulesSet(step, field.key, std::nullopt);
    return rulesSet(step, field.key, JSONValue::object(members));
}

// Starts from a new step of the wanted type and copies over the old members that type can hold.
// For a kind with fields a and b, an old step with a and c passes on a, loses c, and b stays as
// newStep() made it. Returns nullopt when the step has that type already, so the caller can skip
// the write.
std::optional<JSONValue> converted(const JSONValue &step, const WFStepKind &kind)
{
    if (step["type"].string() == kind.type)
        return std::nullopt;
    JSONValue next = WFStepCatalog::newStep(kind.type);
    QSet<QString> kept;
    for (const WFStepField &field : kind.fields)
        kept.insert(field.key);
    // The execution options belong to steps of any kind, so they survive each conversion.
    for (const WFStepField &field : WFStepCatalog::commonFields())
        kept.insert(field.key);
    for (const QString &slot : kind.slots)
        kept.insert(slot);
    if (kind.hasBranches)
        kept.insert(QStringLiteral("branches"));
    if (step.isObject()) {
        for (const JSONValue::Member &member : step.members()) {
            if (!kept.contains(member.first))
                continue;
            // A null in the old step is passed on as a removal, so it also clears what newStep()
            // may have put under that name.
            next = wfSetting(
                next, member.first, member.second.isNull() ? std::nullopt : std::optional(member.second));
        }
    }
    return next;
}

// A missing member or one that isn't an array counts as no branches.
QList<JSONValue> branches(const JSONValue &step)
{
    const JSONValue list = step["branches"];
    return list.isArray() ? list.elements() : QList<JSONValue>();
}

// An empty list is stored as an empty array; the member is not removed.
JSONValue withBranches(const JSONValue &step, const QList<JSONValue> &branches)
{
    return rulesSet(step, QStringLiteral("branches"), JSONValue::array(branches));
}

JSONValue withoutMember(const JSONValue &step, const QString &key)
{
    return rulesSet(step, key, std::nullopt);
}

} // namespace Pelorin::WFStepFormRules
