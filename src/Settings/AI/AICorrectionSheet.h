#pragma once
// The sheet in which the user writes a corrected AI output: the output, an editor that starts from
// it, the last save's error, Cancel and Save Correction. It closes itself after a successful save;
// a save still running when it closes goes on. Main thread.
#include "Settings/AI/AIReviewQueueModel.h"

#include "Widgets/EditSheet.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Pelorin {

class AICorrectionSheet : public EditSheet
{
    Q_OBJECT
public:
    AICorrectionSheet(AIReviewItem item, AICorrectionSheetModel::Save save, QWidget *parent = nullptr);

    AICorrectionSheetModel &model() const { return *m_model; }
    QPlainTextEdit *textField() const { return m_text; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *saveButton() const { return m_save; }

private:
    void refresh();

    AICorrectionSheetModel *m_model;
    QPlainTextEdit *m_text;
    QLabel *m_error;
    QPushButton *m_save;
};

} // namespace Pelorin
