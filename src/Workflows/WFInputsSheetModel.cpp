/*
 * Keeps the declared inputs unchanged and holds the user's edits apart from them, in a hash keyed
 * by the input's wire name. Reads go through text(), which prefers an edit over the default, so
 * canRun() and values() judge the same text. setText() is the one writer and signals `changed` so
 * that a view can ask canRun() again. Calling values() only after canRun() holds keeps text that
 * is no number out of a number input's value.
 */
#include "WFInputsSheetModel.h"

namespace Pelorin {

WFInputsSheetModel::WFInputsSheetModel(Outside name, QList<WorkflowInput> inputs, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_inputs(std::move(inputs))
{ }

WFInputsSheetModel::Control WFInputsSheetModel::control(const WorkflowInput &input)
{
    // Checked before the allowed values, so a "boolean" that also lists some is still a toggle.
    if (input.type == u"boolean")
        return Control::Toggle;
    if (!input.enumValues.isEmpty())
        return Control::Picker;
    return Control::Text;
}

QString WFInputsSheetModel::label(const WorkflowInput &input)
{
    return input.required ? OutsideText::sentence(tr("%1 *"), input.name) : input.name.shown();
}

bool WFInputsSheetModel::isTruthy(const QString &text)
{
    const QString lower = text.toLower();
    return lower == u"true" || lower == u"1" || lower == u"yes" || lower == u"on";
}

JSONValue WFInputsSheetModel::valueFrom(const WorkflowInput &input, const QString &text)
{
    if (input.type == u"number") {
        if (const std::optional<double> number = numericText(text))
            return JSONValue::number(*number);
        return JSONValue(text);
    }
    if (input.type == u"boolean")
        return JSONValue(isTruthy(text));
    return JSONValue(text);
}

Outside WFInputsSheetModel::text(qsizetype index) const
{
    if (index < 0 || index >= m_inputs.size())
        return {};
    const WorkflowInput &input = m_inputs.at(index);
    // An edit to empty text still counts as set: clearing a field does not bring its default back.
    const auto it = m_values.constFind(input.name.wire());
    return it != m_values.cend() ? *it : input.defaultValue;
}

void WFInputsSheetModel::setText(qsizetype index, const Outside &text)
{
    if (index < 0 || index >= m_inputs.size())
        return;
    const QString &name = m_inputs.at(index).name.wire();
    const auto it = m_values.constFind(name);
    // Setting the same text again stays silent, which stops a view that writes back on `changed`
    // from looping. The first edit is stored and signalled even when it equals the default.
    if (it != m_values.cend() && *it == text)
        return;
    m_values.insert(name, text);
    Q_EMIT changed();
}

bool WFInputsSheetModel::canRun() const
{
    for (qsizetype i = 0; i < m_inputs.size(); ++i) {
        const QString current = text(i).wire();
        if (m_inputs.at(i).required && current.isEmpty())
            return false;
        // An optional number left empty passes here, and values() then leaves it out.
        if (m_inputs.at(i).type == u"number" && !current.isEmpty() && !numericText(current))
            return false;
    }
    return true;
}

JSONValue WFInputsSheetModel::values() const
{
    QList<JSONValue::Member> members;
    for (qsizetype i = 0; i < m_inputs.size(); ++i) {
        const QString current = text(i).wire();
        // An untouched toggle without a default is therefore absent from the object, not false.
        if (!current.isEmpty())
            members.append({ m_inputs.at(i).name.wire(), valueFrom(m_inputs.at(i), current) });
    }
    return JSONValue::object(std::move(members));
}

} // namespace Pelorin

#include "moc_WFInputsSheetModel.cpp"
