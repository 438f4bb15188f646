#pragma once
// The sheet that creates an App Testing project or edits one: General, Environments, Variables,
// Schedule & Alerts and, for an existing project, CI & Webhook, over an AppTestProjectEditorModel
// that owns every field and request. The footer names the form's first problem and keeps Create /
// Save off while there is one. Window-modal; it deletes itself when closed, and a save that ends
// after it closed touches nothing of it.
#include "AppTesting/AppTestProjectEditorModel.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace Pelorin {

class ErrorBanner;
class SegmentedControl;
class TestingCronField;
class TestingEnvVarsEditor;
class TestingViewportPicker;

class AppTestProjectEditor : public EditSheet
{
    Q_OBJECT
public:
    // `onSaved` gets the saved project's id after the sheet has closed.
    AppTestProjectEditor(WFRunnerLink runner, std::optional<AppTestProject> project,
        std::function<void(const QString &id)> onSaved, QWidget *parent = nullptr);

    AppTestProjectEditorModel &model() const { return *m_model; }
    SegmentedControl *tabs() const { return m_tabs; }
    QPushButton *primaryButton() const { return m_primary; }
    QLabel *issueLabel() const { return m_issue; }
    QLabel *cronNote() const { return m_cronNote; } // under the schedule: which environment it runs on
    QLineEdit *field(const QString &name) const; // by accessible name: "Name", "GitHub repository", …
    QPushButton *addEnvironmentButton() const { return m_addEnvironment; }
    QPushButton *webhookButton() const { return m_webhook; }
    ErrorBanner *errorBanner() const { return m_banner; }

    static AppTestProjectEditor *present(WFRunnerLink runner, std::optional<AppTestProject> project,
        std::function<void(const QString &id)> onSaved, QWidget *parent);

private:
    QWidget *generalTab();
    QWidget *environmentsTab();
    QWidget *variablesTab();
    QWidget *alertsTab();
    QWidget *ciTab();
    QLineEdit *lineField(
        const QString &label, const QString &placeholder, QString AppTestProjectEditorModel::Form::*member);
    void rebuildEnvironments();
    void sync();

    AppTestProjectEditorModel *m_model;
    SegmentedControl *m_tabs;
    QStackedWidget *m_pages;
    ErrorBanner *m_banner;
    QLabel *m_issue;
    QPushButton *m_primary;
    QVBoxLayout *m_environmentRows = nullptr;
    QPushButton *m_addEnvironment = nullptr;
    QCheckBox *m_clearToken = nullptr;
    QLineEdit *m_token = nullptr;
    QWidget *m_cronBox = nullptr;
    QLabel *m_cronNote = nullptr;
    QLabel *m_webhookStatus = nullptr;
    QPushButton *m_webhook = nullptr;
    QPushButton *m_revoke = nullptr;
    QVBoxLayout *m_secretSlot = nullptr;
    QWidget *m_secretView = nullptr;
    std::optional<std::pair<Outside, Outside>> m_shownSecret; // never logged
};

} // namespace Pelorin
