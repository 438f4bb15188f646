/*
 * Shows one content filter in a sheet and sends each edit by the user to the sheet's model. A
 * handler copies the model's filter, changes one member and sets the copy back; the model signals
 * when something differs, and refresh() then brings the controls, error labels and Save button in
 * line with it. The name and pattern fields are filled once at the start and left alone by
 * refresh(), so typing is not disturbed. Save calls the model's submit, and the model's close
 * request accepts the dialog.
 */
#include "Settings/AI/AIFilterEditor.h"

#include "Panes/PaneStyle.h"
#include "Settings/AI/AISafetyStyle.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/StoredTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace Pelorin {

using namespace Layouting;

AIFilterEditor::AIFilterEditor(
    AIContentFilter filter, bool isNew, AIFilterEditorModel::Save save, QWidget *parent)
    : EditSheet(parent)
    , m_model(new AIFilterEditorModel(std::move(filter), isNew, std::move(save), this))
    , m_name(new QLineEdit)
    , m_type(new SegmentedControl)
    , m_pattern(new QLineEdit)
    , m_patternError(AISafetyStyle::tintedLabel(
          ShownText::ours(tr("Invalid regular expression.")), NamedColor::Red, 0.85))
    , m_action(new QComboBox)
    , m_enabled(new QCheckBox(tr("Enabled")))
    , m_error(AISafetyStyle::tintedLabel(ShownText(), NamedColor::Red))
    , m_save(new QPushButton(isNew ? tr("Add") : tr("Save")))
{
    setWindowModality(Qt::WindowModal);
    // The sheet deletes itself on closing, and its model, a child of it, goes too. Code that keeps
    // a pointer to the sheet needs one that notices, such as a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(460, 340);
    setWindowTitle(isNew ? tr("Add Filter") : tr("Edit Filter"));
    const AIContentFilter &start = m_model->filter();
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(tr("Profanity"));
    // The fields edit the texts as they came: what they hold is what a save sends back.
    setStoredText(m_name, start.name);
    m_type->setAccessibleName(tr("Match"));
    // The order counts: index 1 means a regular expression both in the handler below and in
    // refresh().
    m_type->setOptions({ tr("Keyword"), tr("Regular expression") });
    setPointer(m_type);
    m_pattern->setObjectName(QStringLiteral("pattern"));
    m_pattern->setAccessibleName(tr("Pattern"));
    m_pattern->setFont(PaneStyle::monospaced());
    setStoredText(m_pattern, start.pattern);
    m_patternError->setObjectName(QStringLiteral("patternError"));
    // refresh() picks these items by position, 0 for warn and 1 for block, while the handler
    // stores the item's data. A new item has to leave these two positions as they are.
    m_action->addItem(tr("Warn"), QStringLiteral("warn"));
    m_action->addItem(tr("Block the output"), QStringLiteral("block"));
    m_error->setObjectName(QStringLiteral("error"));
    auto *cancel = new QPushButton(tr("Cancel"));
    // Buttons in a dialog are auto-default, so Return would press Cancel while it has the focus.
    // Turned off here, Return stays with Save.
    cancel->setAutoDefault(false);
    m_save->setDefault(true);

    Column { Form { ShownText::ours(tr("Name")), m_name, br, ShownText::ours(tr("Match")), m_type, Stretch(),
                 br, ShownText::ours(tr("Pattern")),
                 Column { spacing(2), m_pattern, align(m_patternError, Qt::AlignRight) }, br,
                 ShownText::ours(tr("When matched")), m_action, Stretch(), br, m_enabled },
        m_error, Stretch(), Row { Stretch(), cancel, m_save }, margins(16), spacing(10) }
        .attachTo(this);

    AIFilterEditorModel *model = m_model;
    // Each change starts from the model's current filter, so edits made in the other fields are
    // kept. The lambda holds only the model pointer and is copied into the handlers, which run
    // long after this constructor has returned.
    const auto edit = [model](auto change) {
        AIContentFilter next = model->filter();
        change(next);
        model->setFilter(next);
    };
    // textEdited is emitted for typing but not for setText(), so only the user's own edits reach
    // the model.
    connect(m_name, &QLineEdit::textEdited, model,
        [edit](const QString &text) { edit([&](AIContentFilter &f) { f.name = Outside(text); }); });
    connect(m_pattern, &QLineEdit::textEdited, model,
        [edit](const QString &text) { edit([&](AIContentFilter &f) { f.pattern = Outside(text); }); });
    connect(m_type, &ChoiceButtons::activated, model, [edit](int index) {
        edit([&](AIContentFilter &f) {
            f.type = Outside(index == 1 ? QStringLiteral("regex") : QStringLiteral("keyword"));
        });
    });
    connect(m_action, &QComboBox::activated, model, [edit, this](int index) {
        const Outside action(m_action->itemData(index).toString());
        edit([&](AIContentFilter &f) { f.action = action; });
    });
    // clicked, unlike toggled, is not emitted by the setChecked() in refresh(), so showing the
    // stored value does not come back as an edit.
    connect(m_enabled, &QCheckBox::clicked, model,
        [edit](bool on) { edit([&](AIContentFilter &f) { f.enabled = on; }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, model, &AIFilterEditorModel::submit);
    connect(model, &AIFilterEditorModel::changed, this, &AIFilterEditor::refresh);
    connect(model, &AIFilterEditorModel::closeRequested, this, &QDialog::accept);
    refresh();
}

void AIFilterEditor::refresh()
{
    const AIContentFilter &filter = m_model->filter();
    // This changes only what is shown. A filter whose type is not taken for a regular expression
    // appears as Keyword, but its stored type stays until the user picks one.
    m_type->setCurrentIndex(filter.isRegex() ? 1 : 0);
    {
        const QSignalBlocker block(m_action);
        m_action->setCurrentIndex(filter.blocks() ? 1 : 0);
    }
    m_enabled->setChecked(filter.enabled);
    // The label's text is fixed, and the model only decides whether it shows. An empty pattern
    // shows no error here, yet canSave() still keeps Save disabled.
    m_patternError->setVisible(m_model->patternError().has_value());
    m_error->setText(m_model->error().value_or(ShownText()));
    m_error->setVisible(m_model->error().has_value());
    m_save->setEnabled(m_model->canSave());
}

} // namespace Pelorin

#include "moc_AIFilterEditor.cpp"
