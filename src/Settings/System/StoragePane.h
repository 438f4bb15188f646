#pragma once
// The Screenshots & Storage pane: screenshot format and quality, how long finished runs are kept,
// the artifacts folder, and the two maintenance jobs (optimize, delete old runs after a
// confirmation). Everything it shows lives in StorageModel. Main thread.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace Pelorin {

class AppModel;
class PaneActions;
class RunnerPane;
class StorageModel;
class SysProgressRow;

class StoragePane : public QWidget
{
    Q_OBJECT
public:
    explicit StoragePane(AppModel &app, QWidget *parent = nullptr);

    StorageModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QComboBox *formatPicker() const { return m_format; }
    QComboBox *retentionPicker() const { return m_retention; }
    QSlider *qualitySlider() const { return m_quality; }
    QPushButton *saveButton() const;
    QPushButton *cleanupButton() const { return m_cleanup; }
    QPushButton *optimizeButton() const { return m_optimize; }

private:
    void refresh();
    void confirmCleanup();

    StorageModel *m_model;
    QComboBox *m_format;
    QSlider *m_quality;
    QLabel *m_qualityText;
    QComboBox *m_retention;
    QLineEdit *m_folder;
    QPushButton *m_choose;
    QPushButton *m_openFolder;
    PaneActions *m_actions;
    QLabel *m_vacuumDetail;
    QPushButton *m_optimize;
    SysProgressRow *m_optimizing;
    QLabel *m_cleanupDetail;
    QPushButton *m_cleanup;
    SysProgressRow *m_deleting;
    RunnerPane *m_gate;
};

} // namespace Pelorin
