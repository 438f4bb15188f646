#pragma once
// The prompt of a new note on a recording's frame: "Add Note at Frame <n>", the note's field,
// Cancel and Add. Add keeps the prompt open, with the text, until the runner took the note; a
// failed add says why in the prompt. Main thread.
#include "Widgets/EditSheet.h"

#include <QPointer>

class QLineEdit;
class QPushButton;

namespace Pelorin {

class RecordingViewerModel;

class RecordingNoteSheet : public EditSheet
{
    Q_OBJECT
public:
    RecordingNoteSheet(qint64 frameIndex, RecordingViewerModel *model, QWidget *parent = nullptr);

    QLineEdit *noteField() const { return m_note; }
    QPushButton *addButton() const { return m_add; }

private:
    void add();
    void update();

    QPointer<RecordingViewerModel> m_model;
    QLineEdit *m_note;
    QPushButton *m_add;
};

} // namespace Pelorin
