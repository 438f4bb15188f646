#pragma once
// The secrets vault pane: the runner's secrets with their scope, the workflows using each, expiry
// and last change; filter, add, edit, delete (naming the workflows that break), copy a {{NAME}}
// reference, the audit log and a .env import. Values are never shown: the runner sends none back.
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace Pelorin {

class AppModel;
class RunnerPane;
class SecretsModel;
struct ConnSecret;
struct ConnSecretDraft;
struct ConnAuditTarget;

class SecretsPane : public QWidget
{
    Q_OBJECT
public:
    explicit SecretsPane(AppModel &app, QWidget *parent = nullptr);

    SecretsModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QTreeWidget *table() const { return m_table; }
    QLineEdit *filterField() const { return m_filter; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *auditButton() const { return m_audit; }
    QPushButton *importButton() const { return m_import; }
    QLabel *emptyText() const { return m_emptyText; }
    // The id of the selected row, kept while the filter hides it.
    const QString &selection() const { return m_selection; }

    // What the row menu, a double click and the Delete key do; the views call them.
    void edit(const ConnSecretDraft &draft);
    void copyReference(const ConnSecret &secret);
    void showAudit(const ConnAuditTarget &target);
    void showImport();
    void confirmDelete(const ConnSecret &secret);
    void deleteSelected();

    // Sheets and dialogs open as children of this pane; tests find them there.
    QWidget *openSheet() const { return m_sheet; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void contextMenu(const QPoint &at);
    void present(QWidget *sheet);

    AppModel &m_app;
    SecretsModel *m_model = nullptr;
    RunnerPane *m_gate = nullptr;
    QLineEdit *m_filter;
    QPushButton *m_audit;
    QPushButton *m_import;
    QPushButton *m_add;
    QStackedWidget *m_stack;
    QTreeWidget *m_table = nullptr;
    QLabel *m_emptyText;
    QWidget *m_noSecrets;
    QString m_selection;
    QPointer<QWidget> m_sheet; // cleared when the sheet goes, also while this pane is being destroyed
};

} // namespace Pelorin
