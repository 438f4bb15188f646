/*
 * Builds the note prompt and hands its text to the viewer model through submit(). Edits and
 * changes of the submitting state both run update(), which enables or disables the Add button;
 * add() then takes that button's state as its gate.
 */
#include "Recordings/RecordingNoteSheet.h"

#include "Recordings/RecordingViewerModel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {
// The viewer closed while its prompt stayed: nothing was sent.
QCoro::Task<std::optional<ShownText>> viewerGone()
{
    co_return ShownText::ours(QObject::tr("The note wasn't added."));
}
} // namespace

RecordingNoteSheet::RecordingNoteSheet(qint64 frameIndex, RecordingViewerModel *model, QWidget *parent)
    : EditSheet(parent)
    , m_model(model)
    , m_note(new QLineEdit)
{
    setWindowTitle(tr("Add Note at Frame %1").arg(frameIndex));
    m_note->setAccessibleName(tr("Note"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    m_add = buttons->addButton(tr("Add"), QDialogButtonBox::AcceptRole);
    m_add->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &RecordingNoteSheet::add);
    connect(m_note, &QLineEdit::returnPressed, this, &RecordingNoteSheet::add);
    connect(m_note, &QLineEdit::textChanged, this, &RecordingNoteSheet::update);
    connect(this, &EditSheet::submittingChanged, this, &RecordingNoteSheet::update);

    // The layout makes the parentless field and buttons children of the sheet, which then deletes
    // them.
    auto *column = new QVBoxLayout(this);
    column->addWidget(new QLabel(tr("Note")));
    column->addWidget(m_note);
    column->addWidget(buttons);
    setMinimumWidth(360);
    update();
}

void RecordingNoteSheet::update()
{
    m_add->setEnabled(!isSubmitting() && !m_note->text().trimmed().isEmpty());
}

void RecordingNoteSheet::add()
{
    // Return in the field lands here even while the button is disabled, so this test is what stops
    // blank text or a second add during a submission.
    if (!m_add->isEnabled())
        return;
    // The closure holds its own guarded pointer and a copy of the text as typed, untrimmed, so a
    // viewer that has closed is noticed when the closure runs.
    submit([model = m_model, text = m_note->text()]() -> QCoro::Task<std::optional<ShownText>> {
        if (!model)
            return viewerGone();
        return model->addAnnotation(text);
    });
}

} // namespace Pelorin

#include "moc_RecordingNoteSheet.cpp"
