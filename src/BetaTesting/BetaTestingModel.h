#pragma once
// The Beta Testing page's state: the runner's webapps, the pane shown at the root, the page's one
// stack of routes, and what the webapps table filters, sorts, selects and deletes.
//
// Rules:
// - The newest load started wins; whoever awaits a reload awaits the newest. A failed load keeps
//   the webapps of the last good one.
// - A "beta_test_progress" event with a terminal status reloads the list before the next event is
//   read, whatever its run or webapp. After dropped events the list reloads once.
// - A pending run, report or finding deep link selects the webapps pane, replaces the whole stack
//   and is cleared, also when it is there before the page starts.
// - Actions run to their end after the page goes and touch this model only while it lives.
//
// Main thread only. Signals fire only on change.
#include "BetaTesting/BetaTestingRecords.h"
#include "Runner/EventStream.h"
#include "Shared/ActionError.h"
#include "Shared/LoadState.h"
#include "Shared/NavPath.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "Shared/UserDefaults.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingToastText.h"

#include <QObject>
#include <QSet>
#include <QVariant>

namespace Pelorin {

class AppModel;

// A page over the pane's root.
struct BetaRoute
{
    enum class Kind { Project, Run, Finding, Report, Compare };
    Kind kind = Kind::Project;
    // Project; for the other kinds one of no id, so that routes of the same place are equal.
    BetaProject project = [] {
        BetaProject none;
        none.id = RowId::given(QString());
        return none;
    }();
    QString id; // Run and Report: the run; Finding: the run; Compare: the webapp
    std::optional<Outside> title; // Run, Report: a name as it came, bounded where it is shown
    QString findingId; // Finding
    std::optional<QString> runA, runB; // Compare

    static BetaRoute forProject(BetaProject project);
    static BetaRoute run(QString runId, std::optional<Outside> title = std::nullopt);
    static BetaRoute finding(QString runId, QString findingId);
    static BetaRoute report(QString runId, std::optional<Outside> title = std::nullopt);
    static BetaRoute compare(QString projectId, std::optional<QString> runA = std::nullopt,
        std::optional<QString> runB = std::nullopt);

    QVariant toVariant() const { return QVariant::fromValue(*this); }
    static std::optional<BetaRoute> fromVariant(const QVariant &value);

    friend bool operator==(const BetaRoute &, const BetaRoute &) = default;
};
size_t qHash(const BetaRoute &route, size_t seed = 0);

enum class BetaPane { Webapps, Triage, Knowledge, Age, Overview };

namespace BetaPanes {
const QList<BetaPane> &all(); // picker and shortcut order
QString label(BetaPane pane); // also what is stored: "Webapps", "Triage", "Knowledge Base", …
BetaPane fromLabel(const QString &label); // Webapps for any other text
inline const Setting<QString> setting { "beta.pane", QStringLiteral("Webapps") };
} // namespace BetaPanes

namespace BetaTesting {
// The cron presets' label for `cron`, else the cron text itself, else "On".
QString scheduleText(const std::optional<Outside> &cron);
// A fraction as a percent; a score above 1 as its nearest whole number; "—" without one.
QString reliabilityText(std::optional<double> score);
inline const QString unreachableText
    = QStringLiteral("The runner isn't responding. It may be restarting; try again in a moment.");
} // namespace BetaTesting

class BetaTestingModel : public QObject
{
    Q_OBJECT
public:
    enum class SortKey { Name, Url, Runs, LastTested };
    struct SortRule
    {
        SortKey key = SortKey::LastTested;
        Qt::SortOrder order = Qt::DescendingOrder;
        friend bool operator==(const SortRule &, const SortRule &) = default;
    };

    explicit BetaTestingModel(AppModel &app, QObject *parent = nullptr);
    ~BetaTestingModel() override;

    AppModel &app() const { return m_app; }
    // The first load, the event listener and the deep-link watch, until the model goes. Call once.
    void start();

    const QList<BetaProject> &projects() const { return m_projects; }
    const LoadState &loadState() const { return m_state; }
    NavPath &path() { return m_path; }
    BetaPane pane() const;
    void setPane(BetaPane pane);

    // The webapps table.
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    const QList<SortRule> &sortOrder() const { return m_sortOrder; }
    // A header click: the key's rule goes first; the same key again reverses it.
    void sortBy(SortKey key);
    void setSortOrder(QList<SortRule> order);
    const QSet<QString> &selection() const { return m_selection; }
    void setSelection(QSet<QString> ids);
    QList<BetaProject> visible() const; // filtered, then sorted
    // The one webapp selected, when exactly one is and it is still listed.
    std::optional<BetaProject> selected() const;
    // The first of `ids` in reply order, the one a menu or a double-click acts on.
    std::optional<BetaProject> actedOn(const QSet<QString> &ids) const;
    ShownText subtitle() const; // "1 webapp", "3 webapps"
    TestingToastText &toast() { return m_toast; }
    ActionErrorSlot &actionError() { return m_actionError; }
    // The banner's Retry: clears the error and does the failed action again.
    void retryAction();

    void openProject(const BetaProject &project);
    // After the editor created a webapp: reload, then show its page when the list holds it.
    QCoro::Task<> created(QString id);
    // After the editor saved an existing one.
    QCoro::Task<> edited();
    // After a quick run started: the webapp's page with the run's over it.
    void quickRunStarted(const BetaProject &project, const QString &runId);

    QCoro::Task<> reload(); // the newest load, awaited to its end
    void refresh(); // reload, nobody waiting
    QCoro::Task<> remove(BetaProject project);

    // One runner event; those not about finished beta runs change nothing.
    QCoro::Task<> handle(RunnerEvent event);

Q_SIGNALS:
    void projectsChanged();
    void loadStateChanged();
    void paneChanged();
    void filterChanged(); // search or sort
    void selectionChanged();

private:
    QCoro::Task<> load(CancellationToken cancel);
    void takeDeepLink(int target);
    void setLoadState(LoadState state);

    AppModel &m_app;
    QList<BetaProject> m_projects;
    LoadState m_state;
    NavPath m_path;
    QString m_search;
    QList<SortRule> m_sortOrder { SortRule {} };
    QSet<QString> m_selection;
    TestingToastText m_toast;
    ActionErrorSlot m_actionError;
    RetryAction m_retry;
    NewestLoad m_load;
    PageEvents m_events; // after dropped events, a reload: a missed end would leave stale counts
};

} // namespace Pelorin

Q_DECLARE_METATYPE(Pelorin::BetaRoute)
