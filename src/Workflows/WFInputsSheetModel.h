#pragma once
// What the sheet that asks for a workflow's declared inputs before a run holds: the text the user
// set per input (the input's default shows until then), whether Run may be pressed, and the typed
// values Run hands over. Texts only until Run; a new sheet starts from the defaults again. Shared by
// the editor and the workflows page. Main thread.
#include "LibraryRecords.h"
#include "Shared/JSONValue.h"
#include "Shared/OutsideText.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace Pelorin {

class WFInputsSheetModel : public QObject
{
    Q_OBJECT
public:
    enum class Control { Toggle, Picker, Text };

    WFInputsSheetModel(Outside name, QList<WorkflowInput> inputs, QObject *parent = nullptr);

    const Outside &name() const { return m_name; }
    QString title() const { return OutsideText::sentence(QStringLiteral("Run %1"), m_name); }
    const QList<WorkflowInput> &inputs() const { return m_inputs; }

    // "boolean" (exact) is a toggle, an input with allowed values a picker, anything else a field.
    static Control control(const WorkflowInput &input);
    // The name, with " *" when required.
    static QString label(const WorkflowInput &input);
    // "true", "1", "yes" and "on", ignoring case.
    static bool isTruthy(const QString &text);
    // The JSON value of an input's text by its type: a number when the whole text is one, true or
    // false for "boolean", else the text.
    static JSONValue valueFrom(const WorkflowInput &input, const QString &text);

    // The text set for input `index`'s name, else its default. Inputs that share a name share it.
    Outside text(qsizetype index) const;
    void setText(qsizetype index, const Outside &text);
    bool toggleOn(qsizetype index) const { return isTruthy(text(index).wire()); }

    // Off while a required input is empty or a number input holds text that is no number (spaces
    // count: nothing is trimmed).
    bool canRun() const;
    // Every input with a non-empty text, typed, under its name; of repeated names the later wins.
    JSONValue values() const;

Q_SIGNALS:
    void changed();

private:
    Outside m_name;
    QList<WorkflowInput> m_inputs;
    QHash<QString, Outside> m_values;
};

} // namespace Pelorin
