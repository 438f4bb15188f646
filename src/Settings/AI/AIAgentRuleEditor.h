#pragma once
// The sheet that writes one agent rule: name and switch, then the fields of the rule's category
// (entries one per line, the mode and action types, the screen regions, or the instructions), the
// last save's error, the reason Save waits, Cancel and Add Rule or Save. It closes itself after a
// successful save; a save still running when it closes goes on. Main thread.
#include "Settings/AI/AgentRulesModel.h"

#include "Widgets/EditSheet.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class SegmentedControl;

class AIAgentRuleEditor : public EditSheet
{
    Q_OBJECT
public:
    AIAgentRuleEditor(AIAgentRule rule, AIAgentRuleEditorModel::Save save, QWidget *parent = nullptr);

    AIAgentRuleEditorModel &model() const { return *m_model; }
    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *patternField() const { return m_patterns; }
    QCheckBox *caseSensitiveSwitch() const { return m_caseSensitive; }
    SegmentedControl *modePicker() const { return m_mode; }
    QList<QCheckBox *> actionBoxes() const { return m_actionBoxes; }
    QPushButton *addRegionButton() const { return m_addRegion; }
    QPlainTextEdit *instructionsField() const { return m_prompt; }
    QLabel *problemLabel() const { return m_problem; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *saveButton() const { return m_save; }

    // A decimal number as typed in the current locale, without grouping; nothing for other text.
    static std::optional<double> parseNumber(const QString &text);
    static QString numberText(double value);

private:
    QWidget *categorySection();
    QWidget *regionRow(const AIAgentRule::Region &region);
    void rebuildRegions();
    void refresh();

    AIAgentRuleEditorModel *m_model;
    QLineEdit *m_name;
    QCheckBox *m_enabled;
    QPlainTextEdit *m_patterns = nullptr;
    QCheckBox *m_caseSensitive = nullptr;
    SegmentedControl *m_mode = nullptr;
    QList<QCheckBox *> m_actionBoxes;
    QVBoxLayout *m_regionRows = nullptr;
    QList<QUuid> m_regionIds;
    QPushButton *m_addRegion = nullptr;
    QPlainTextEdit *m_prompt = nullptr;
    QLabel *m_problem;
    QLabel *m_error;
    QPushButton *m_save;
};

} // namespace Pelorin
