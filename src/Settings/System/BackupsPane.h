#pragma once
// The Backups pane: back up now, the automatic backup schedule and folder, the runner's copies with
// Show in Folder and Restore…, which asks for the typed word RESTORE and then offers a runner
// restart. Everything it shows lives in BackupsModel; the view only redraws it. Main thread.
#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class AppModel;
class BackupsModel;
class IntField;
class PaneActions;
class PaneList;
class RunnerPane;
class SegmentedControl;
class SysProgressRow;
struct SysBackup;

class BackupsPane : public QWidget
{
    Q_OBJECT
public:
    explicit BackupsPane(AppModel &app, QWidget *parent = nullptr);

    BackupsModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QPushButton *backUpButton() const { return m_backUp; }
    QPushButton *saveButton() const;
    QPushButton *restartButton() const { return m_restart; }
    QLabel *problemLabel() const { return m_problem; }
    QLineEdit *folderField() const { return m_folder; }
    // The open restore confirmation, or none.
    QDialog *restoreSheet() const { return m_sheet; }
    void restoreSheet(const SysBackup &backup);
    // A row per backup, newest first: Restore… as its action, Show in Folder as its symbol.
    PaneList *list() const { return m_list; }

private:
    void refresh();
    void rebuildList();
    void chooseFolder();
    void openSaved();
    void reveal(const SysBackup &backup);

    AppModel &m_app;
    BackupsModel *m_model;
    QWidget *m_restartBox;
    QPushButton *m_restart;
    QLabel *m_last;
    QPushButton *m_backUp;
    SysProgressRow *m_copying;
    QWidget *m_warning;
    SegmentedControl *m_schedule;
    IntField *m_keep;
    QLineEdit *m_folder;
    QPushButton *m_choose;
    QPushButton *m_openFolder;
    QLabel *m_problem;
    PaneActions *m_actions;
    QLabel *m_listTitle;
    QLabel *m_none;
    PaneList *m_list; // a row per backup
    SysProgressRow *m_restoring;
    QPointer<QDialog> m_sheet; // deletes itself on close
    RunnerPane *m_gate;
};

} // namespace Pelorin
