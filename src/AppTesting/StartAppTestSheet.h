#pragma once
// The sheet that starts an App Testing run or dry run of one project: the environment, the dry-run
// switch, the scenario source, the pull request, the viewports and the scenario filter. It closes
// when the runner took the run and hands the new run's id on; failures stay inside it.
// Window-modal; it deletes itself when closed.
#include "AppTesting/StartAppTestModel.h"
#include "Shared/TaskRunner.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class ErrorBanner;
class TestingViewportPicker;

class StartAppTestSheet : public EditSheet
{
    Q_OBJECT
public:
    StartAppTestSheet(WFRunnerLink runner, const AppTestProject &project,
        std::function<void(const QString &runId)> onStart, QWidget *parent = nullptr);

    StartAppTestModel &model() const { return *m_model; }
    QPushButton *startButton() const { return m_start; }
    QComboBox *environmentPicker() const { return m_environment; }
    QCheckBox *dryRunSwitch() const { return m_dryRun; }
    QLineEdit *prField() const { return m_pr; }
    QCheckBox *filterSwitch() const { return m_filter; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *namesError() const { return m_namesError; }

    static StartAppTestSheet *present(WFRunnerLink runner, const AppTestProject &project,
        std::function<void(const QString &runId)> onStart, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    void rebuildChoices();

    StartAppTestModel *m_model;
    TaskRunner m_names;
    bool m_shown = false;
    QComboBox *m_environment;
    QCheckBox *m_dryRun;
    QLabel *m_dryRunNote;
    QWidget *m_runSections;
    QLineEdit *m_pr;
    TestingViewportPicker *m_viewports;
    QLabel *m_viewportNote;
    QCheckBox *m_filter;
    QLabel *m_filterNote;
    QWidget *m_choices;
    QLabel *m_choiceCount;
    QVBoxLayout *m_choiceRows;
    QStringList m_choiceNames;
    ErrorBanner *m_banner;
    ErrorBanner *m_namesError = nullptr;
    QPushButton *m_start;
};

} // namespace Pelorin
