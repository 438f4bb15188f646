#pragma once
// The state and the work of the Workflows page: the page's own library, its navigation path (the
// library list is the root; the editor, a run, a workflow's analytics, the templates and the
// schedules are pushed over it), the list's filters, sort and selection, the flags that present the
// page's sheets and dialogs, and the one-line message. The views read it and turn clicks into
// calls; the sheets are shown while their state holds a value and clear it when they close.
//
// While the page is on screen (appear() to disappear()) three tasks run: the library load, the
// count of the previous desktop app's workflows (a pool thread; the count lands only while the model
// lives), and the live reloads for runner events of type "workflow_*", "run_started" and
// "run_complete", one reload at a time (events that wait meanwhile give one further reload
// together), and a reload each time the stream is connected again. A run deep link replaces the
// whole path with that run.
//
// Actions started by the user (run, duplicate, export, tags, projects, create) are not tied to the
// page's appearance; each checks the model is alive after every wait. Signals fire only on change.
// Main thread.
#include "WorkflowList.h"
#include "WorkflowRoute.h"
#include "WorkflowTableModel.h"
#include "WorkflowsHost.h"

#include "Shared/NavPath.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"
#include "Shared/UserDefaults.h"
#include "Workflows/WorkflowLibrary.h"

#include <QDate>
#include <QMap>
#include <QObject>
#include <QSet>

namespace Pelorin {

// Set by "Not Now" of the previous app's banner.
inline const Setting<bool> tauriWorkflowImportDismissed { "tauriWorkflowImport.dismissed", false };

class WorkflowsPageModel : public QObject
{
    Q_OBJECT
public:
    explicit WorkflowsPageModel(WorkflowsHost &host, QObject *parent = nullptr);
    ~WorkflowsPageModel() override;

    WorkflowsHost &host() const { return m_host; }
    WorkflowLibrary &library() { return m_library; }
    NavPath &path() { return m_path; }
    WorkflowTableModel &table() { return *m_table; }
    const WorkflowList &list() const { return m_list; }

    // --- Page state ---------------------------------------------------------------------------
    const QSet<QString> &selection() const { return m_selection; }
    void setSelection(const QSet<QString> &ids);
    const QList<WFSortKey> &sort() const { return m_list.sort(); }
    void setSort(const QList<WFSortKey> &sort);
    void sortBy(WFSortKey::Column column); // a click on a column's head
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    const WFProjectFilter &projectFilter() const { return m_projectFilter; }
    void setProjectFilter(const WFProjectFilter &filter);
    const std::optional<QString> &tagFilter() const { return m_tagFilter; }
    void setTagFilter(const std::optional<QString> &tag);

    bool importing() const { return m_importing; }
    void setImporting(bool importing);
    const std::optional<WorkflowItem> &inputsFor() const { return m_inputsFor; }
    void setInputsFor(const std::optional<WorkflowItem> &item);
    bool generating() const { return m_generating; }
    void setGenerating(bool generating);
    const std::optional<WorkflowItem> &tagEditing() const { return m_tagEditing; }
    void setTagEditing(const std::optional<WorkflowItem> &item);
    const QList<WorkflowItem> &confirmTrash() const { return m_confirmTrash; }
    void setConfirmTrash(const QList<WorkflowItem> &items);
    const std::optional<PageMessage> &message() const { return m_message; }
    void setMessage(const std::optional<PageMessage> &message);
    int tauriFound() const { return m_tauriFound; }
    void setTauriFound(int count);
    const std::optional<WFImportRequest> &importSheet() const { return m_importSheet; }
    void setImportSheet(const std::optional<WFImportRequest> &request);
    const QString &projectName() const { return m_projectName; }
    void setProjectName(const QString &name);
    const std::optional<ProjectEdit> &projectSheet() const { return m_projectSheet; }
    void setProjectSheet(const std::optional<ProjectEdit> &edit);
    const std::optional<WFProject> &confirmDeleteProject() const { return m_confirmDeleteProject; }
    void setConfirmDeleteProject(const std::optional<WFProject> &project);

    // --- Derived ------------------------------------------------------------------------------
    // The library's items that pass the project, tag and search filters, sorted.
    QList<WorkflowItem> visible() const;
    // The library's items whose id is selected, in the library's order, listed or not.
    QList<WorkflowItem> selectedItems() const;
    // The library's items with these ids, in the library's order.
    QList<WorkflowItem> resolve(const QSet<QString> &ids) const;
    // "<n> workflows · <m> running": every library item, whatever the filters.
    ShownText subtitle() const;
    // The previous app's workflows were found, and neither imported nor declined.
    bool showsImportBanner() const;
    ShownText importBannerText() const;
    // The library warning strip: no message, a warning, and at least one workflow.
    std::optional<ShownText> libraryWarningText() const;
    // Project menu entries for the filtered project, when the library knows it.
    std::optional<WFProject> filteredProject() const;

    // --- On screen ----------------------------------------------------------------------------
    void appear();
    void disappear();
    bool isOnScreen() const { return m_onScreen; }
    // Reloads the library (Retry, Try Again, Refresh); another load may already run.
    void reload();

    // --- Navigation ---------------------------------------------------------------------------
    void openRun(const QString &runId);
    void openWorkflow(const QString &workflowId, std::optional<WFEditorTab> tab = std::nullopt);
    void openAnalytics(const WorkflowItem &item);
    void openTemplates();
    void openSchedules();
    // Pops the editor (when anything is pushed) and reloads the library.
    void closeEditor();
    // After the editor's first save: the top editor route becomes {saved id, no document, not new}.
    void editorSaved(const QString &workflowId);
    // Activating rows: the editor for the first id; nothing for none.
    void activate(const QStringList &ids);
    // A new blank document with the filtered project and tag, pushed as a new editor.
    void newBlank();
    // The generation sheet's document, opened as a new unsaved workflow.
    void openGenerated(const JSONValue &document);
    // The gallery's document: a new library workflow, then the editor alone on the path.
    void useTemplate(const JSONValue &document);

    // --- Running ------------------------------------------------------------------------------
    // Inputs declared: the inputs sheet; otherwise a run with no inputs.
    void start(const WorkflowItem &item);
    // Nothing once the run started, else why it did not (warned too).
    QCoro::Task<std::optional<ShownText>> run(WorkflowItem item, QMap<QString, JSONValue> inputs);

    // --- Projects -----------------------------------------------------------------------------
    void newProject();
    void renameProject(const WFProject &project);
    QCoro::Task<> saveProject();
    QCoro::Task<> deleteProject(WFProject project);
    // The deletion confirmation's action.
    void confirmProjectDeletion();

    // --- Import -------------------------------------------------------------------------------
    // The files the open panel returned.
    QCoro::Task<> importFiles(QStringList paths);
    void reviewOldAppImport();
    void dismissImportBanner();
    // The import sheet's count for a request.
    void importFinished(const WFImportRequest &request, int imported);

    // --- Row actions --------------------------------------------------------------------------
    QCoro::Task<> duplicate(WorkflowItem item);
    // Asks `chooseFile` (the proposed name; nothing: cancelled) where to write the archive.
    using FileChooser = std::function<std::optional<QString>(const QString &proposedName)>;
    QCoro::Task<> exportItems(QList<WorkflowItem> items, FileChooser chooseFile);
    // The toolbar's export: the selection, else the listed workflows.
    QList<WorkflowItem> exportTargets() const;
    QCoro::Task<> moveToProject(QList<WorkflowItem> items, std::optional<QString> projectId);
    // Puts the stored document's text on the clipboard; nothing when there is none.
    QCoro::Task<> copyJSON(WorkflowItem item);
    void copyWorkflowId(const WorkflowItem &item);
    void showRuns(const WorkflowItem &item);
    // Move to Trash… of a row menu or the Delete key: the items with a library file.
    void askTrash(const QList<WorkflowItem> &items);
    void trashSelection();
    // The confirmation's "Move to Trash".
    void trashConfirmed();
    // Nothing once saved, else why not (warned too).
    QCoro::Task<std::optional<ShownText>> saveTags(WorkflowItem item, QStringList tags);
    QCoro::Task<> create(JSONValue document, QString label);

    // The export's proposed file name: the one workflow's safe name, else
    // "pelorin-workflows-<UTC date>"; ".zip" after it.
    static QString proposedExportName(const QList<WorkflowItem> &items, const QDate &utcToday);
    // "Move “name” to the Trash?" or "Move n workflows to the Trash?".
    static QString trashTitle(const QList<WorkflowItem> &items);

Q_SIGNALS:
    void itemsChanged(); // the library's items or projects: the table, the chips, the picker
    void visibleChanged(); // the listed rows
    void selectionChanged();
    void sortChanged();
    void searchChanged();
    void filtersChanged(); // project or tag filter
    void importingChanged();
    void inputsForChanged();
    void generatingChanged();
    void tagEditingChanged();
    void confirmTrashChanged();
    void messageChanged();
    void tauriFoundChanged();
    void importSheetChanged();
    void projectSheetChanged(); // projectSheet or projectName
    void confirmDeleteProjectChanged();
    void subtitleChanged();
    void libraryStateChanged(); // load state or warning

private:
    void libraryItemsChanged();
    void refilter();
    void consumeDeepLink();
    QCoro::Task<> loadTask(CancellationToken cancel);
    QCoro::Task<> scanTask(CancellationToken cancel);
    QCoro::Task<> eventsTask(CancellationToken cancel);
    void fail(const RunnerError &error);
    void warn(const ShownText &text) { setMessage(PageMessage { text, true }); }

    WorkflowsHost &m_host;
    WorkflowLibrary m_library;
    NavPath m_path;
    WorkflowList m_list;
    WorkflowTableModel *m_table = nullptr;

    QSet<QString> m_selection;
    QString m_search;
    WFProjectFilter m_projectFilter;
    std::optional<QString> m_tagFilter;
    bool m_importing = false;
    std::optional<WorkflowItem> m_inputsFor;
    bool m_generating = false;
    std::optional<WorkflowItem> m_tagEditing;
    QList<WorkflowItem> m_confirmTrash;
    std::optional<PageMessage> m_message;
    int m_tauriFound = 0;
    std::optional<WFImportRequest> m_importSheet;
    QString m_projectName;
    std::optional<ProjectEdit> m_projectSheet;
    std::optional<WFProject> m_confirmDeleteProject;

    bool m_onScreen = false;
    TaskRunner m_load;
    TaskRunner m_scan;
    TaskRunner m_events;
};

} // namespace Pelorin
