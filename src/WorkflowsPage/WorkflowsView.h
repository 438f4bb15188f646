#pragma once
// The Workflows page: a stack over the library pane whose pushed pages are the workflow editor, a
// run's detail, a workflow's analytics, the template gallery and the table of all schedules, and the
// sheets and dialogs the page's state asks for (window-modal, through the window's presenter, after
// any approval). Pages other work owns come from factories the application passes. It owns its
// model; the model's three on-screen tasks run while this view is shown. Main thread.
#include "WorkflowsPageModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QDialog;

namespace Pelorin {

class AppModel;
class NavStack;
class SheetPresenter;
class WorkflowsLibraryPane;

// What the editor is handed besides the library and the seed.
struct WorkflowEditorHooks
{
    std::function<void()> onClose; // pops the editor, reloads the library
    std::function<void(const QString &runId)> onRun; // shows the run above the editor
    std::function<void(const QString &workflowId)> onSaved; // the first save of a new workflow
};

struct WorkflowsPageFactories
{
    std::function<QWidget *(WorkflowLibrary &library, const WFEditorSeed &seed, WorkflowEditorHooks hooks)>
        editor;
    std::function<QWidget *(const QString &runId)> runDetail;
    std::function<QWidget *(
        const QString &workflowId, const Outside &name, std::function<void(const QString &runId)> onOpenRun)>
        analytics;
    std::function<QWidget *(WorkflowLibrary &library, std::function<void(const QString &workflowId)> onOpen)>
        schedules;
};

class WorkflowsView : public QWidget
{
    Q_OBJECT
public:
    WorkflowsView(WorkflowsHost &host, SheetPresenter &sheets, WorkflowsPageFactories factories,
        QWidget *parent = nullptr);
    // The page in the main window: the application is its host.
    static WorkflowsView *create(AppModel &app, SheetPresenter &sheets, WorkflowsPageFactories factories);
    ~WorkflowsView() override;

    WorkflowsPageModel &model() { return *m_model; }
    WorkflowsLibraryPane *pane() const { return m_pane; }
    NavStack *stack() const { return m_stack; }

    // Tests replace the file panels: the open panel's chosen paths, the save panel's chosen path.
    using OpenPanel = std::function<QStringList(QWidget *parent)>;
    using SavePanel = std::function<std::optional<QString>(QWidget *parent, const QString &proposedName)>;
    void setPanels(OpenPanel open, SavePanel save);

    void exportItems(const QList<WorkflowItem> &items);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *destination(const QVariant &route);
    QWidget *pushed(QWidget *page, const QString &title);
    void fillRowMenu(QMenu *menu, const QSet<QString> &ids);
    void reveal(const WorkflowItem &item);
    void showLibraryFolder();

    void syncImporting();
    void syncSheet(const QString &kind, const std::optional<QString> &identity,
        std::function<QDialog *(QWidget *parent)> make, std::function<void()> dismissed);
    QDialog *inputsSheet(QWidget *parent, const WorkflowItem &item);
    QDialog *projectAlert(QWidget *parent);
    QDialog *deleteProjectConfirmation(QWidget *parent, const WFProject &project);
    QDialog *trashConfirmation(QWidget *parent, const QList<WorkflowItem> &items);
    QDialog *importSheet(QWidget *parent, const WFImportRequest &request);
    QDialog *tagSheet(QWidget *parent, const WorkflowItem &item);
    QDialog *generateSheet(QWidget *parent);
    void syncSheets();

    std::unique_ptr<WorkflowsHost> m_ownedHost;
    WorkflowsHost &m_host;
    QPointer<SheetPresenter> m_sheets; // the window's; it may go before this page
    WorkflowsPageFactories m_factories;
    WorkflowsPageModel *m_model;
    WorkflowsLibraryPane *m_pane = nullptr;
    NavStack *m_stack = nullptr;
    OpenPanel m_openPanel;
    SavePanel m_savePanel;
    QHash<QString, QString> m_presented; // kind → the id of the sheet presented for it
};

} // namespace Pelorin
