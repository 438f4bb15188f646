#pragma once
// The Commands page's state: the runner's commands and their executions, the load state, the
// selection, the search and category filters, the editor's target, the command waiting for the
// delete confirmation and the failed action's alert; the loads, the executions poll, and the
// switch and delete actions.
//
// Rules:
// - The page follows no runner events: the commands load when the page starts and on demand; the
//   executions come with every load and then every 10 s on the application's clock.
// - Loads may overlap (the first load, Refresh, the overlay's retry, the editor's save, the poll); a
//   reply is applied only when no newer one has been, and loadState() stays Loading while any
//   commands load runs.
// - A switch reply replaces the row only when it is an object naming the switched command's id;
//   any other reply reloads the list.
// - An id goes into a request path as one segment; an action on an empty id sends nothing.
// - Actions run to their end after the page goes; they touch this model only while it lives.
//
// Main thread only. Signals fire only on change.
#include "Commands/CommandEditorModel.h"
#include "Commands/CommandRecords.h"
#include "Runner/RunnerError.h"
#include "Shared/ActionError.h"
#include "Shared/Cancellation.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <chrono>
#include <expected>
#include <optional>

namespace Pelorin {

class AppModel;
class RunnerClient;

class CommandsModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds pollInterval { 10 };
    static constexpr std::chrono::seconds requestTimeout { 30 };
    static constexpr int commandLimit = 500;
    static constexpr int executionLimit = 200;

    // One category's commands, in list order.
    struct Section
    {
        Outside key;
        QList<RunnerCommand> commands;
    };

    struct MenuItem
    {
        enum class Kind { Edit, Duplicate, Toggle, CopySlug, Divider, Delete };
        Kind kind;
        QString label;
        friend bool operator==(const MenuItem &, const MenuItem &) = default;
    };

    explicit CommandsModel(AppModel &app, QObject *parent = nullptr);
    ~CommandsModel() override;

    AppModel &app() const { return m_app; }

    // The first load and the executions poll, until the model goes. Call once.
    void start();

    const QList<RunnerCommand> &commands() const { return m_commands; }
    const QList<CommandExecution> &executions() const { return m_executions; }
    // Why the last executions load failed; none once one succeeds.
    const std::optional<ShownText> &executionsError() const { return m_executionsError; }
    const LoadState &loadState() const { return m_state; }
    const std::optional<QString> &selection() const { return m_selection; }
    void setSelection(std::optional<QString> id);
    const QString &search() const { return m_search; }
    void setSearch(const QString &text);
    const QString &category() const { return m_category; } // empty: every category
    void setCategory(const QString &key);
    const std::optional<CommandEditorTarget> &editing() const { return m_editing; }
    void setEditing(std::optional<CommandEditorTarget> target);
    const std::optional<RunnerCommand> &deleting() const { return m_deleting; }
    void setDeleting(std::optional<RunnerCommand> command);
    ActionErrorSlot &actionError() { return m_actionError; }

    // Derived afresh at every call.
    QList<RunnerCommand> visible() const;
    QList<Section> grouped() const;
    // Sections by exact key; names sorted case-insensitively by the locale (equal names keep their
    // order), sections by their labels' code points.
    static QList<Section> grouped(const QList<RunnerCommand> &commands);
    qsizetype runningCount() const;
    std::optional<RunnerCommand> selectedCommand() const;
    QList<CommandExecution> executionsOf(const QString &commandId) const;
    ShownText subtitle() const; // "3 commands · 1 running"
    static QList<MenuItem> menu(const RunnerCommand &command);
    static void copySlug(const RunnerCommand &command);

    QCoro::Task<> load();
    QCoro::Task<> loadExecutions();
    QCoro::Task<> setEnabled(const RunnerCommand &command, bool enabled);
    QCoro::Task<> remove(const RunnerCommand &command);
    // The editor's completion: reloads, then selects the saved id (none: no selection).
    QCoro::Task<> saved(std::optional<QString> id);
    // The confirmation dialog's "Delete": deletes the held command and lets it go.
    void confirmDelete();

Q_SIGNALS:
    void commandsChanged();
    void executionsChanged();
    void loadStateChanged();
    void selectionChanged();
    void filterChanged(); // search or category
    void editingChanged();
    void deletingChanged();

private:
    QCoro::Task<> poll(CancellationToken cancel);
    QCoro::Task<> switchCommand(RunnerCommand command, bool enabled);
    QCoro::Task<> removeCommand(RunnerCommand command);
    // True when the reply is the switched command (its row, if still listed, is replaced).
    bool applySwitch(const QString &rowId, const std::expected<RunnerCommand, RunnerError> &reply);
    void applyDelete(const QString &id);
    void applyCommands(QList<RunnerCommand> commands);
    void applyExecutions(QList<CommandExecution> executions, std::optional<ShownText> error);
    RunnerClient client() const;
    void setCommands(QList<RunnerCommand> commands);
    void setLoadState(LoadState state);

    AppModel &m_app;
    QList<RunnerCommand> m_commands;
    QList<CommandExecution> m_executions;
    std::optional<ShownText> m_executionsError; // the last executions load failed: why
    LoadState m_state;
    LoadState m_outcome; // of the newest applied load, shown once no load runs
    std::optional<QString> m_selection;
    QString m_search;
    QString m_category;
    std::optional<CommandEditorTarget> m_editing;
    std::optional<RunnerCommand> m_deleting;
    ActionErrorSlot m_actionError;

    int m_commandLoads = 0;
    quint64 m_commandGeneration = 0;
    quint64 m_appliedCommands = 0;
    quint64 m_executionGeneration = 0;
    quint64 m_appliedExecutions = 0;
    bool m_started = false;
    CancellationSource m_lifetime; // loads end with the model
    TaskRunner m_firstLoad;
    TaskRunner m_poll;
};

} // namespace Pelorin
