#pragma once
// The page of one pytest or stress run: the run and its stress samples, applied live from the run's
// progress events, its console, and its Stop.
//
// Rules:
// - A load reads the run, then its samples. A samples reply shorter than the samples held is
//   ignored, so samples appended live while it was under way stay. The newest load started wins;
//   whoever awaits a reload awaits the newest.
// - Events of this run: a stress sample is appended (the oldest dropped past 3,600), the elapsed
//   and total seconds and the status follow; a pytest run's status, counters and output tail
//   follow. Status and counters need a loaded run; samples, elapsed and output do not. After an
//   event for a finished run, and after dropped events, the page reloads.
// - The run id goes into request paths as one segment.
// - Stop and reloads run to their end after the page goes and touch this model only while it
//   lives; the first load and the listener end with the model.
//
// Main thread only. Signals fire only on change.
#include "LoadTesting/LoadTestingRecords.h"
#include "LoadTesting/LoadTestingRunner.h"
#include "Runner/EventStream.h"
#include "Shared/ActionError.h"
#include "Shared/LoadState.h"
#include "Shared/NamedColor.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"

#include <QObject>

namespace Pelorin {

class AppModel;

// What the run's header shows: its status, the progress of a running stress run and its tiles.
struct LoadRunHeader
{
    struct Progress
    {
        qint64 value = 0; // the elapsed seconds, from 0 to the total
        qint64 total = 0;
        QString caption; // "12s of 60s"
        friend bool operator==(const Progress &, const Progress &) = default;
    };
    struct Tile
    {
        ShownText title;
        ShownText value;
        std::optional<ShownText> detail;
        NamedColor detailColor = NamedColor::Secondary;
        friend bool operator==(const Tile &, const Tile &) = default;
    };
    Outside status;
    std::optional<Progress> progress;
    QList<Tile> tiles;
    friend bool operator==(const LoadRunHeader &, const LoadRunHeader &) = default;
};

class LoadRunDetailModel : public QObject
{
    Q_OBJECT
public:
    struct Elapsed
    {
        qint64 now = 0;
        qint64 total = 0;
        friend bool operator==(const Elapsed &, const Elapsed &) = default;
    };
    static constexpr qsizetype sampleLimit = 3600;
    static constexpr qsizetype consoleLimit = 400'000;

    LoadRunDetailModel(AppModel &app, QString runId, QObject *parent = nullptr);
    ~LoadRunDetailModel() override;

    AppModel &app() const { return m_app; }
    const QString &runId() const { return m_runId; }
    // The first load and the event listener, until the model goes. Call once.
    void start();

    const std::optional<LoadTestRun> &run() const { return m_run; }
    const QList<StressSample> &samples() const { return m_samples; }
    // Whether the newest read of the samples failed: the charts then say so, not that they wait.
    bool samplesFailed() const { return m_samplesFailed; }
    const QString &outputTail() const { return m_outputTail; }
    const std::optional<Elapsed> &elapsed() const { return m_elapsed; }
    const LoadState &loadState() const { return m_state; }
    bool stopping() const { return m_stopping; }
    ActionErrorSlot &actionError() { return m_actionError; }

    // Derived.
    bool isStress() const { return m_run && m_run->isStress(); }
    bool isActive() const { return m_run && m_run->isActive(); }
    bool showsCharts() const { return m_run && (m_run->isStress() || !m_samples.isEmpty()); }
    ShownText title() const; // "Run", "Stress run", "pytest run"
    ShownText subtitle() const;
    QString consoleText() const;
    QString consoleEmptyText() const;
    int consoleHeight() const { return isStress() ? 180 : 380; }
    LoadRunHeader header(const QDateTime &now) const;
    static LoadRunHeader header(const LoadTestRun &run, const QList<StressSample> &samples,
        const std::optional<Elapsed> &elapsed, const QDateTime &now);

    QCoro::Task<> reload();
    void refresh();
    QCoro::Task<> stop();

    QCoro::Task<> handle(RunnerEvent event);

Q_SIGNALS:
    void runChanged();
    void samplesReset(); // the whole list replaced
    void sampleAppended(const Pelorin::StressSample &sample); // at the end, the oldest maybe dropped
    void elapsedChanged();
    void outputTailChanged();
    void loadStateChanged();
    void stoppingChanged();

private:
    QCoro::Task<> load(CancellationToken cancel);
    void setRun(std::optional<LoadTestRun> run);
    void setLoadState(LoadState state);
    void setStopping(bool stopping);

    AppModel &m_app;
    QString m_runId;
    std::optional<LoadTestRun> m_run;
    QList<StressSample> m_samples;
    bool m_samplesFailed = false;
    void setSamplesFailed(bool failed);
    QString m_outputTail;
    std::optional<Elapsed> m_elapsed;
    LoadState m_state;
    bool m_stopping = false;
    ActionErrorSlot m_actionError;
    NewestLoad m_load;
    PageEvents m_events;
};

} // namespace Pelorin
