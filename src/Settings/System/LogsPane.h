#pragma once
// The Logs pane: a switch between the runner's live output (RunnerLogView, works with or without
// a runner) and its log files (SysLogFilesView: level, files, tail). The choice is remembered.
#include "Settings/DiagnosticsExporter.h"

#include "Shared/Outside.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace Pelorin {

class AppModel;
class ElidedLabel;
class LogsModel;
class RunnerPane;
class SegmentedControl;

// The log-files mode, behind the runner gate.
class SysLogFilesView : public QWidget
{
    Q_OBJECT
public:
    explicit SysLogFilesView(AppModel &app, QWidget *parent = nullptr);

    LogsModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QComboBox *levelPicker() const { return m_level; }
    QPushButton *applyButton() const { return m_apply; }
    QToolButton *filesMenu() const { return m_files; }
    QComboBox *linesPicker() const { return m_lines; }
    QCheckBox *followBox() const { return m_follow; }
    QPushButton *copyButton() const { return m_copy; }
    QPlainTextEdit *tailView() const { return m_tail; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void showTail();
    void styleTail();

    LogsModel *m_model;
    QWidget *m_levelRow;
    QLabel *m_noConfig;
    QComboBox *m_level;
    QPushButton *m_apply;
    QToolButton *m_files;
    QList<Outside> m_menuFiles;
    QPushButton *m_openFolder;
    ElidedLabel *m_logName;
    QComboBox *m_lines;
    QCheckBox *m_follow;
    QPushButton *m_copy;
    QPlainTextEdit *m_tail;
    // The tail shows its end once laid out: set while hidden, or before the text's height is
    // known, the scroll range comes later than the text.
    bool m_endPending = true;
    RunnerPane *m_gate;
};

class LogsPane : public QWidget
{
    Q_OBJECT
public:
    LogsPane(AppModel &app, DiagnosticsExporter exportDiagnostics, QWidget *parent = nullptr);

    SegmentedControl *modePicker() const { return m_mode; }
    // The view of the mode shown.
    QWidget *current() const;

private:
    void showMode();

    AppModel &m_app;
    DiagnosticsExporter m_export;
    SegmentedControl *m_mode;
    QStackedLayout *m_stack;
    QWidget *m_view = nullptr;
};

} // namespace Pelorin
