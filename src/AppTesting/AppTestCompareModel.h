#pragma once
// The comparison of two runs as the runner computes it: the reply kept whole, the two run records
// and the three lists read from it at every call. Loads may overlap; the newest started wins. A
// failed load, or a reply without both runs (each with its id and status) and the three lists,
// keeps the previous reply. Main thread.
#include "Shared/JSONValue.h"
#include "Shared/LoadState.h"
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
    const JSONValue &json() const { return m_json; }
    const LoadState &loadState() const { return m_state; }

    // The reply when it holds both runs and the three lists; else its error.
    static std::expected<JSONValue, RunnerError> comparisonIn(
        const std::expected<JSONValue, RunnerError> &reply);

    AppTestRun runA() const { return AppTestRun::fromJSON(m_json["runA"]); }
    AppTestRun runB() const { return AppTestRun::fromJSON(m_json["runB"]); }
    QStringList newlyFailing() const { return m_json["newlyFailing"].stringArray(); }
    QStringList newlyPassing() const { return m_json["newlyPassing"].stringArray(); }
    QStringList stable() const { return m_json["stable"].stringArray(); }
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
    JSONValue m_json;
    LoadState m_state;
    NewestLoad m_load;
};

} // namespace Pelorin
