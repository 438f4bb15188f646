/*
 * Builds the modal editor sheet and ties its widgets to a CommandEditorModel it owns. User input
 * goes from a widget through a setter into the model, and the model's signals come back to sync(),
 * which brings texts, colours and enabled states in line. That circle ends because the setters
 * ignore equal values. Parameter rows take a path of their own: they write themselves back by id
 * and are rebuilt only when a row is added or removed. buildForm() has to run before
 * rebuildParameterRows() and sync(), which use the widgets it makes.
 */
#include "Commands/CommandEditorSheet.h"

#include "Panes/PaneStyle.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// Each parameter row is a layout of its own, so fixed widths are what line the columns up from row
// to row.
constexpr int editorNameWidth = 110;
constexpr int editorTypeWidth = 90;
constexpr int editorDefaultWidth = 80;

// A text field that grows from one to three lines and scrolls beyond.
class EditorGrowingText : public QPlainTextEdit
{
public:
    explicit EditorGrowingText(const QString &placeholder = {})
    {
        setPlaceholderText(placeholder);
        setTabChangesFocus(true);
        // The vertical policy is fixed because fit() alone decides the height.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(document(), &QTextDocument::contentsChanged, this, &EditorGrowingText::fit);
        fit();
    }

protected:
    // A narrower field wraps its text into more lines, so the height is worked out again once the
    // base class has handled the new width.
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        // The plain-text layout measures its document in lines.
        const int needed = int(document()->size().height());
        // Even an empty text takes one line. Two lines give a field two lines high without a
        // scroll bar; five give three lines and a scroll bar.
        const int lines = std::clamp(needed, 1, 3);
        setVerticalScrollBarPolicy(needed > 3 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // Document margin and frame count twice, for top and bottom. With a margin of 4, a frame
        // of 1 and a line spacing of 16, two lines need 2 * 16 + 10 = 42 pixels.
        const int margins = int(document()->documentMargin() * 2) + frameWidth() * 2;
        setFixedHeight(lines * fontMetrics().lineSpacing() + margins);
    }
};

QLabel *editorFooter(const ShownText &text)
{
    QLabel *label = PaneStyle::captionLabel(text);
    return label;
}

QGroupBox *editorSection(const QString &title, QLayout *content)
{
    auto *box = new QGroupBox(title);
    // The box takes over the layout and becomes the parent of the widgets in it.
    box->setLayout(content);
    return box;
}

// Keeps a text field's text in step with the model without moving the cursor needlessly: the
// command's texts are as the runner stored them, and one too long to edit shows its start
// read-only and stays as stored.
void editorSetText(QLineEdit *field, const QString &text)
{
    keepStoredText(field, Outside(text));
}

void editorSetText(QPlainTextEdit *field, const QString &text)
{
    keepStoredText(field, Outside(text));
}

// Reads an editor back into the model; one showing a text's start read-only leaves it as stored.
template<typename Set> auto editorReadBack(QPlainTextEdit *field, Set set)
{
    // textChanged also fires when sync() sets the text, so this runs then too; the model's setter
    // drops an equal text, which ends the round. Field and setter are captured by value because
    // the returned function outlives this call.
    return [field, set] {
        if (!field->isReadOnly())
            set(storedTextOf(field));
    };
}

// A free function taking the pointer by value, so the coroutine's frame holds its own copy. A
// coroutine lambda's captures would go with the lambda object while the save is still waiting.
QCoro::Task<> editorSave(QPointer<CommandEditorModel> model)
{
    if (model)
        co_await model->save();
}

} // namespace

// The model is made first, as a child of the sheet, because the title and buildForm() read from
// it. Connections follow once all widgets exist, and the last two calls bring the sheet to its
// first state.
CommandEditorSheet::CommandEditorSheet(
    AppModel &app, Target target, CommandEditorModel::OnSave onSave, QWidget *parent)
    : EditSheet(parent)
    , m_model(new CommandEditorModel(app, std::move(target), std::move(onSave), this))
{
    // Closing deletes the sheet and with it the model, so a sheet has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(m_model->target().title());
    setFixedSize(640, 720);

    auto *title = new QLabel(m_model->target().title());
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);

    auto *scroll = new QScrollArea;
    // The form follows the width of the viewport; with the horizontal scroll bar off, anything
    // wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildForm());

    m_error = PaneStyle::plainLabel(ShownText());
    m_error->setWordWrap(true);
    m_error->setFont(Theme::callout(font()));
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_cancel = new QPushButton(tr("Cancel"));
    // Push buttons in a dialog are auto-default and would take over the Return key when focused;
    // switched off here so that Save stays the default button.
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(tr("Save"));
    m_save->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 20, 20, 20);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(20, 20, 20, 8);
    titleRow->addWidget(title);
    layout->addLayout(titleRow);
    // Only the form stretches and scrolls; title, error and buttons stay in view around it.
    layout->addWidget(scroll, 1);
    auto *errorRow = new QHBoxLayout;
    errorRow->setContentsMargins(20, 8, 20, 0);
    errorRow->addWidget(m_error);
    layout->addLayout(errorRow);
    layout->addLayout(buttons);

    // Cancel is not disabled during a save. Closing then does not call the request back: the
    // model's save() is written to finish without the sheet.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing waits for the task here; the click returns at once and the outcome arrives through
    // the model's signals.
    connect(m_save, &QPushButton::clicked, this, [this] { detach(editorSave(m_model)); });
    connect(m_model, &CommandEditorModel::changed, this, &CommandEditorSheet::sync);
    connect(m_model, &CommandEditorModel::savingChanged, this, &CommandEditorSheet::sync);
    connect(m_model, &CommandEditorModel::errorChanged, this, &CommandEditorSheet::sync);
    // Kept apart from changed(), which comes with each keystroke: rebuilding the rows that often
    // would destroy the field being edited.
    connect(
        m_model, &CommandEditorModel::parameterRowsChanged, this, &CommandEditorSheet::rebuildParameterRows);
    connect(m_model, &CommandEditorModel::finished, this, &QDialog::accept);
    // sync() reads colours from the theme when it runs, so a change of scheme needs another run.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &CommandEditorSheet::sync);
    rebuildParameterRows();
    sync();
}

QWidget *CommandEditorSheet::buildForm()
{
    CommandEditorModel &form = *m_model;
    m_name = new QLineEdit;
    editorSetText(m_name, form.name());
    m_description = new EditorGrowingText;
    editorSetText(m_description, form.description());
    m_category = new QComboBox;
    for (const auto &[key, label] : RunnerCommand::categories())
        m_category->addItem(label, key);
    // A category that is not in the list gives index -1 and an empty box. The model keeps the
    // stored key, and a save sends it, until the user picks another.
    m_category->setCurrentIndex(m_category->findData(form.category()));
    m_tags = new QLineEdit;
    editorSetText(m_tags, form.tags());
    m_tags->setPlaceholderText(tr("comma-separated"));
    auto *fields = new QFormLayout;
    fields->addRow(tr("Name"), m_name);
    // Without this row m_slug stays unset, which is why sync() tests it first.
    if (form.target().sendsSlug()) {
        m_slug = new QLineEdit;
        editorSetText(m_slug, form.slug());
        m_slug->setPlaceholderText(tr("generated from the name"));
        fields->addRow(tr("Slug"), m_slug);
        connect(m_slug, &QLineEdit::textEdited, &form, &CommandEditorModel::setSlug);
    }
    fields->addRow(tr("Description"), m_description);
    fields->addRow(tr("Category"), m_category);
    fields->addRow(tr("Tags"), m_tags);

    m_instruction = new QPlainTextEdit;
    editorSetText(m_instruction, form.instruction());
    m_instruction->setFont(Theme::callout(font(), true));
    m_instruction->setMinimumHeight(140);
    m_instruction->setTabChangesFocus(true);
    auto *instruction = new QVBoxLayout;
    instruction->addWidget(m_instruction);
    instruction->addWidget(editorFooter(ShownText::ours(tr("Use {{name}} to insert a parameter."))));

    // The rows have a layout to themselves, so rebuilding can empty it without touching the Add
    // button below.
    m_parameterRows = new QVBoxLayout;
    m_parameterRows->setSpacing(6);
    m_addParameter
        = new QPushButton(Icons::get(QStringLiteral("plus"), Theme::accent()), tr("Add Parameter"));
    m_addParameter->setFlat(true);
    // As with Cancel: Return must not add a parameter in place of saving.
    m_addParameter->setAutoDefault(false);
    setPointer(m_addParameter);
    auto *parameters = new QVBoxLayout;
    parameters->addLayout(m_parameterRows);
    parameters->addWidget(m_addParameter, 0, Qt::AlignLeft);

    m_loops = new QCheckBox(tr("Repeat until a condition is met"));
    m_loops->setChecked(form.loops());
    m_maxIterations = PaneStyle::plainLabel(ShownText());
    PaneStyle::useTabularDigits(m_maxIterations);
    m_stepDown = new QToolButton;
    m_stepDown->setArrowType(Qt::DownArrow);
    m_stepDown->setAccessibleName(tr("Fewer iterations"));
    m_stepUp = new QToolButton;
    m_stepUp->setArrowType(Qt::UpArrow);
    m_stepUp->setAccessibleName(tr("More iterations"));
    auto *stepper = new QHBoxLayout;
    stepper->setContentsMargins(0, 0, 0, 0);
    stepper->addWidget(m_maxIterations);
    stepper->addWidget(m_stepDown);
    stepper->addWidget(m_stepUp);
    stepper->addStretch(1);
    // Label and arrows share one widget, so sync() can hide the whole row by naming it.
    m_maxIterationsRow = new QWidget;
    m_maxIterationsRow->setLayout(stepper);
    m_condition = new EditorGrowingText(tr("e.g. all tests pass"));
    editorSetText(m_condition, form.condition());
    auto *loop = new QFormLayout;
    loop->addRow(m_loops);
    loop->addRow(tr("Max iterations"), m_maxIterationsRow);
    loop->addRow(tr("Completion condition"), m_condition);
    // Kept because rows are shown and hidden through the form layout, which takes the row's label
    // along.
    m_loopForm = loop;

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(14);
    column->addLayout(fields);
    column->addWidget(editorSection(tr("Instruction"), instruction));
    column->addWidget(editorSection(tr("Parameters"), parameters));
    column->addWidget(editorSection(tr("Loop"), loop));
    column->addStretch(1);

    // textEdited fires for the user's typing only, so a text set by sync() does not come back
    // through it.
    connect(m_name, &QLineEdit::textEdited, &form, &CommandEditorModel::setName);
    connect(m_description, &QPlainTextEdit::textChanged, &form,
        editorReadBack(m_description, [this](const QString &text) { m_model->setDescription(text); }));
    // activated also reports only the user's choice. The box is filled once above and sync()
    // leaves it alone, so it needs no way back from the model.
    connect(m_category, &QComboBox::activated, &form,
        [this](int index) { m_model->setCategory(m_category->itemData(index).toString()); });
    connect(m_tags, &QLineEdit::textEdited, &form, &CommandEditorModel::setTags);
    connect(m_instruction, &QPlainTextEdit::textChanged, &form,
        editorReadBack(m_instruction, [this](const QString &text) { m_model->setInstruction(text); }));
    connect(m_addParameter, &QPushButton::clicked, &form, &CommandEditorModel::addParameter);
    // toggled also fires when sync() sets the box, but only on a real change, and setLoops() then
    // finds the value already there.
    connect(m_loops, &QCheckBox::toggled, &form, &CommandEditorModel::setLoops);
    connect(m_stepUp, &QToolButton::clicked, &form, &CommandEditorModel::stepUp);
    connect(m_stepDown, &QToolButton::clicked, &form, &CommandEditorModel::stepDown);
    connect(m_condition, &QPlainTextEdit::textChanged, &form,
        editorReadBack(m_condition, [this](const QString &text) { m_model->setCondition(text); }));
    return content;
}

QList<QWidget *> CommandEditorSheet::parameterRows() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < m_parameterRows->count(); ++i)
        if (QWidget *row = m_parameterRows->itemAt(i)->widget())
            rows.append(row);
    return rows;
}

void CommandEditorSheet::rebuildParameterRows()
{
    // takeAt() returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_parameterRows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            // Deletion waits for the event loop; hidden now, the old row does not show among the
            // new ones until then.
            row->hide();
            row->deleteLater(); // a row's own remove button may be delivering its click
        }
        // takeAt() hands over the item, and deleting it leaves the row widget alone, hence the
        // separate deleteLater().
        delete item;
    }
    for (const RunnerCommand::Parameter &parameter : m_model->parameters())
        m_parameterRows->addWidget(parameterRow(parameter));
}

QWidget *CommandEditorSheet::parameterRow(const RunnerCommand::Parameter &parameter)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // The fields edit the texts as they came: what they hold is what a save sends back.
    auto *name = new QLineEdit;
    setStoredText(name, parameter.name);
    name->setPlaceholderText(tr("name"));
    name->setFont(Theme::callout(font(), true));
    name->setFixedWidth(editorNameWidth);
    auto *type = new QComboBox;
    type->addItem(tr("String"), QStringLiteral("string"));
    type->addItem(tr("Number"), QStringLiteral("number"));
    type->addItem(tr("Boolean"), QStringLiteral("boolean"));
    // A type other than these three gives index -1 and an empty box; `write` below then leaves the
    // stored type as it is until one is chosen.
    type->setCurrentIndex(type->findData(parameter.type.wire()));
    type->setFixedWidth(editorTypeWidth);
    type->setAccessibleName(tr("Type"));
    auto *description = new QLineEdit;
    setStoredText(description, parameter.description);
    description->setPlaceholderText(tr("description"));
    auto *fallback = new QLineEdit;
    setStoredText(fallback, parameter.defaultValue);
    fallback->setPlaceholderText(tr("default"));
    fallback->setFixedWidth(editorDefaultWidth);
    auto *required = new QCheckBox(tr("Required"));
    required->setChecked(parameter.required);
    auto *remove = new QToolButton;
    remove->setIcon(Icons::get(QStringLiteral("minus.circle")));
    remove->setAutoRaise(true);
    remove->setAccessibleName(tr("Remove"));
    setPointer(remove);
    // Only the description stretches and takes the width the other fields leave.
    for (QWidget *w :
        std::initializer_list<QWidget *> { name, type, description, fallback, required, remove })
        line->addWidget(w, w == description ? 1 : 0, Qt::AlignVCenter);

    // Each edit writes the row's current fields back under its id.
    const QUuid id = parameter.id;
    // The id is captured by value, since `parameter` refers into the model's list and may not
    // outlast this call. The field pointers hold as long as the row, which is also the context of
    // the connections below.
    const auto write = [this, id, name, type, description, fallback, required] {
        // Works on a copy, starting from the stored row so that what the fields don't hold is
        // kept. setParameter() compares it with the stored row to see whether anything changed. If
        // the row has been removed meanwhile, no id matches and nothing is written.
        for (RunnerCommand::Parameter p : m_model->parameters()) {
            if (p.id != id)
                continue;
            // A field showing its text's start, read-only, leaves that text as stored.
            if (!name->isReadOnly())
                p.name = Outside(name->text());
            if (type->currentIndex() >= 0)
                p.type = Outside(type->currentData().toString());
            if (!description->isReadOnly())
                p.description = Outside(description->text());
            if (!fallback->isReadOnly())
                p.defaultValue = Outside(fallback->text());
            p.required = required->isChecked();
            m_model->setParameter(p);
            // The walk has to end here, since setParameter() may just have written to the list it
            // goes over.
            return;
        }
    };
    // Connected only after the fields were filled, so building a row writes nothing back. With the
    // row as context, the connections go when it is deleted.
    for (QLineEdit *field : { name, description, fallback })
        connect(field, &QLineEdit::textEdited, row, write);
    connect(type, &QComboBox::activated, row, write);
    connect(required, &QCheckBox::toggled, row, write);
    // Removes by id, not by position, so it hits its own row however many were removed before it.
    connect(remove, &QToolButton::clicked, row, [this, id] { m_model->removeParameter(id); });
    return row;
}

// Runs after each change, the user's own keystrokes included, so it has to leave a field that is
// already right undisturbed. The category box and the parameter rows are not refreshed here.
void CommandEditorSheet::sync()
{
    const CommandEditorModel &form = *m_model;
    editorSetText(m_name, form.name());
    if (m_slug) {
        editorSetText(m_slug, form.slug());
        QPalette palette = m_slug->palette();
        // "Fix" turns red for its capital, "fix-1" does not. An empty slug counts as valid, so the
        // placeholder state raises no alarm.
        palette.setColor(
            QPalette::Text, form.slugValid() ? Theme::primaryLabel() : Theme::color(NamedColor::Red));
        m_slug->setPalette(palette);
    }
    editorSetText(m_description, form.description());
    editorSetText(m_tags, form.tags());
    editorSetText(m_instruction, form.instruction());
    editorSetText(m_condition, form.condition());
    m_loops->setChecked(form.loops());
    // Only the rows are hidden; the model keeps maximum and condition, so switching the loop off
    // and on again brings them back.
    m_loopForm->setRowVisible(m_maxIterationsRow, form.loops());
    m_loopForm->setRowVisible(m_condition, form.loops());
    m_maxIterations->setText(QString::number(form.maxIterations()));
    // At 1 only the up arrow works, at 100 only the down arrow; a loaded 0 allows only up.
    m_stepUp->setEnabled(form.canStepUp());
    m_stepDown->setEnabled(form.canStepDown());
    m_error->setVisible(form.error().has_value());
    m_error->setText(form.error().value_or(ShownText()));
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_error->setPalette(errorPalette);
    // Both conditions are checked again in save(), so a click that gets past the button still
    // sends no second request. savingChanged() leads here, which is how the button comes back
    // after a failure.
    m_save->setEnabled(form.valid() && !form.saving());
}

} // namespace Pelorin

#include "moc_CommandEditorSheet.cpp"
