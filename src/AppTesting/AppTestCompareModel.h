#pragma once
// The comparison of two runs as the runner computes it: the two runs asked for and the three lists of
// scenario names. Loads may overlap; the newest started wins. A failed load, or a reply that doesn't
// decode whole (another run than the one asked for included), keeps the previous comparison. Main
// thread.
#include "Shared/JSONValue.h"
#include "Shared/LoadState.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/AppTestRecords.h"
#include "TestingKit/NewestLoad.h"
#include "Workflows/WFRunner.h"

#include <QObject>

namespace Pelorin {

class AppTestCompareModel : public QObject
{
    Q_OBJECT
public:
    AppTestCompareModel(
        WFRunnerLink runner, QString projectId, QString runA, QString runB, QObject *parent = nullptr);
    ~AppTestCompareModel() override;

    const QString &projectId() const { return m_projectId; }
    const QString &runAId() const { return m_runA; }
    const QString &runBId() const { return m_runB; }
    const LoadState &loadState() const { return m_state; }
    // Whether a comparison was read: a reload that fails then keeps it on screen and says why.
    bool hasComparison() const { return m_read; }

    // GET /app-testing/runs/compare: every member required.
    struct Comparison
    {
        AppTestRun runA;
        AppTestRun runB;
        QList<Outside> newlyFailing; // scenario names
        QList<Outside> newlyPassing;
        QList<Outside> stable;
        static constexpr FieldTable fields {
            field("runA", &Comparison::runA),
            field("runB", &Comparison::runB),
            field("newlyFailing", &Comparison::newlyFailing, Wire::WholeList {}),
            field("newlyPassing", &Comparison::newlyPassing, Wire::WholeList {}),
            field("stable", &Comparison::stable, Wire::WholeList {}),
        };
    };
    // The comparison of `runA` with `runB` a reply holds; unreadable unless it decodes whole and
    // names those two runs.
    static std::expected<Comparison, RunnerError> comparisonIn(
        const std::expected<Comparison, RunnerError> &reply, const QString &runA, const QString &runB);

    const AppTestRun &runA() const { return m_comparison.runA; }
    const AppTestRun &runB() const { return m_comparison.runB; }
    const QList<Outside> &newlyFailing() const { return m_comparison.newlyFailing; }
    const QList<Outside> &newlyPassing() const { return m_comparison.newlyPassing; }
    const QList<Outside> &stable() const { return m_comparison.stable; }
    // Passed over total; none without scenarios.
    static std::optional<double> passRate(const AppTestRun &run);

    void refresh(); // load(), in its own task
    QCoro::Task<> load(); // returns once the newest load has ended

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(CancellationToken cancel);

    WFRunnerLink m_runner;
    QString m_projectId;
    QString m_runA;
    QString m_runB;
    Comparison m_comparison;
    LoadState m_state;
    bool m_read = false;
    NewestLoad m_load;
};

} // namespace Pelorin
