#pragma once
// The saved-scenario library of one App Testing project: the collection as last loaded, its
// filters and sort, the flag changes and deletes, JSON import and export, and the editor's draft
// with its dirty test, the selection guard and the save.
//
// Rules:
// - Loads may overlap; the newest started wins. A failed load keeps the rows and the draft.
// - A load or a flag change replaces the draft only while it is a clean copy of a stored scenario.
// - Flag changes of one scenario go out one after another, each built from the list as it is when
//   its request leaves, so a second quick change never undoes the first. A reply without a stored
//   scenario reloads the list.
// - A selection change away from a dirty draft is held in pendingSelection (the question "Discard
//   unsaved changes?"); the selection stays on the old row until the user discards.
// - Each draft the model puts in place (a row, New Scenario, Duplicate, a reload's copy) is a draft
//   of its own; the form's edits (setDraft) keep it the same draft. A save reply replaces the draft
//   and selection only while the draft is still the one sent, unedited; a new draft edited while
//   its Create was on its way keeps its edits and takes the stored id, so the next save updates
//   that scenario. Otherwise only the list changes. A reply without a "scenario" object holding an
//   "id" reloads the list and keeps the draft.
// - A failed action's Retry does it again (a save: the draft as it is then).
// - Ids go into request paths as one segment each.
// - Actions run to their end after the page goes and touch this model only while it lives.
//
// Main thread only. Signals fire after each change.
#include "AppTesting/AppTestFiles.h"
#include "Runner/RunnerError.h"
#include "Shared/Clock.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "Shared/UrlPath.h"
#include "TestingKit/AppTestRecords.h"
#include "TestingKit/AppTestScenarios.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingToastText.h"
#include "Workflows/WFRunner.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <expected>
#include <optional>

namespace Pelorin {

class AppTestScenariosModel : public QObject
{
    Q_OBJECT
public:
    enum class SortColumn { Name, Priority };
    struct Sort
    {
        SortColumn column = SortColumn::Priority;
        Qt::SortOrder order = Qt::AscendingOrder;
        friend bool operator==(const Sort &, const Sort &) = default;
    };
    enum class Flag { Pinned, Enabled, Archived };

    AppTestScenariosModel(WFRunnerLink runner, Clock &clock, AppTestProject project, AppTestFiles files = {},
        QObject *parent = nullptr);
    ~AppTestScenariosModel() override;

    const AppTestProject &project() const { return m_project; }
    const QList<AppTestSavedScenario> &scenarios() const { return m_scenarios; }
    const LoadState &loadState() const { return m_state; }
    const std::optional<ShownText> &error() const { return m_error; }
    void clearError();
    void retry(); // the failed action again
    TestingToastText &toast() { return m_toast; }

    // Filters and sort.
    const Sort &sort() const { return m_sort; }
    void setSort(Sort sort);
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    bool showArchived() const { return m_showArchived; }
    void setShowArchived(bool show);
    const QString &suite() const { return m_suite; }
    void setSuite(const QString &suite);
    const QString &tag() const { return m_tag; }
    void setTag(const QString &tag);

    // Derived, computed at every call.
    QList<AppTestSavedScenario> visible() const;
    QStringList suites() const;
    QStringList tags() const;
    // The first scenario of the stored order among `ids` (the row menu's target), or with `id`.
    std::optional<AppTestSavedScenario> firstOf(const QSet<QString> &ids) const;
    std::optional<AppTestSavedScenario> find(const QString &id) const;

    // Loading and the list actions.
    void refresh(); // load(), in its own task
    QCoro::Task<> load(); // returns once the newest load has ended
    void patch(const QString &id, Flag flag, bool value); // queued after the scenario's earlier ones
    QCoro::Task<> remove(AppTestSavedScenario scenario);
    QCoro::Task<> importFile();
    QCoro::Task<> exportFile();
    QString exportFileName() const; // "scenarios-Web-Shop.json"
    // The bytes written for the runner's export reply: pretty, keys sorted, "/" escaped; the reply
    // itself when it is not JSON or re-writing would change a number.
    static QByteArray exportBytes(const QByteArray &reply);

    // The draft and the selection.
    const std::optional<AppTestSavedScenario> &draft() const { return m_draft; }
    void setDraft(const AppTestSavedScenario &draft); // the form's edits
    bool isDirty() const;
    bool canSave() const;
    bool canRevert() const { return isDirty() && m_draft && !m_draft->id.isEmpty(); }
    QString saveTitle() const;
    bool saving() const { return m_saving; }
    const std::optional<QString> &selection() const { return m_selection; }
    // The table asks for a row (none: no row). Refused while the draft is dirty: the question opens.
    void select(const std::optional<QString> &id);
    const std::optional<std::optional<QString>> &pendingSelection() const { return m_pendingSelection; }
    void discardChanges();
    void keepChanges();
    void newScenario();
    void duplicate(const AppTestSavedScenario &scenario);
    void revert();
    QCoro::Task<> save();

Q_SIGNALS:
    void scenariosChanged();
    void loadStateChanged();
    void filtersChanged();
    void errorChanged();
    void draftChanged();
    void selectionChanged();
    void pendingSelectionChanged();
    void savingChanged();

private:
    QCoro::Task<> fetch(CancellationToken cancel);
    QCoro::Task<std::expected<void, RunnerError>> act(
        QByteArray method, UrlPath path, std::optional<JSONValue> body = std::nullopt);
    // <method> <path>, its reply decoded as `Reply`.
    template<class Reply>
    QCoro::Task<std::expected<Reply, RunnerError>> get(
        QByteArray method, UrlPath path, std::optional<JSONValue> body = std::nullopt);
    QCoro::Task<> sendFlags(QString id);
    UrlPath path(const QStringList &tail = {}) const;
    bool isCleanCopy() const;
    void replaceDraft(std::optional<AppTestSavedScenario> draft);
    void setSelection(std::optional<QString> id);
    void setLoadState(LoadState state);
    void fail(const ShownText &message, RetryAction::Action again);

    WFRunnerLink m_runner;
    AppTestProject m_project;
    AppTestFiles m_files;
    QList<AppTestSavedScenario> m_scenarios;
    LoadState m_state;
    Sort m_sort;
    QString m_search;
    bool m_showArchived = false;
    QString m_suite;
    QString m_tag;
    std::optional<QString> m_selection;
    std::optional<AppTestSavedScenario> m_draft;
    quint64 m_draftKey = 0; // which draft m_draft is; the form's edits keep it
    std::optional<std::optional<QString>> m_pendingSelection;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
    bool m_saving = false;
    QHash<QString, QList<std::pair<Flag, bool>>> m_flags; // queued per scenario, first in flight
    TestingToastText m_toast;
    NewestLoad m_load;
};

} // namespace Pelorin
