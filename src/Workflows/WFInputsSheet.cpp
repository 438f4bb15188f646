/*
 * Builds a dialog with one control for each workflow input and passes the entered values to a run
 * callback. The model holds the texts: user edits enter it through setText(), its changed signal
 * calls sync(), and sync() writes the model's texts back into the controls with their signals
 * blocked. A control and its input share one index, so m_controls must keep the order of the
 * model's inputs. run() goes ahead only while the model allows it and no submission is under way.
 */
#include "WFInputsSheet.h"

#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

QWidget *inputsSheetLabel(const WorkflowInput &input, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto *name = new QLabel(WFInputsSheetModel::label(input), box);
    // Plain text is set because QLabel would otherwise guess the format and could render markup
    // found in a name.
    name->setTextFormat(Qt::PlainText);
    column->addWidget(name);
    if (input.description && !input.description->isEmpty()) {
        auto *description = new QLabel(input.description->wrapped(), box);
        description->setTextFormat(Qt::PlainText);
        description->setWordWrap(true);
        description->setFont(Theme::callout(description->font()));
        // The HexArgb form keeps the colour's alpha, which the default form of name() drops.
        description->setStyleSheet(
            QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
        column->addWidget(description);
    }
    return box;
}

} // namespace

// `name` and `inputs` are moved into the model, so everything below reads them back through
// m_model. The model is a child of the sheet and is deleted with it.
WFInputsSheet::WFInputsSheet(Outside name, QList<WorkflowInput> inputs, OnRun onRun, QWidget *parent)
    : EditSheet(parent)
    , m_model(new WFInputsSheetModel(std::move(name), std::move(inputs), this))
    , m_onRun(std::move(onRun))
{
    setWindowTitle(m_model->title());
    setFixedWidth(460);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = new QLabel(m_model->title(), this);
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setContentsMargins(20, 20, 20, 0);
    column->addWidget(title);

    auto *formBox = new QWidget(this);
    auto *form = new QFormLayout(formBox);
    form->setContentsMargins(20, 14, 20, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (qsizetype i = 0; i < m_model->inputs().size(); ++i) {
        QWidget *control = makeControl(i);
        m_controls.append(control);
        form->addRow(inputsSheetLabel(m_model->inputs().at(i), formBox), control);
    }
    // Up to eight inputs sit directly in the sheet; from nine on the form scrolls, so that the
    // sheet does not grow with each input.
    if (m_model->inputs().size() > 8) {
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(formBox);
        scroll->setMinimumHeight(360);
        column->addWidget(scroll, 1);
    } else {
        column->addWidget(formBox);
    }

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_run = new QPushButton(QStringLiteral("Run"), this);
    // Enter presses Run. Cancel gives up autoDefault, which dialog buttons have by default, so it
    // does not become the default button when it gets the focus.
    m_run->setDefault(true);
    m_run->setAutoDefault(true);
    m_cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 20, 20, 20);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_run);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_run, &QPushButton::clicked, this, &WFInputsSheet::run);
    connect(m_model, &WFInputsSheetModel::changed, this, &WFInputsSheet::sync);
    connect(this, &EditSheet::submittingChanged, this, &WFInputsSheet::sync);
    // The first call fills the controls with the model's starting texts and sets the state of Run.
    sync();
}

// The handlers capture the index and go through the model, so they hold no reference to the input
// itself.
QWidget *WFInputsSheet::makeControl(qsizetype index)
{
    const WorkflowInput &input = m_model->inputs().at(index);
    switch (WFInputsSheetModel::control(input)) {
    case WFInputsSheetModel::Control::Toggle: {
        auto *toggle = new QCheckBox(this);
        connect(toggle, &QCheckBox::toggled, this, [this, index](bool on) {
            m_model->setText(index, Outside(on ? QStringLiteral("true") : QStringLiteral("false")));
        });
        return toggle;
    }
    case WFInputsSheetModel::Control::Picker: {
        auto *picker = new QComboBox(this);
        // Each choice shows its start; the one picked goes as it came.
        for (const Outside &value : input.enumValues)
            picker->addItem(value.row(), value.wire());
        // activated fires for a choice made by the user, not for a change made in code.
        connect(picker, &QComboBox::activated, this, [this, index, picker](int row) {
            m_model->setText(index, Outside(picker->itemData(row).toString()));
        });
        return picker;
    }
    case WFInputsSheetModel::Control::Text:
        break;
    }
    auto *field = new QLineEdit(this);
    // textEdited likewise leaves out changes made by setText() on the field.
    connect(field, &QLineEdit::textEdited, this,
        [this, index](const QString &text) { m_model->setText(index, Outside(text)); });
    return field;
}

// Every control shows its input's current text; inputs sharing a name follow one another.
void WFInputsSheet::sync()
{
    for (qsizetype i = 0; i < m_controls.size(); ++i) {
        const Outside text = m_model->text(i);
        QWidget *control = m_controls.at(i);
        // Without the block, setChecked() would fire toggled, and merely showing a text would
        // overwrite it with "true" or "false".
        const QSignalBlocker block(control);
        // A text that matches none of a picker's values gives index -1, so the picker shows no
        // choice.
        if (auto *toggle = qobject_cast<QCheckBox *>(control))
            toggle->setChecked(WFInputsSheetModel::isTruthy(text.wire()));
        else if (auto *picker = qobject_cast<QComboBox *>(control))
            picker->setCurrentIndex(
                picker->findData(text.wire(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
        else if (auto *field = qobject_cast<QLineEdit *>(control))
            keepStoredText(field, text); // a default too long to edit shows its start, read-only
    }
    m_run->setEnabled(m_model->canRun() && !isSubmitting());
}

void WFInputsSheet::run()
{
    // The same test that enables the button, repeated so that run() keeps the rule however it is
    // called.
    if (!m_model->canRun() || isSubmitting())
        return;
    // Without a callback there is nothing to submit, so the sheet just closes as accepted.
    if (!m_onRun)
        return accept();
    // The callback and the values are copied into the lambda, so the submission works with the
    // values as they were at the click and later edits cannot change them.
    submit([onRun = m_onRun, values = m_model->values()] { return onRun(values); });
}

} // namespace Pelorin

#include "moc_WFInputsSheet.cpp"
