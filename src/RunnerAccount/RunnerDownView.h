#pragma once
// What a gated page shows while the runner is not running: what the runner is doing, and buttons
// to start it or to read its logs. Follows the supervisor's phase, port and last exit.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace Pelorin {

class AppModel;

class RunnerDownView : public QWidget
{
    Q_OBJECT
public:
    explicit RunnerDownView(AppModel &model, QWidget *parent = nullptr);

private:
    void update();

    AppModel &m_model;
    QProgressBar *m_spinner = nullptr;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_retry = nullptr;
    QLabel *m_lastExit = nullptr;
    QPushButton *m_start = nullptr;
    QTimer *m_countdown = nullptr;
};

} // namespace Pelorin
