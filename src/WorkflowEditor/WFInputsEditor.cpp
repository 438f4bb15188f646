/*
 * Shows one group of fields per workflow input and turns each change by the user into a new whole
 * document. A field's signal runs a WFInputsRules function on the current document, write() hands
 * the result to the editor model, and the model's documentChanged signal leads back to refresh().
 * Widgets are rebuilt only when the number of inputs changes; otherwise the refreshers that
 * rebuild() stored copy values into the existing widgets. A section knows its input by index
 * alone, so the document stays the one source of values.
 */
#include "WFInputsEditor.h"

#include "WFPaneRules.h"
#include "WFPaneWidgets.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Pointer.h"
#include "WorkflowEditorModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Pelorin {

WFInputsEditor::WFInputsEditor(WorkflowEditorModel &editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->addWidget(WFPaneWidgets::note(
        QStringLiteral("Inputs are asked for when the workflow starts and are available to "
                       "every step as {{name}} or vars.name."),
        content));
    // The sections have a layout of their own, so rebuild() can empty it without touching the note
    // above or the Add button below.
    m_sections = new QVBoxLayout;
    column->addLayout(m_sections);
    auto *add = new QPushButton(Icons::get(QStringLiteral("plus")), QStringLiteral("Add Input"), content);
    connect(add, &QPushButton::clicked, this, [this] { write(WFInputsRules::add(m_editor.doc())); });
    column->addWidget(add, 0, Qt::AlignLeft);
    column->addStretch();
    WFPaneWidgets::scroll(this, content);
    connect(&m_editor, &WorkflowEditorModel::documentChanged, this, &WFInputsEditor::refresh);
    // m_shownCount starts at -1, so this first call rebuilds even when the workflow has no inputs.
    refresh();
}

// Replaces the whole document, so callers derive doc from m_editor.doc() at the moment of the
// edit; a copy kept from earlier would undo changes made since.
void WFInputsEditor::write(const JSONValue &doc)
{
    m_editor.setDocument(QStringLiteral("Edit Inputs"), QStringLiteral("inputs"), doc);
}

void WFInputsEditor::refresh()
{
    // Only the count is compared. Moving input 2 up leaves the count as it was, so the same
    // widgets stay and sections 1 and 2 just show each other's former values.
    if (WFInputsRules::inputs(m_editor.doc()).size() != m_shownCount)
        rebuild();
    // This also fills the widgets a rebuild has just made, which start out blank.
    for (const auto &refresher : m_refreshers)
        refresher();
}

void WFInputsEditor::rebuild()
{
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old refreshers hold pointers to the widgets deleted above, so they have to go before
    // refresh() runs its loop.
    m_refreshers.clear();
    m_shownCount = WFInputsRules::inputs(m_editor.doc()).size();
    for (qsizetype i = 0; i < m_shownCount; ++i) {
        auto *group = new QGroupBox(this);
        auto *column = new QVBoxLayout(group);
        auto *header = new QHBoxLayout;
        auto *title = new ElidedLabel({}, group); // a long name doesn't widen the pane
        QFont f = title->font();
        f.setWeight(QFont::DemiBold);
        title->setFont(f);
        auto *up = new QPushButton(QStringLiteral("Move Up"), group);
        auto *remove = new QPushButton(QStringLiteral("Remove"), group);
        for (QPushButton *button : { up, remove }) {
            button->setFlat(true);
            setPointer(button);
        }
        remove->setStyleSheet(QStringLiteral("color: #E03E3E"));
        // Move Up swaps input i with i - 1, and for the first input that index would be -1.
        up->setEnabled(i > 0);
        header->addWidget(title);
        header->addStretch();
        header->addWidget(up);
        header->addWidget(remove);
        column->addLayout(header);
        auto *form = new QFormLayout;
        auto *name = new QLineEdit(group);
        auto *type = new QComboBox(group);
        // The label is what the user sees and the item data is what gets stored: choosing "Yes /
        // No" writes "boolean".
        type->addItem(QStringLiteral("Text"), QStringLiteral("string"));
        type->addItem(QStringLiteral("Number"), QStringLiteral("number"));
        type->addItem(QStringLiteral("Yes / No"), QStringLiteral("boolean"));
        auto *required = new QCheckBox(group);
        auto *defaultField = new QLineEdit(group);
        auto *description = new QLineEdit(group);
        auto *allowed = new QLineEdit(group);
        allowed->setPlaceholderText(QStringLiteral("Optional, comma-separated"));
        form->addRow(QStringLiteral("Name"), name);
        form->addRow(QStringLiteral("Type"), type);
        form->addRow(QStringLiteral("Required"), required);
        form->addRow(QStringLiteral("Default"), defaultField);
        form->addRow(QStringLiteral("Description"), description);
        form->addRow(QStringLiteral("Allowed values"), allowed);
        column->addLayout(form);
        m_sections->addWidget(group);

        connect(up, &QPushButton::clicked, this,
            [this, i] { write(WFInputsRules::swap(m_editor.doc(), i, i - 1)); });
        connect(remove, &QPushButton::clicked, this,
            [this, i] { write(WFInputsRules::remove(m_editor.doc(), i)); });
        // textEdited fires for the user's typing but not for setText, so a refresher filling the
        // field doesn't write the document again. The combo box's activated signal behaves the
        // same way.
        connect(name, &QLineEdit::textEdited, this, [this, i](const QString &t) {
            write(WFInputsRules::setField(m_editor.doc(), i, QStringLiteral("name"), t));
        });
        connect(type, &QComboBox::activated, this, [this, i, type](int index) {
            write(WFInputsRules::setField(
                m_editor.doc(), i, QStringLiteral("type"), type->itemData(index).toString()));
        });
        // Unlike textEdited, toggled also fires when code sets the box, which is why the refresher
        // blocks signals around setChecked.
        connect(required, &QCheckBox::toggled, this,
            [this, i](bool on) { write(WFInputsRules::setRequired(m_editor.doc(), i, on)); });
        connect(defaultField, &QLineEdit::textEdited, this,
            [this, i](const QString &t) { write(WFInputsRules::setDefault(m_editor.doc(), i, t)); });
        connect(description, &QLineEdit::textEdited, this, [this, i](const QString &t) {
            write(WFInputsRules::setField(m_editor.doc(), i, QStringLiteral("description"), t));
        });
        connect(allowed, &QLineEdit::textEdited, this,
            [this, i](const QString &t) { write(WFInputsRules::setAllowedValues(m_editor.doc(), i, t)); });
        m_refreshers.append([this, i, title, name, type, required, defaultField, description, allowed] {
            const JSONValue doc = m_editor.doc();
            title->setText(WFInputsRules::title(doc, i));
            WFPaneWidgets::setText(name, WFInputsRules::field(doc, i, QStringLiteral("name"), QString()));
            WFPaneWidgets::setCombo(
                type, WFInputsRules::field(doc, i, QStringLiteral("type"), QStringLiteral("string")));
            const QSignalBlocker block(required);
            required->setChecked(WFInputsRules::required(doc, i));
            // The stored default shows as its text form once the field is left.
            if (!defaultField->hasFocus())
                WFPaneWidgets::setText(
                    defaultField, WFInputsRules::field(doc, i, QStringLiteral("default"), QString()));
            WFPaneWidgets::setText(
                description, WFInputsRules::field(doc, i, QStringLiteral("description"), QString()));
            // Each keystroke writes the document and comes back here, so a field with focus keeps
            // the user's own text rather than the list read back from the document.
            if (!allowed->hasFocus())
                WFPaneWidgets::setText(allowed, WFInputsRules::allowedValues(doc, i));
        });
    }
}

} // namespace Pelorin
