#pragma once
// The geo regions tab of a webapp: its regions and runs, loaded together, deleting regions, and the
// per-region comparison of the run chosen.
//
// Rules:
// - A load asks both lists together and keeps each that reads; one failing (or without its list)
//   keeps that list as it was, fails the load and is named in its message.
// - The newest load, and the newest comparison, wins; one ended by its own cancellation changes
//   nothing. A failed comparison (or one without its list of regions) is no comparison,
//   and comparisonState() says why.
// - The chosen run and the selection change only by the user, never by a load or a delete.
// - A failed delete sets `error`, which only clearError() clears; retry() also sends it again.
// - Ids go into request paths as one segment.
//
// Main thread only.
#include "BetaTesting/BetaGeoRegion.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "Shared/JSONReply.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/RetryAction.h"

#include <QObject>
#include <optional>

namespace Pelorin {

class AppModel;
class BetaGeoRegionEditorModel;

// One row of the comparison grid, an element of its "regions".
struct BetaGeoComparisonRow
{
    Outside region; // "—" without a name
    std::optional<qint64> findings; // none when the runner left it out: unknown, never 0
    ShownText avgLoad; // Fmt::duration; "—" when missing or negative

    static BetaGeoComparisonRow decode(JSONDecoder &decoder);
    friend bool operator==(const BetaGeoComparisonRow &, const BetaGeoComparisonRow &) = default;
};

using BetaGeoComparisonReply = ListUnder<"regions", BetaGeoComparisonRow>;

class BetaGeoRegionsModel : public QObject
{
    Q_OBJECT
public:
    BetaGeoRegionsModel(AppModel &app, BetaProject project, QObject *parent = nullptr);
    ~BetaGeoRegionsModel() override;

    void start(); // the first load; call once

    const BetaProject &project() const { return m_project; }
    const QList<BetaGeoRegion> &regions() const { return m_regions; }
    const QList<BetaRun> &runs() const { return m_runs; } // newest first
    const LoadState &loadState() const { return m_state; }
    // The load's state as far as the regions go: loaded when only the runs failed.
    LoadState regionsState() const
    {
        return m_state.isFailed() && !m_unread.contains(QStringLiteral("Geo regions")) ? LoadState::loaded()
                                                                                       : m_state;
    }
    const std::optional<ShownText> &error() const { return m_error; }
    const std::optional<QString> &selection() const { return m_selection; }
    const std::optional<QString> &compareRun() const { return m_compareRun; }
    // The comparison's rows; nothing without a comparison.
    const std::optional<QList<BetaGeoComparisonRow>> &comparison() const { return m_comparison; }
    const LoadState &comparisonState() const { return m_comparisonState; }
    // The finished runs the picker offers, in the order of runs().
    QList<BetaRun> finishedRuns() const;
    // The rows of the comparison; none without a comparison.
    QList<BetaGeoComparisonRow> comparisonRows() const
    {
        return m_comparison.value_or(QList<BetaGeoComparisonRow>());
    }
    const BetaGeoRegion *region(const QString &id) const;

    void setSelection(std::optional<QString> id);
    void setCompareRun(std::optional<QString> runId);
    void clearError();
    void retry(); // the banner's Retry: clears the error and does again what failed

    QCoro::Task<> load();
    void reload() { detach(load()); }
    QCoro::Task<> loadComparison();
    QCoro::Task<> remove(BetaGeoRegion region);

    // The editor of a new region (all empty) or of a listed one; a save reloads the lists.
    BetaGeoRegionEditorModel *edit(std::optional<BetaGeoRegion> region);

Q_SIGNALS:
    void changed(); // lists, load state, selection, chosen run or error
    void comparisonChanged();

private:
    QCoro::Task<> loadLists(CancellationToken cancel);
    QCoro::Task<> loadRunComparison(std::optional<QString> runId, CancellationToken cancel);
    void setComparison(std::optional<QList<BetaGeoComparisonRow>> comparison);

    AppModel &m_app;
    BetaProject m_project;
    QList<BetaGeoRegion> m_regions;
    QList<BetaRun> m_runs;
    LoadState m_state;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
    std::optional<QString> m_selection;
    std::optional<QString> m_compareRun;
    std::optional<QList<BetaGeoComparisonRow>> m_comparison;
    LoadState m_comparisonState;
    QStringList m_unread; // the lists the newest load couldn't read
    bool m_started = false;
    NewestLoad m_load;
    NewestLoad m_comparisonLoad;
};

} // namespace Pelorin
