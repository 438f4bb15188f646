#pragma once
// The Disk & Health pane: the runner's disk use and its split, the low-space threshold and its
// warning line, health, database, the integrity check and the schema. Everything it shows lives
// in HealthModel. Main thread.
#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace Pelorin {

class AppModel;
class HealthModel;
class RunnerPane;
class StatusDot;

class HealthPane : public QWidget
{
    Q_OBJECT
public:
    explicit HealthPane(AppModel &app, QWidget *parent = nullptr);
    ~HealthPane() override;

    HealthModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QLineEdit *thresholdField() const { return m_threshold; }
    QPushButton *checkButton() const { return m_check; }
    QLabel *warningLabel() const { return m_warningText; }
    QPushButton *warningRetry() const { return m_warningRetry; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *databaseLabel() const { return m_database; }

private:
    void refresh();
    void commitThreshold();

    AppModel &m_app;
    HealthModel *m_model;
    QLabel *m_total;
    QWidget *m_split[4] = {};
    QProgressBar *m_bars[4] = {};
    QLabel *m_bytes[4] = {};
    QLineEdit *m_threshold;
    QWidget *m_warning;
    QLabel *m_warningSymbol;
    QLabel *m_warningText;
    QPushButton *m_warningRetry;
    StatusDot *m_statusDot;
    QLabel *m_status;
    StatusDot *m_databaseDot;
    QLabel *m_database;
    QLabel *m_runs;
    QLabel *m_lastRun;
    QLabel *m_integrity;
    QPushButton *m_check;
    QLabel *m_version;
    QLabel *m_migrations;
    QLabel *m_migrated;
    QWidget *m_updatedRow;
    QLabel *m_updated;
    RunnerPane *m_gate;
};

} // namespace Pelorin
