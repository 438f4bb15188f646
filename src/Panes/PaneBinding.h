#pragma once
// bindTo(control, value): shows the value in the control, follows its changes and writes the
// user's edits back, once, for as long as the control lives. Returns the control, so a pane
// declares it where the layout places it:
//
//   Form { tr("Appearance"), bindTo(new SegmentedControl, m_model->appearance()) }
//
// Updates from the value never echo back into it. Main thread.
#include "Panes/PaneValue.h"
#include "Shared/Outside.h"
#include "Widgets/ChoiceButtons.h"
#include "Widgets/StoredTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <concepts>

namespace Pelorin {

// A picker of exclusive choices: a segmented control or a radio group.
template<std::derived_from<ChoiceButtons> Control, typename T>
Control *bindTo(Control *control, const PaneChoice<T> &choice)
{
    QStringList labels;
    for (const auto &option : choice.options)
        labels.append(option.second);
    control->setOptions(labels);
    const auto show
        = [control, choice] { control->setCurrentIndex(int(choice.indexOf(choice.value.get()))); };
    show();
    choice.value.observe(control, show);
    QObject::connect(control, &ChoiceButtons::activated, control, [choice](int index) {
        if (index >= 0 && index < choice.options.size())
            choice.value.set(choice.options.at(index).first);
    });
    return control;
}

template<typename T> QComboBox *bindTo(QComboBox *control, const PaneChoice<T> &choice)
{
    {
        const QSignalBlocker block(control);
        control->clear();
        for (const auto &option : choice.options)
            control->addItem(option.second);
    }
    const auto show = [control, choice] {
        const QSignalBlocker block(control);
        control->setCurrentIndex(int(choice.indexOf(choice.value.get())));
    };
    show();
    choice.value.observe(control, show);
    QObject::connect(control, &QComboBox::activated, control, [choice](int index) {
        if (index >= 0 && index < choice.options.size())
            choice.value.set(choice.options.at(index).first);
    });
    return control;
}

inline QCheckBox *bindTo(QCheckBox *control, const PaneValue<bool> &value)
{
    const auto show = [control, value] {
        const QSignalBlocker block(control);
        control->setChecked(value.get());
    };
    show();
    value.observe(control, show);
    QObject::connect(control, &QCheckBox::clicked, control, [value](bool checked) { value.set(checked); });
    return control;
}

// The value is often a setting as the runner stores it: one too long for the field shows its start,
// read-only, and is kept as it is (Widgets/StoredTextEdit.h); no edit comes from it then.
inline QLineEdit *bindTo(QLineEdit *control, const PaneValue<QString> &value)
{
    // Set again only when it changed, which keeps the cursor while the user types.
    const auto show = [control, value] { keepStoredText(control, Outside(value.get())); };
    show();
    value.observe(control, show);
    QObject::connect(
        control, &QLineEdit::textEdited, control, [value](const QString &text) { value.set(text); });
    return control;
}

} // namespace Pelorin
