#pragma once
// The sheet that imports workflows from the previous desktop app or from picked ZIP and JSON
// files: a header naming the source, the candidate list (or progress, the empty state, the result
// lines) and a footer with the policy for existing workflows and the buttons. It owns its model and
// scans when shown; an import it started goes on after it closes. Main thread.
#include "TauriImportSheetModel.h"

#include <QDialog>
#include <functional>

class QLabel;
class QComboBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace Pelorin {

class TauriImportSheet : public QDialog
{
    Q_OBJECT
public:
    // `pickFiles` shows the file picker and gives the chosen paths (none when cancelled); tests
    // replace it.
    using FilePicker = std::function<QStringList(QWidget *parent)>;
    TauriImportSheet(WorkflowLibrary &library, WFRunnerLink runner, UserDefaults &defaults,
        TauriImportSheetModel::Inputs inputs, QWidget *parent = nullptr, FilePicker pickFiles = {});

    TauriImportSheetModel &model() { return *m_model; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *doneButton() const { return m_done; }
    QComboBox *conflictPicker() const { return m_conflict; }
    QListWidget *list() const { return m_list; }
    QString middleDisplay() const; // "scanning", "empty", "choosing", "results"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose();
    void refresh();
    void fillCandidates();
    QWidget *candidateRow(const TauriImportSheetModel::Candidate &candidate);

    TauriImportSheetModel *m_model = nullptr;
    FilePicker m_pickFiles;
    QLabel *m_subtitle = nullptr;
    QStackedWidget *m_middle = nullptr;
    QListWidget *m_list = nullptr;
    QListWidget *m_results = nullptr;
    QLabel *m_conflictLabel = nullptr;
    QComboBox *m_conflict = nullptr;
    QProgressBar *m_busy = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_done = nullptr;
    bool m_scanStarted = false;
    QList<QUuid> m_shownRows;
};

} // namespace Pelorin
