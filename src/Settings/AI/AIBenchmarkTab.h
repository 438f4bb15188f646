#pragma once
// The AI Models pane's benchmark tab: provider toggles, the prompt, Run Benchmark and one row per
// provider's answer. Main thread.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AIBenchmarkModel;
class AppModel;
class RunnerPane;

class AIBenchmarkTab : public QWidget
{
    Q_OBJECT
public:
    explicit AIBenchmarkTab(AppModel &app, QWidget *parent = nullptr);

    AIBenchmarkModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QList<QCheckBox *> toggles() const { return m_toggles; }
    QLineEdit *promptField() const { return m_prompt; }
    QPushButton *runButton() const { return m_run; }
    QWidget *resultsBox() const { return m_results; }

private:
    void refresh();
    void rebuild();

    AIBenchmarkModel *m_model;
    QList<QCheckBox *> m_toggles;
    QLineEdit *m_prompt;
    QPushButton *m_run;
    QWidget *m_running;
    QWidget *m_results;
    QVBoxLayout *m_rows;
    RunnerPane *m_gate;
};

} // namespace Pelorin
