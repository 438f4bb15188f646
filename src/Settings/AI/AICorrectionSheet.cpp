/*
 * Lays out the correction sheet and ties it to its model, which holds the text, the error and the
 * saving. Edits go to the model, its changed() signal runs refresh() for the error line and the
 * Save button, and its closeRequested() accepts the dialog, so clicking Save doesn't by itself
 * close the sheet.
 */
#include "Settings/AI/AICorrectionSheet.h"

#include "Panes/PaneStyle.h"
#include "Settings/AI/AISafetyStyle.h"
#include "Shared/Outside.h"
#include "Widgets/Layout.h"
#include "Widgets/StoredTextEdit.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

AICorrectionSheet::AICorrectionSheet(AIReviewItem item, AICorrectionSheetModel::Save save, QWidget *parent)
    : EditSheet(parent)
    , m_model(new AICorrectionSheetModel(std::move(item), std::move(save), this))
    , m_text(new QPlainTextEdit)
    , m_error(AISafetyStyle::tintedLabel(ShownText(), NamedColor::Red))
    , m_save(new QPushButton(tr("Save Correction")))
{
    setWindowModality(Qt::WindowModal);
    // Closing deletes the sheet and with it the model, its child, so pointers to either end there.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(520);
    setWindowTitle(tr("Correct AI output"));
    auto *title = PaneStyle::plainLabel(ShownText::ours(tr("Correct AI output")));
    AISafetyStyle::setMedium(title);
    auto *output = PaneStyle::secondaryLabel(m_model->item().output.wrapped());
    output->setObjectName(QStringLiteral("output"));
    output->setFont(PaneStyle::monospaced(0.92));
    output->setWordWrap(true);
    output->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PaneStyle::limitLines(output, 5);
    m_text->setObjectName(QStringLiteral("correction"));
    m_text->setFont(PaneStyle::monospaced());
    m_text->setMinimumHeight(140);
    // Filled before textChanged is connected below, so loading the text isn't taken for a user's
    // edit.
    setStoredText(m_text, Outside(m_model->text()));
    m_error->setObjectName(QStringLiteral("error"));
    auto *cancel = new QPushButton(tr("Cancel"));
    // Buttons in a dialog are auto-default, so a focused Cancel would otherwise take over Enter
    // from Save.
    cancel->setAutoDefault(false);
    m_save->setDefault(true);

    Column {
        margins(20), spacing(12), title, output, m_text, m_error, Row { Stretch(), cancel, m_save }
    }.attachTo(this);

    AICorrectionSheetModel *model = m_model;
    if (!m_text->isReadOnly()) // else the correction stays the output as it came
        connect(
            m_text, &QPlainTextEdit::textChanged, this, [this] { m_model->setText(storedTextOf(m_text)); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, model, &AICorrectionSheetModel::submit);
    connect(model, &AICorrectionSheetModel::changed, this, &AICorrectionSheet::refresh);
    connect(model, &AICorrectionSheetModel::closeRequested, this, &QDialog::accept);
    refresh();
}

void AICorrectionSheet::refresh()
{
    // With no error the text is cleared and the label hidden, so an old message can't linger after
    // the model drops it.
    m_error->setText(m_model->error().value_or(ShownText()));
    m_error->setVisible(m_model->error().has_value());
    m_save->setEnabled(m_model->canSave());
}

} // namespace Pelorin

#include "moc_AICorrectionSheet.cpp"
