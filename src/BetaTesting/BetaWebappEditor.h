#pragma once
// The sheet that adds or edits a webapp: six tabs over one form, the first broken rule in the
// footer, Cancel and Add or Save. A thin view over BetaWebappEditorModel, which its opener owns;
// the sheet fills the form once when it is shown and closes when the model asks.
#include "BetaTesting/BetaTestingRecords.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <functional>
#include <optional>

class QPushButton;
class QLabel;
class QStackedWidget;

namespace Pelorin {

class AppModel;
class BetaWebappEditorModel;
class ErrorBanner;
class SegmentedControl;

class BetaWebappEditor : public EditSheet
{
    Q_OBJECT
public:
    // `chooseFile` picks a storage state file; the platform's open dialog when empty.
    using FileChooser = std::function<std::optional<QString>(QWidget *parent)>;
    BetaWebappEditor(BetaWebappEditorModel &model, FileChooser chooseFile = {}, QWidget *parent = nullptr);

    BetaWebappEditorModel &model() const { return m_model; }
    SegmentedControl *tabs() const { return m_tabs; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *issueLabel() const { return m_issue; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *generalTab();
    QWidget *loginTab();
    QWidget *scopeTab();
    QWidget *alertsTab();
    QWidget *variablesTab();
    QWidget *integrationsTab();
    QWidget *webhookSection();
    QWidget *keysSection();
    void sync();

    BetaWebappEditorModel &m_model;
    FileChooser m_chooseFile;
    SegmentedControl *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    ErrorBanner *m_banner = nullptr;
    QLabel *m_issue = nullptr;
    QPushButton *m_save = nullptr;
    std::function<void()> m_syncLogin;
    std::function<void()> m_syncAlerts;
    std::function<void()> m_syncWebhook;
    std::function<void()> m_syncKeys;
};

// Opens the editor on `project` (a new webapp without one) over `parent`. Its model belongs to
// `owner`, the page model, until a save running when the sheet closed has ended.
BetaWebappEditor *presentWebappEditor(AppModel &app, std::optional<BetaProject> project,
    std::function<void(const QString &id)> onSaved, QObject *owner, QWidget *parent);

} // namespace Pelorin
