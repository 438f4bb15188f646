#pragma once
// The state of the Analytics page: the stored window, tab and hourly rate, the record of the last
// load, the loading flag, the page's error line and the path of pages pushed over it.
//
// Rules:
// - A load is the gate ("/stats" of the window), then the eighteen statistics requests at once,
//   then the ROI figures. The newest load wins: starting one (period change, refresh, retry, run
//   event) cancels the one running, and a load applies only while its period is still selected.
//   A cancelled load changes nothing. Only a gate failure sets error(); a failed statistics
//   request keeps its field as the last load of the same window and runner account read it, and
//   data().stale names it, or data().unread when it had nothing to keep; another window's or
//   account's figures never stay. A gate failure keeps that window's and account's figures beside
//   the error, all of them stale.
// - Run events ("run_*" except "run_started") reload at most once per 10 s on the application's
//   clock, measured from the last event-started reload; suppressed events are dropped.
// - The newest ROI request wins; its failure (not a cancellation) keeps the ROI figures of the same
//   rate and account, stale, and clears any others, which are then unread. A change of the stored hourly
//   rate, wherever it is made, asks for them again.
// - The period is shared with every workflow's analytics page through the stored setting: a
//   change made there reloads this page too.
//
// Main thread only. Signals fire only on change.
#include "Analytics/AnalyticsWindowModel.h"
#include "Runner/EventStream.h"
#include "Shared/Cancellation.h"
#include "Shared/KeptFor.h"
#include "Shared/NavPath.h"
#include "Shared/TaskRunner.h"
#include "Workflows/WFRunner.h"

#include <QMetaType>
#include <QObject>
#include <chrono>
#include <functional>

namespace Pelorin {

class AppModel;

// One page over the Analytics page: a workflow's analytics, or (with a run id) that run's detail.
struct WorkflowAnalyticsRoute
{
    QString id;
    Outside name; // as the runner named the workflow
    std::optional<QString> runId;
    friend bool operator==(const WorkflowAnalyticsRoute &, const WorkflowAnalyticsRoute &) = default;
};

class RunnerAnalyticsModel : public AnalyticsWindowModel
{
    Q_OBJECT
public:
    static constexpr qint64 eventReloadGapMs = 10'000;

    // Asks where to save the export (offering `suggestedName`) and writes `data` there whole: the
    // path written, nothing when the user cancelled, or the write's error text.
    using SaveExport = std::function<std::expected<std::optional<QString>, QString>(
        const QByteArray &data, const QString &suggestedName, bool csv)>;

    explicit RunnerAnalyticsModel(AppModel &app, QObject *parent = nullptr);
    ~RunnerAnalyticsModel() override;

    AnalyticsTab tab() const { return m_tab; }
    void setTab(AnalyticsTab tab); // stored; no request
    double hourlyRate() const;
    void setHourlyRate(double rate); // stored; a change asks for the ROI figures

    const AnalyticsData &data() const { return m_data; }
    bool loading() const { return m_runningLoads > 0; }
    const std::optional<ShownText> &error() const { return m_error; }
    // True until a load has delivered statistics: the page's large progress indicator shows while
    // this and loading() hold.
    bool awaitingFirstData() const { return !m_data.stats.has_value(); }

    NavPath &path() { return m_path; }
    void openWorkflow(const QString &id, const Outside &name);
    void openRun(const QString &id, const Outside &name, const QString &runId);

    // Starts a load, cancelling the one running; the task ends with it.
    QCoro::Task<> load();
    QCoro::Task<> loadROI();
    void refresh() override { detach(load()); }
    void refreshROI() { detach(loadROI()); }

    void setSaveExport(SaveExport save) { m_saveExport = std::move(save); }
    // The window's runs as CSV or JSON, saved where the user chooses; failures go to error().
    QCoro::Task<> exportRuns(bool csv);

    // Whether a runner event asks for a reload (before the 10-second rule).
    static bool reloadsFor(const QString &eventType);

Q_SIGNALS:
    void tabChanged();
    void hourlyRateChanged();
    void dataChanged();
    void loadingChanged();
    void errorChanged();

private:
    QCoro::Task<> runLoad(AnalyticsPeriod period, CancellationToken cancel);
    QCoro::Task<> runROI(CancellationToken cancel);
    QCoro::Task<> followEvents(EventStream::Subscription events, CancellationToken cancel) override;
    void settingChanged(const QString &key) override;
    // What a load for `owner` keeps of m_data where its requests fail.
    AnalyticsData keptFor(const KeptFor &owner) const;
    void setData(AnalyticsData data);
    void setError(std::optional<ShownText> error);
    void setRunningLoads(int count);

    AnalyticsTab m_tab;
    AnalyticsData m_data;
    KeptFor m_dataFor; // the account and window of m_data's statistics
    KeptFor m_roiFor; // the account and hourly rate of m_data.roi
    int m_runningLoads = 0;
    std::optional<ShownText> m_error;
    NavPath m_path;
    SaveExport m_saveExport;

    CancellationSource m_lifetime;
    TaskRunner m_load;
    TaskRunner m_roi;
};

} // namespace Pelorin

Q_DECLARE_METATYPE(Pelorin::WorkflowAnalyticsRoute)
