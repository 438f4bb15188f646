/*
 * Checks that the log list model mirrors the LogBuffer ring row by row, and that the filter proxy
 * over it hides the right lines. Lines are appended to the ring, never to the model, and the tests
 * read the result back through the rows. A QAbstractItemModelTester watches each model for the
 * whole test, so wrong row signals fail it even where the final texts are right. The ring is
 * declared before the model and the model before the proxy, because each is built on the one
 * before it.
 */
#include "ManualClock.h"
#include "Settings/RunnerLogFilter.h"
#include "Settings/RunnerLogModel.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;

namespace {

// Reads the display role of each row from top to bottom; an empty model gives an empty list.
QStringList texts(const QAbstractItemModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.index(row, 0).data().toString());
    return out;
}

std::vector<OutputLine> numbered(int from, int count, LogStream stream = LogStream::Stdout)
{
    std::vector<OutputLine> lines;
    for (int i = from; i < from + count; ++i)
        lines.push_back({ stream, QStringLiteral("line %1").arg(i) });
    return lines;
}

} // namespace

class tst_RunnerLogModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsFollowTheRingThroughAppendsOverflowAndClear()
    {
        Test::ManualClock clock;
        LogBuffer ring(clock);
        // Appended before the model exists, to show that the model takes up lines already in the
        // ring. The spies come later still, so this line is not in their counts.
        ring.append(LogStream::Stdout, QStringLiteral("before"));
        RunnerLogModel model(ring);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy newest(&model, &RunnerLogModel::newestChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QCOMPARE(texts(model), QStringList { "before" });
        QVERIFY(model.isConsistent());

        ring.system(QStringLiteral("Started"));
        QCOMPARE(texts(model), QStringList({ "before", "Started" }));
        QCOMPARE(newest.count(), 1);
        QVERIFY(model.isConsistent());

        // A batch that pushes the oldest lines out: rows go at the front, come at the end.
        const auto batch = numbered(0, int(LogBuffer::capacity) - 1);
        // The ring holds 2 lines and gets 1999 more, 2001 for a capacity of 2000. One line has to
        // go, so "before" drops out and "Started" becomes the first row.
        ring.append(batch);
        QCOMPARE(model.rowCount(), int(LogBuffer::capacity));
        QCOMPARE(texts(model).first(), QStringLiteral("Started"));
        QCOMPARE(texts(model).last(), QStringLiteral("line 1998"));
        QVERIFY(model.isConsistent());

        // More than the ring holds at once: every old row goes.
        const auto flood = numbered(5000, int(LogBuffer::capacity) + 10);
        // The 2010 lines run from 5000 to 7009 and the last 2000 stay, so the first row is 5010.
        ring.append(flood);
        QCOMPARE(texts(model).first(), QStringLiteral("line 5010"));
        QVERIFY(model.isConsistent());

        // Blank lines take no row and no id.
        ring.append(LogStream::Stderr, QStringLiteral("\x1b[31m  \x1b[0m"));
        QVERIFY(model.isConsistent());

        ring.clear();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.newestId());
        QVERIFY(model.isConsistent());
        ring.append(LogStream::Stderr, QStringLiteral("after clear"));
        QCOMPARE(texts(model), QStringList { "after clear" });
        QCOMPARE(model.index(0, 0).data(RunnerLogModel::StreamRole).toInt(), int(LogStream::Stderr));
        QVERIFY(model.isConsistent());
        // One signal per change, however many lines it brings: "Started", the batch, the flood,
        // the clear and the line after it. The blank line adds none.
        QCOMPARE(newest.count(), 5);
        // Even the overflow and the clear must arrive as row removals; a model reset would make an
        // attached view lose its selection and scroll position.
        QCOMPARE(resets.count(), 0);
    }

    void filterKeepsSystemLinesAndIgnoresCase_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("showStdout");
        QTest::addColumn<bool>("showStderr");
        QTest::addColumn<QStringList>("visible");

        QTest::newRow("everything") << "" << true << true
                                    << QStringList { "Server listening", "WARN disk LOW",
                                           "Restart requested" };
        QTest::newRow("both streams off keep our own lines")
            << "" << false << false << QStringList { "Restart requested" };
        QTest::newRow("stderr only") << "" << false << true
                                     << QStringList { "WARN disk LOW", "Restart requested" };
        // "Restart requested" is missing here: system lines are exempt from the stream switches
        // but not from the text filter.
        QTest::newRow("upper case filter finds lower case")
            << "LISTENING" << true << true << QStringList { "Server listening" };
        QTest::newRow("filter searches the text, not the stream")
            << "stderr" << true << true << QStringList {};
        QTest::newRow("filter and switch together")
            << "re" << true << false << QStringList { "Restart requested" };
    }
    void filterKeepsSystemLinesAndIgnoresCase()
    {
        Test::ManualClock clock;
        LogBuffer ring(clock);
        RunnerLogModel model(ring);
        RunnerLogFilter proxy(model);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ring.append(LogStream::Stdout, QStringLiteral("Server listening"));
        ring.append(LogStream::Stderr, QStringLiteral("WARN disk LOW"));
        ring.append(LogStream::System, QStringLiteral("Restart requested"));
        QFETCH(QString, filter);
        QFETCH(bool, showStdout);
        QFETCH(bool, showStderr);
        // Set after the lines are in, so rows already accepted have to be judged again on each
        // change.
        proxy.setFilterText(filter);
        proxy.setShowStdout(showStdout);
        proxy.setShowStderr(showStderr);
        QTEST(texts(proxy), "visible");
        // New lines pass the same test as they arrive.
        ring.append(LogStream::Stdout, QStringLiteral("server listening again"));
        // With "LISTENING" and stdout on the line shows; with "re" it does not, as the text has no
        // such pair of letters.
        QCOMPARE(texts(proxy).contains(QStringLiteral("server listening again")),
            showStdout && QStringLiteral("server listening again").contains(filter, Qt::CaseInsensitive));
    }
};

PELORIN_TEST(tst_RunnerLogModel)
#include "tst_RunnerLogModel.moc"
