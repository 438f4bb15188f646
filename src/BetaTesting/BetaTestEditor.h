#pragma once
// The sheet that creates or edits a named test of a webapp: four tabs over one test (general,
// scenarios with AI suggestions, scope and budget, schedule and alerts), the first broken rule in
// the footer, Cancel and Create or Save. A thin view over BetaTestEditorModel, which its opener
// owns; it closes when the model asks. It deletes itself when closed.
#include "BetaTesting/BetaTestRecord.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace Pelorin {

class AppModel;
class BetaTestEditorModel;
class BusyIndicator;
class ErrorBanner;
class SegmentedControl;
class TestingCronField;
class TestingViewportPicker;

class BetaTestEditor : public EditSheet
{
    Q_OBJECT
public:
    explicit BetaTestEditor(BetaTestEditorModel &model, QWidget *parent = nullptr);

    BetaTestEditorModel &model() const { return m_model; }
    SegmentedControl *tabs() const { return m_tabs; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *slackField() const { return m_slack; }
    QPlainTextEdit *scenariosField() const { return m_scenarios; }
    QLabel *counterLabel() const { return m_counter; }
    QPushButton *suggestButton() const { return m_suggest; }
    QSpinBox *pagesField() const { return m_pages; }
    QSpinBox *interactionsField() const { return m_interactions; }
    QCheckBox *scheduleSwitch() const { return m_schedule; }
    TestingCronField *cronField() const { return m_cron; }
    QLabel *issueLabel() const { return m_issue; }
    ErrorBanner *banner() const { return m_banner; }
    QPushButton *saveButton() const { return m_save; }

private:
    QWidget *generalTab();
    QWidget *scenariosTab();
    QWidget *configTab();
    QWidget *scheduleTab();
    void sync();

    BetaTestEditorModel &m_model;
    SegmentedControl *m_tabs = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_scenarios = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_suggest = nullptr;
    BusyIndicator *m_generating = nullptr;
    QSpinBox *m_pages = nullptr;
    QSpinBox *m_interactions = nullptr;
    QCheckBox *m_edgeCases = nullptr;
    QCheckBox *m_accessibility = nullptr;
    QCheckBox *m_performance = nullptr;
    TestingViewportPicker *m_viewports = nullptr;
    QCheckBox *m_schedule = nullptr;
    TestingCronField *m_cron = nullptr;
    QCheckBox *m_notify = nullptr;
    QLineEdit *m_slack = nullptr;
    ErrorBanner *m_banner = nullptr;
    QLabel *m_issue = nullptr;
    QPushButton *m_save = nullptr;
};

// Opens the editor on `test` of `project` over `parent`. Its model belongs to `owner`, the page
// model, until a save running when the sheet closed has ended; `onSaved` follows a save.
BetaTestEditor *presentTestEditor(AppModel &app, const BetaProject &project, BetaTest test,
    std::function<void()> onSaved, QObject *owner, QWidget *parent);

} // namespace Pelorin
