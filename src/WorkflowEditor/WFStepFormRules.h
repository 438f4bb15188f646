#pragma once
// How the step form reads a field of the selected step and writes it back: one rule per field
// kind, each a pure function from the step (and the edit) to the new step. An emptied optional
// field, a switched-off toggle and the "Default" choice remove the member. Any thread.
#include "Shared/JSONValue.h"
#include "Workflows/WFStepCatalog.h"

#include <QList>
#include <QString>
#include <optional>

namespace Pelorin::WFStepFormRules {

using Pair = std::pair<QString, QString>;

// The kind of a step by its "type" text; null for none or an unknown type.
const WFStepKind *kindOf(const JSONValue &step);
// The label, with " *" when required.
QString label(const WFStepField &field);

// Text, multiline and code (and the workflow picker's field): the member's text form.
QString text(const JSONValue &step, const WFStepField &field);
JSONValue withText(const JSONValue &step, const WFStepField &field, const QString &text);
std::optional<qint64> integer(const JSONValue &step, const WFStepField &field);
JSONValue withInteger(const JSONValue &step, const WFStepField &field, std::optional<qint64> value);
std::optional<double> number(const JSONValue &step, const WFStepField &field);
JSONValue withNumber(const JSONValue &step, const WFStepField &field, std::optional<double> value);
bool flag(const JSONValue &step, const WFStepField &field);
JSONValue withFlag(const JSONValue &step, const WFStepField &field, bool on);
// The choices as (shown, value): "Default" (empty) unless required, the options, then a current
// value the field does not list.
QList<Pair> choices(const JSONValue &step, const WFStepField &field);
JSONValue withChoice(const JSONValue &step, const WFStepField &field, const QString &value);
QString listText(const JSONValue &step, const WFStepField &field); // "a, b"
JSONValue withListText(const JSONValue &step, const WFStepField &field, const QString &text);
// A map as (name, value text) pairs sorted by name; written back as string members, later keys win.
QList<Pair> pairs(const JSONValue &step, const WFStepField &field);
JSONValue withPairs(const JSONValue &step, const WFStepField &field, const QList<Pair> &pairs);

// The step converted to `kind`, keeping the members both use; nothing when it already is one.
std::optional<JSONValue> converted(const JSONValue &step, const WFStepKind &kind);
// "Branches" count and the slot rows of the nested-steps section.
QList<JSONValue> branches(const JSONValue &step);
JSONValue withBranches(const JSONValue &step, const QList<JSONValue> &branches);
JSONValue withoutMember(const JSONValue &step, const QString &key);

} // namespace Pelorin::WFStepFormRules
