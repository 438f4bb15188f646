#pragma once
// The state and the work of one workflow editor page: the document with its saved copy, the
// selection of steps, every edit as one undoable change through one funnel, drafts kept across
// leaving the page, saving with conflict checks, running, and the local and runner checks.
//
// Rules that hold everywhere: every change of the document goes through mutate() (or the undo
// stack's flip) and empties the runner check's issues, except a load and the restored-draft
// discard, which replace it without an undo entry. The selection is a set of path keys that may
// name steps that no longer exist; every operation tolerates that. The local check runs on a pool
// thread after each change (one at a time, the newest document next): `shownIssues()` is its latest
// result, which the views show and which issuesChanged announces when it lands; `issues()` is
// always of the current document (it checks in place when the pool has not caught up).
//
// The view calls appear() when the page comes on screen and disappear() when it leaves (a pushed
// run hides it; a page left is hidden, then deleted); the destructor runs disappear() when the
// page is still shown. Main thread; runner calls suspend, and a task that outlives the model (a
// save awaited by the quit prompt, a revert's write) checks its guard.
#include "Shared/Clock.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"
#include "WFEditorUndo.h"
#include "WFOutlineModel.h"
#include "Workflows/WFEditorSeed.h"
#include "Workflows/WFValidator.h"
#include "Workflows/WorkflowLibrary.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace Pelorin {

class WFEditorDrafts;

class WorkflowEditorModel : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        ShownText text;
        bool isError = false;
        friend bool operator==(const Message &, const Message &) = default;
    };

    struct Callbacks
    {
        std::function<void()> onClose; // leave the editor (the page pops it and reloads)
        std::function<void(const QString &runId)> onRun; // show a started run
    };

    static constexpr qint64 MessageClearMs = 4000;

    WorkflowEditorModel(WorkflowLibrary &library, WFRunnerLink runner, WFEditorSeed seed, Callbacks callbacks,
        Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~WorkflowEditorModel() override;

    WorkflowLibrary &library() const { return *m_library; }
    WFRunnerLink runner() const { return m_runner; }
    const WFEditorSeed &seed() const { return m_seed; }
    // A new seed (the page's route changed) loads again.
    void setSeed(const WFEditorSeed &seed);
    QUndoStack *undoStack() const { return m_undo.stack(); }

    // ---- state ----
    const JSONValue &doc() const { return m_doc; }
    const JSONValue &saved() const { return m_saved; }
    bool loaded() const { return m_loaded; }
    std::optional<ShownText> loadError() const { return m_loadError; }
    bool restoredDraft() const { return m_restoredDraft; }
    bool isNew() const { return m_isNew; }
    WFEditorTab tab() const { return m_tab; }
    void setTab(WFEditorTab tab);
    QSet<QString> selection() const { return m_selection; }
    void setSelection(const QSet<QString> &keys);
    QList<WFIssue> serverIssues() const { return m_serverIssues; }
    bool showIssues() const { return m_showIssues; }
    void setShowIssues(bool show);
    bool validating() const { return m_validating; }
    bool saving() const { return m_saving; }
    std::optional<Message> message() const { return m_message; }
    void setMessage(const std::optional<Message> &message);
    bool showInspector() const { return m_showInspector; }
    void setShowInspector(bool show);
    WorkflowLibrary::SaveOrigin origin() const { return m_origin; }
    std::optional<WorkflowLibrary::SaveError> conflict() const { return m_conflict; }
    void clearConflict();
    std::optional<QString> jsonDraft() const { return m_jsonDraft; }
    void setJsonDraft(const std::optional<QString> &draft);
    bool onScreen() const { return m_onScreen; }
    // Bumped by every change of the document: views compare it to skip work already done.
    quint64 docSerial() const { return m_docSerial; }

    // ---- derived ----
    bool dirty() const;
    Outside title() const; // the name's text form, else "Untitled workflow"
    QString subtitle() const; // "<n> steps · <id>" once loaded, nested steps counted
    QString editorKey() const; // the document's "id" as text, else the seed's id
    std::optional<WFStepPath> selectedPath() const;
    QList<WFStepPath> selectedPaths() const; // parsed keys, ascending
    bool canRun() const; // loaded, with at least one top-level step
    bool canSave() const; // loaded, not saving, and dirty or never saved

    // ---- lifecycle ----
    void appear();
    void disappear();
    QCoro::Task<> load();

    // ---- edits (one undo entry each) ----
    void mutate(const QString &name, const std::optional<QString> &coalesceKey,
        const std::function<void(JSONValue &)> &edit);
    // The tabs' document binding: a write replaces the whole document; key "inputs" coalesces as
    // "doc:inputs".
    void setDocument(const QString &name, const std::optional<QString> &key, const JSONValue &document);
    // The inspector's step binding: null when the path holds no step.
    JSONValue step(const WFStepPath &path) const;
    void setStep(const WFStepPath &path, const JSONValue &step);

    void insert(
        const QString &type, const std::optional<WFStepPath> &parent, const WFSlot &slot, qsizetype at);
    void insertAfterSelection(const QString &type);
    void move(const WFStepPath &path, const std::optional<WFStepPath> &before,
        const std::optional<WFStepPath> &parent, const WFSlot &slot);
    void deleteSelected();
    void duplicateSelected();
    void toggleOptional();
    void shiftSelected(int offset);
    void wrapSelected(const QString &type);
    void removeBranch(const WFStepPath &path, const WFSlot &slot);
    // An empty list under the slot's key of the step at `path` ("Add Branch").
    void addSlot(const WFStepPath &path, const WFSlot &slot);

    // A version from the history: refused (the parse problem's text) without a "steps" array;
    // otherwise one "Revert to v<n>" change, the Steps tab, and the library file written when it
    // is still the file the editor opened.
    std::optional<ShownText> restore(const JSONValue &document, qint64 version);

    // ---- save, conflicts, quit ----
    QCoro::Task<bool> save(bool force);
    ShownText conflictTitle() const;
    ShownText conflictMessage() const;
    void reloadFromDisk(const JSONValue &document);
    void registerForQuit();
    // The back button: leaves when clean, else asks for the close confirmation.
    void back();
    // "Don't Save": the drafts of this editor go, then it leaves.
    void closeWithoutSaving();
    // The close confirmation's "Save": leaves only when the save wrote.
    QCoro::Task<> saveAndClose();
    // The restored-draft strip's "Discard".
    void discardRestoredDraft();
    ShownText closeMessage() const;

    // ---- run and checks ----
    void startRun();
    // Nothing once the run started, else why it did not (shown in the message too).
    QCoro::Task<std::optional<ShownText>> run(JSONValue inputs);
    QList<WorkflowInput> declaredInputs() const;
    // The local and the runner issues of the current document.
    const QList<WFIssue> &issues() const;
    int errorCount() const;
    // The latest landed local check with the runner issues: what the views show. It may describe
    // the document of an edit ago until the pool's check of this one lands.
    const QList<WFIssue> &shownIssues() const;
    // Of shownIssues(), one each: what the outline compares landed issues by, made with the check
    // on its thread.
    const QList<WFOutlineModel::IssueKey> &shownIssueKeys() const;
    int shownErrorCount() const;
    bool issuesCurrent() const { return m_local.serial == m_docSerial; }
    QCoro::Task<> validateOnServer();
    void openIssue(const WFIssue &issue);

Q_SIGNALS:
    void documentChanged(); // always followed by issuesChanged
    void selectionChanged();
    void stateChanged(); // any flag, the tab, the message, the drafts or load state
    void issuesChanged();
    void conflictChanged();
    void inputsRequested(); // show the inputs sheet
    void closeConfirmationRequested();
    // After the first save of a seed with a document: the route should carry this seed.
    void seedReported(const WFEditorSeed &seed);

private:
    void applyDocument(const JSONValue &document); // from undo: doc only
    void setSaved(const JSONValue &saved);
    // `selection`, when given, is in place before anything hears of the change, so the views
    // follow the edit and the new selection in one pass.
    void store(const JSONValue &old, const JSONValue &next, const QString &name,
        const std::optional<QString> &key, const std::optional<QSet<QString>> &selection = std::nullopt);
    void setServerIssues(const QList<WFIssue> &issues);
    void select(const QSet<QString> &keys);
    void leave();
    // Where this editor's drafts and quit hook are kept: the key of the workflow it loaded (after
    // a save, the one it saved), so an id changed in the editor still finds them on the next load.
    // editorKey() until the first load.
    QString draftKey() const;
    void followTitle(); // a changed title registers the quit hook again
    QCoro::Task<> loadTask(CancellationToken cancel);
    QCoro::Task<> persistRevert(JSONValue restored, qint64 version);
    QCoro::Task<> clearMessageLater(quint64 serial, CancellationToken cancel);
    QCoro::Task<> reloadLibrary();
    bool revertTargetChanged(const QString &key) const;

    QPointer<WorkflowLibrary> m_library;
    WFRunnerLink m_runner;
    // The drafts of the runner account the editor was made for: left edits go back there.
    std::shared_ptr<WFEditorDrafts> m_drafts;
    WFEditorSeed m_seed;
    Callbacks m_callbacks;
    Clock &m_clock;
    WFEditorUndo m_undo;

    JSONValue m_doc;
    JSONValue m_saved;
    bool m_loaded = false;
    std::optional<ShownText> m_loadError;
    bool m_restoredDraft = false;
    bool m_isNew = false;
    WFEditorTab m_tab = WFEditorTab::Steps;
    QSet<QString> m_selection;
    QList<WFIssue> m_serverIssues;
    bool m_showIssues = false;
    bool m_validating = false;
    bool m_saving = false;
    std::optional<Message> m_message;
    quint64 m_messageSerial = 0;
    bool m_showInspector = true;
    WorkflowLibrary::SaveOrigin m_origin;
    std::optional<WorkflowLibrary::SaveError> m_conflict;
    std::optional<QString> m_jsonDraft;
    bool m_onScreen = false;
    std::optional<QString> m_draftKey; // set by a load and a save
    Outside m_registeredTitle;
    quint64 m_docSerial = 0; // bumped by every change of the document
    struct LocalCheck
    {
        quint64 serial = 0; // of the document checked
        QList<WFIssue> issues;
        qsizetype steps = 0;
        QList<WFOutlineModel::IssueKey> keys; // of the issues, when made on the pool
    };
    static LocalCheck check(const JSONValue &document, quint64 serial);
    void scheduleCheck();
    void landCheck(LocalCheck result);
    QList<WFIssue> merged(const QList<WFIssue> &local) const;
    LocalCheck m_local; // the latest landed, shown
    struct Shown
    {
        QList<WFIssue> issues; // m_local's merged with the runner issues
        QList<WFOutlineModel::IssueKey> keys;
        int errors = 0; // of `issues`: the toolbar asks at each of its updates
    };
    const Shown &shown() const;
    mutable std::optional<Shown> m_shown;
    // issues() of a document the pool has not caught up with: (serial, merged issues).
    mutable std::optional<std::pair<quint64, QList<WFIssue>>> m_inPlace;
    bool m_checkRunning = false;
    // Read on every repaint of the toolbar; a deep comparison of the document.
    mutable std::optional<std::pair<quint64, bool>> m_dirty; // (doc serial, differs from saved)
    TaskRunner m_load;
    TaskRunner m_check;
    TaskRunner m_messageClear;
};

} // namespace Pelorin
