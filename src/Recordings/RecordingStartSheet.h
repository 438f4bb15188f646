#pragma once
// The sheet that names and configures a new recording: its form is a RecordingStartForm the sheet
// owns; the sheet closes itself when the start succeeds and shows the error in red when it fails.
// "Cancel" closes it, asking first once edited; a start already sent still lands on the page.
#include "Recordings/RecordingStartForm.h"

#include "Widgets/EditSheet.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

namespace Pelorin {

class RecordingStartSheet : public EditSheet
{
    Q_OBJECT
public:
    RecordingStartSheet(RecordingStartForm::Start start, const QDateTime &now, QWidget *parent = nullptr);

    RecordingStartForm &form() const { return *m_form; }
    QPushButton *startButton() const { return m_startButton; }
    QLabel *errorLabel() const { return m_error; }
    QWidget *frameRateRow() const { return m_frameRateRow; }

private:
    void sync();

    RecordingStartForm *m_form;
    QPushButton *m_startButton;
    QLabel *m_error;
    QWidget *m_frameRateRow;
};

} // namespace Pelorin
