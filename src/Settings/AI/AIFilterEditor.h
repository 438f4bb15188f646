#pragma once
// The sheet that adds or edits a content filter: name, keyword or regular expression, pattern
// (checked as typed), action and switch, the last save's error, Cancel and Add or Save. It closes
// itself after a successful save; a save still running when it closes goes on. Main thread.
#include "Settings/AI/AIFiltersModel.h"

#include "Widgets/EditSheet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class SegmentedControl;

class AIFilterEditor : public EditSheet
{
    Q_OBJECT
public:
    AIFilterEditor(
        AIContentFilter filter, bool isNew, AIFilterEditorModel::Save save, QWidget *parent = nullptr);

    static bool matches(const AIContentFilter &filter, const QString &sample)
    {
        return AIFilterEditorModel::matches(filter, sample);
    }

    AIFilterEditorModel &model() const { return *m_model; }
    QLineEdit *nameField() const { return m_name; }
    SegmentedControl *typePicker() const { return m_type; }
    QLineEdit *patternField() const { return m_pattern; }
    QLabel *patternErrorLabel() const { return m_patternError; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *saveButton() const { return m_save; }

private:
    void refresh();

    AIFilterEditorModel *m_model;
    QLineEdit *m_name;
    SegmentedControl *m_type;
    QLineEdit *m_pattern;
    QLabel *m_patternError;
    QComboBox *m_action;
    QCheckBox *m_enabled;
    QLabel *m_error;
    QPushButton *m_save;
};

} // namespace Pelorin
