#pragma once
// The sheet that starts one beta test run of a webapp: which named test, the objective, the live
// view, the budget, the checks, the network, the browsers and viewports and the geo switch; every
// option is for this run only. A thin view over BetaStartRunModel, which its opener owns; it
// closes when the runner took the run. Window-modal; it deletes itself when closed.
#include "BetaTesting/BetaTestRecord.h"
#include "Shared/TaskRunner.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace Pelorin {

class AppModel;
class BetaStartRunModel;
class ErrorBanner;
class TestingViewportPicker;

class BetaStartRunSheet : public EditSheet
{
    Q_OBJECT
public:
    explicit BetaStartRunSheet(BetaStartRunModel &model, QWidget *parent = nullptr);

    BetaStartRunModel &model() const { return m_model; }
    QComboBox *testPicker() const { return m_test; }
    QLineEdit *objectiveField() const { return m_objective; }
    QLabel *testNote() const { return m_note; }
    QComboBox *liveViewPicker() const { return m_liveView; }
    QSpinBox *pagesField() const { return m_pages; }
    QSpinBox *interactionsField() const { return m_interactions; }
    QLineEdit *timeLimitField() const { return m_minutes; }
    QCheckBox *headlessSwitch() const { return m_headless; }
    QCheckBox *browserBox(const QString &id) const;
    QToolButton *viewportsToggle() const { return m_viewportsToggle; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *testsError() const { return m_testsError; }
    QPushButton *startButton() const { return m_start; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    void rebuildTests();

    BetaStartRunModel &m_model;
    bool m_shown = false;
    TaskRunner m_load; // the tests load; it ends with the sheet
    QList<QString> m_testIds;
    QComboBox *m_test;
    QLineEdit *m_objective;
    QLabel *m_objectiveLabel;
    QLabel *m_note;
    QComboBox *m_liveView;
    QSpinBox *m_pages;
    QSpinBox *m_interactions;
    QLineEdit *m_minutes;
    QCheckBox *m_stopOnCritical;
    QCheckBox *m_edgeCases;
    QCheckBox *m_accessibility;
    QCheckBox *m_performance;
    QCheckBox *m_visual;
    QComboBox *m_throttle;
    QList<QCheckBox *> m_browsers;
    QCheckBox *m_headless;
    QToolButton *m_viewportsToggle;
    TestingViewportPicker *m_viewports;
    QCheckBox *m_geo;
    ErrorBanner *m_banner;
    ErrorBanner *m_testsError = nullptr;
    QPushButton *m_start;
};

// Opens the sheet over `parent` for `project`, offering `tests` (the sheet loads them when empty)
// with `preselected` chosen. Its model belongs to `owner`, the page model, until a start running
// when the sheet closed has ended; `onStart` gets the new run's id.
BetaStartRunSheet *presentStartRunSheet(AppModel &app, const BetaProject &project, QList<BetaTest> tests,
    std::optional<BetaTest> preselected, std::function<void(const QString &runId)> onStart, QObject *owner,
    QWidget *parent);

} // namespace Pelorin
