#pragma once
// The AI Models pane's advanced tab: generation options, the default system prompt, the embedding
// model and A/B routing, saved together. Main thread.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;

namespace Pelorin {

class AIAdvancedModel;
class AppModel;
class PaneActions;
class RunnerPane;
class SecretField;
class SegmentedControl;

class AIAdvancedTab : public QWidget
{
    Q_OBJECT
public:
    explicit AIAdvancedTab(AppModel &app, QWidget *parent = nullptr);

    AIAdvancedModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    SegmentedControl *reasoningPicker() const { return m_reasoning; }
    QComboBox *embedProviderBox() const { return m_embedProvider; }
    SecretField *keyField() const { return m_key; }
    QSlider *splitSlider() const { return m_split; }
    QLabel *splitLabel() const { return m_splitText; }
    QLabel *problemLabel() const { return m_problem; }
    PaneActions *actions() const { return m_actions; }

private:
    void refresh();

    AIAdvancedModel *m_model;
    SegmentedControl *m_reasoning;
    QPlainTextEdit *m_prompt;
    QString m_promptShown; // the prompt the editor was last given or last edited to
    QComboBox *m_embedProvider;
    SecretField *m_key;
    QWidget *m_abRows;
    QSlider *m_split;
    QLabel *m_splitText;
    QLabel *m_problem;
    PaneActions *m_actions;
    RunnerPane *m_gate;
};

} // namespace Pelorin
