/*
 * Checks how a board sorts runs into columns by status and how it works out the duration and
 * progress on a card. It calls the board functions directly with runs built in memory, and the
 * current time is passed in, so the results don't depend on a server or the real clock.
 */
#include "Runs/RunsBoard.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using Progress = std::optional<std::pair<qint64, qint64>>;
// The alias keeps the commas of the template arguments out of the macro, which would otherwise
// take them as separate arguments. The declaration lets test data columns hold the type.
Q_DECLARE_METATYPE(Progress)

namespace {

const QDateTime boardNow(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

} // namespace

class tst_RunsBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnsTakeTheirStatuses();
    void cards_data();
    void cards();
};

// Each run uses its status as its id, so the ids found in a column show which statuses it takes.
void tst_RunsBoard::columnsTakeTheirStatuses()
{
    QList<WorkflowRun> runs;
    for (const char *status : { "pending", "passed", "running", "timed_out", "error", "cancelled",
             "completed", "skipped", "failed", "stopped" }) {
        WorkflowRun run;
        run.id = Outside(QString::fromLatin1(status));
        run.status = run.id;
        runs.append(run);
    }
    QStringList shown;
    for (const RunsBoardColumn &column : RunsBoard::columns()) {
        QStringList ids;
        for (const WorkflowRun &run : RunsBoard::runsOf(column, runs))
            ids.append(run.id.wire());
        shown.append(column.title + u':' + ids.join(u','));
    }
    // Runs keep their input order within a column, so timed_out comes before failed. The statuses
    // passed, error and skipped land in no column.
    QCOMPARE(shown,
        (QStringList { "Running:pending,running", "Completed:completed", "Failed:timed_out,failed",
            "Stopped:cancelled,stopped" }));
    RunsBoardColumnModel empty(RunsBoard::columns().at(0));
    empty.setRuns({});
    QCOMPARE(empty.rowCount(), 0);
}

// Times are given as seconds before the fixed current time, so a start of 10 and an end of 5 make
// 5.0s.
void tst_RunsBoard::cards_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("startedAgoS"); // -1: none
    QTest::addColumn<int>("completedAgoS"); // -1: none
    QTest::addColumn<qint64>("totalSteps");
    QTest::addColumn<int>("current"); // -1: none
    QTest::addColumn<QString>("duration");
    QTest::addColumn<Progress>("progress");
    QTest::newRow("failed at 3 of 5")
        << "failed" << 10 << 5 << qint64(5) << 3 << "5.0s" << Progress({ 3, 5 });
    // A completed run fills the bar whatever its step index says: index 1 of 5 gives 5 of 5.
    QTest::newRow("completed: full bar")
        << "completed" << 10 << 5 << qint64(5) << 1 << "5.0s" << Progress({ 5, 5 });
    QTest::newRow("no steps: no bar") << "completed" << 10 << 5 << qint64(0) << -1 << "5.0s" << Progress();
    // Index 9 is capped at the total of 4. With no end time the duration runs to the current time,
    // so 90 seconds give 1m 30s.
    QTest::newRow("index beyond the total")
        << "running" << 90 << -1 << qint64(4) << 9 << "1m 30s" << Progress({ 4, 4 });
    QTest::newRow("finished without an end: to now")
        << "stopped" << 2 << -1 << qint64(2) << 0 << "2.0s" << Progress({ 0, 2 });
    QTest::newRow("end without a start: negative")
        << "failed" << -1 << 30 << qint64(0) << -1 << "—" << Progress();
    // A finished run with neither time shows 0ms, while an active one without a start shows a
    // dash.
    QTest::newRow("finished, neither time")
        << "cancelled" << -1 << -1 << qint64(0) << -1 << "0ms" << Progress();
    QTest::newRow("active without a start")
        << "pending" << -1 << -1 << qint64(3) << -1 << "—" << Progress({ 0, 3 });
}

void tst_RunsBoard::cards()
{
    QFETCH(QString, status);
    QFETCH(int, startedAgoS);
    QFETCH(int, completedAgoS);
    QFETCH(qint64, totalSteps);
    QFETCH(int, current);
    WorkflowRun run;
    run.status = Outside(status);
    if (startedAgoS >= 0)
        run.startedAt = boardNow.addSecs(-startedAgoS);
    if (completedAgoS >= 0)
        run.completedAt = boardNow.addSecs(-completedAgoS);
    run.totalSteps = totalSteps;
    // Zero is a real step index and gives 0 of 2. Only a negative value leaves the field unset.
    if (current >= 0)
        run.currentStepIndex = current;
    const RunsBoardCard card = RunsBoard::card(run, boardNow);
    QTEST(card.duration, "duration");
    QTEST(card.progress, "progress");
}

PELORIN_TEST(tst_RunsBoard)
#include "tst_RunsBoard.moc"
