#pragma once
// The AI Models pane's health tab: one row per provider the runner reports, with its status, calls
// and error rate of the last 24 hours and its last call; Refresh reads them again. Main thread.
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AIHealthModel;
class AppModel;
class RunnerPane;

class AIHealthTab : public QWidget
{
    Q_OBJECT
public:
    explicit AIHealthTab(AppModel &app, QWidget *parent = nullptr);

    AIHealthModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QPushButton *refreshButton() const { return m_refresh; }

private:
    void rebuild();

    AppModel &m_app;
    AIHealthModel *m_model;
    QPushButton *m_refresh;
    QVBoxLayout *m_rows;
    RunnerPane *m_gate;
};

} // namespace Pelorin
