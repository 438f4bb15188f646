#pragma once
// The run comparison's state: two finished runs of one webapp, A ("Before") and B ("After"), and
// their findings split into new (in B only), fixed (in A only) and persisting (in both, as B has
// them). Findings match by url, category and title, exactly as the runner sent them.
//
// Rules:
// - A side the route gives is never replaced; a missing B is the newest finished run, a missing A
//   the newest finished run that started before B.
// - The findings load for the current pair whenever a side changes; the newest load wins and a
//   cancelled one changes nothing. Either failing, or either reply holding no list, fails the load
//   and keeps the earlier lists when they are of the same pair; those of another pair go. The run
//   whose findings failed first is failedSide(): a split needs both lists, so one alone isn't shown.
// - A failed runs load keeps the runs and says so in runsState().
// - appeared() loads the runs and the findings again; disappeared() cancels both.
// - Large replies are read and split on a pool thread; split() is worked out once per load.
//
// Main thread only. changed() fires after every change.
#include "BetaTesting/BetaTestingRecords.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"

#include <QObject>

namespace Pelorin {

class AppModel;

class BetaRunCompareModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int findingsLimit = 1000;
    static const QStringList &finishedStatuses();
    static QString matchKey(const BetaFinding &finding);

    struct Split
    {
        QList<BetaFinding> added; // new in B
        QList<BetaFinding> fixed; // gone from A
        QList<BetaFinding> persisting; // B's records
    };
    static Split split(const QList<BetaFinding> &a, const QList<BetaFinding> &b);

    BetaRunCompareModel(AppModel &app, QString projectId, std::optional<QString> runA,
        std::optional<QString> runB, QObject *parent = nullptr);
    ~BetaRunCompareModel() override;

    void appeared();
    void disappeared();

    const QString &projectId() const { return m_projectId; }
    const QList<BetaRun> &runs() const { return m_runs; } // newest start first
    QList<BetaRun> finishedRuns() const;
    const std::optional<QString> &runA() const { return m_runA; }
    const std::optional<QString> &runB() const { return m_runB; }
    void setRunA(std::optional<QString> id);
    void setRunB(std::optional<QString> id);
    void swap();
    const QList<BetaFinding> &a() const { return m_a; }
    const QList<BetaFinding> &b() const { return m_b; }
    const Split &split() const { return m_split; } // of a() and b()
    // Which side the findings limit cut, by the runs' own counts, and that the split covers only what
    // was loaded; empty when neither was cut.
    QString cutText() const;
    const LoadState &loadState() const { return m_state; }
    enum class Side { Earlier, Later }; // A, B
    // Whose findings the failed load couldn't read; none while it didn't fail.
    std::optional<Side> failedSide() const { return m_failedSide; }
    const LoadState &runsState() const { return m_runsState; }
    // Whether a() and b() are the findings of the pair chosen now.
    bool hasLists() const { return m_runA && m_runB && m_listsOf == std::pair(*m_runA, *m_runB); }
    bool isLoadingRuns() const { return m_loadRuns.isRunning(); }

    QCoro::Task<> reloadRuns(); // awaited to its end
    QCoro::Task<> reloadFindings(); // the newest load, awaited to its end

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loadRuns(CancellationToken cancel);
    QCoro::Task<> loadFindings(QString a, QString b, CancellationToken cancel);
    void chooseMissing();
    void pairChanged();

    AppModel &m_app;
    QString m_projectId;
    std::optional<QString> m_runA;
    std::optional<QString> m_runB;
    QList<BetaRun> m_runs;
    QList<BetaFinding> m_a;
    QList<BetaFinding> m_b;
    Split m_split;
    std::pair<QString, QString> m_listsOf; // the runs of the lists shown
    LoadState m_state;
    std::optional<Side> m_failedSide;
    LoadState m_runsState;
    NewestLoad m_loadRuns;
    NewestLoad m_loadFindings;
};

} // namespace Pelorin
