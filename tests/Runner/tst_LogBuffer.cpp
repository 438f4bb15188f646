/*
 * Feeds lines to a LogBuffer and checks what it stores, how it numbers the lines and what it
 * exports. Time comes from a ManualClock, so stamps can be checked exactly. Ids tell dropped lines
 * from pushed-out ones: a dropped line takes no id, while a line that was pushed out or cleared
 * has used its own. The longest test compares the buffer with a plain list built by a simple rule,
 * once line by line and once in batches.
 */
#include "ManualClock.h"
#include "Runner/LogBuffer.h"
#include "Shared/Log.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;

// Each test creates its own buffers, so ids start at 0 again.
class tst_LogBuffer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linesAreCleanedOrDropped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // null: dropped
        // QString() is null while "" is only empty. The test function branches on isNull(), so a
        // dropped line has to be written as QString() here.
        QTest::newRow("blanks and tabs only") << " \t  " << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("non-breaking space only") << QStringLiteral(u"\u00a0") << QString();
        QTest::newRow("colour reset only") << QStringLiteral(u"\u001b[0m") << QString();
        QTest::newRow("coloured word") << QStringLiteral(u"\u001b[31mError\u001b[0m: boom") << "Error: boom";
        // Both sequences go whole, with their parameters, intermediates and final letter, so only
        // a, b and c remain.
        QTest::newRow("cursor sequence with ? and intermediates")
            << QStringLiteral(u"a\u001b[?25lb\u001b[1 qc") << "abc";
        QTest::newRow("leading blanks stay") << "   indented "
                                             << "   indented ";
        QTest::newRow("carriage return is text") << "x\r"
                                                 << "x\r";
        QTest::newRow("replacement character kept")
            << QStringLiteral(u"bad \ufffd byte") << QStringLiteral(u"bad \ufffd byte");
    }
    void linesAreCleanedOrDropped()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        Test::ManualClock clock;
        LogBuffer buffer(clock);
        buffer.append(LogStream::Stdout, text);
        // A second line shows whether the first took an id: it gets 0 after a dropped line and 1
        // after a stored one.
        buffer.append(LogStream::Stdout, QStringLiteral("next"));
        if (stored.isNull()) {
            QCOMPARE(buffer.size(), 1);
            QCOMPARE(buffer.at(0).id, 0); // a dropped line uses no id
        } else {
            QCOMPARE(buffer.size(), 2);
            QCOMPARE(buffer.at(0).text, stored);
            QCOMPARE(buffer.at(1).id, 1);
        }
    }

    void ringKeepsTheNewest2000AndIdsSurviveClear()
    {
        Test::ManualClock clock;
        LogBuffer buffer(clock);
        QSignalSpy changed(&buffer, &LogBuffer::linesChanged);
        // 2001 lines take ids 0 to 2000. The ring holds 2000, so id 0 is pushed out and index 0
        // now has id 1.
        for (int i = 0; i < 2001; ++i)
            buffer.append(LogStream::Stdout, QString::number(i));
        QCOMPARE(buffer.size(), 2000);
        QCOMPARE(buffer.at(0).id, 1);
        QCOMPARE(buffer.at(1999).id, 2000);
        QCOMPARE(buffer.lines().first().text, QStringLiteral("1"));

        // More than twice what the ring holds, yet the whole batch takes ids, 2001 to 6500. The
        // last text differs so that at(1999) shows the end of the batch was kept.
        std::vector<OutputLine> batch(4500, OutputLine { LogStream::Stderr, QStringLiteral("b") });
        batch[4499].text = QStringLiteral("last");
        changed.clear();
        buffer.append(batch);
        QCOMPARE(changed.size(), 1); // one notification per batch
        QCOMPARE(buffer.size(), 2000);
        QCOMPARE(buffer.at(1999).id, 6500);
        QCOMPARE(buffer.at(1999).text, QStringLiteral("last"));

        // Clearing doesn't restart the count: 6500 was the last id, so the next line gets 6501.
        buffer.clear();
        QCOMPARE(buffer.size(), 0);
        QCOMPARE(buffer.exportText(), QString());
        buffer.append(LogStream::Stdout, QStringLiteral("after"));
        QCOMPARE(buffer.at(0).id, 6501);
    }

    // The ring decides what to keep without removing control sequences first; one by one and in
    // batches of any size (the ones larger than the ring only take the ids of their older lines), it
    // must keep what the rule keeps: a line is dropped when only blanks remain without them.
    void batchesAndSingleLinesKeepWhatTheRuleKeeps()
    {
        // Broken sequences are in here too: a lone escape, one cut off after its digits, one begun
        // inside another. With 14 samples and 3 streams a pairing repeats only after 42 lines, so
        // each text meets each stream.
        const QStringList samples = { QStringLiteral("plain"), QStringLiteral(" \t"), QString(),
            QStringLiteral(u"\u2003\u00a0"), QStringLiteral(u"\u001b[0m"),
            QStringLiteral(u" \u001b[2K\u001b[1G \t"), QStringLiteral(u"\u001b[31mred\u001b[0m"),
            QStringLiteral(u"\u001b"), QStringLiteral(u"\u001b[12"), QStringLiteral(u"\u001b[1:2m"),
            QStringLiteral(u"\u001b[?25l\u001b[1 q"), QStringLiteral(u"\u001b]0;t\u0007"),
            QStringLiteral(u"\u001b[\u001b[0m "), QStringLiteral("x\r") };
        const auto ruleKeeps = [](const QString &text) {
            const QString cleaned = LogBuffer::withoutControlSequences(text);
            return std::any_of(cleaned.begin(), cleaned.end(),
                [](QChar c) { return c != u'\t' && c.category() != QChar::Separator_Space; });
        };
        std::vector<OutputLine> all;
        QList<LogLine> expected;
        for (int i = 0; i < 6200; ++i) {
            const auto stream = LogStream(i % 3);
            const QString &text = samples[i % samples.size()];
            all.push_back({ stream, text });
            // The size is read before the append, so ids count kept lines only: 0, 1, 2, with no
            // gap for a dropped one.
            if (ruleKeeps(text))
                expected.append({ expected.size(), {}, stream, LogBuffer::withoutControlSequences(text) });
        }
        expected = expected.mid(expected.size() - LogBuffer::capacity);

        Test::ManualClock clock;
        LogBuffer single(clock), batched(clock);
        QSignalSpy changed(&batched, &LogBuffer::linesChanged);
        for (const auto &line : all)
            single.append(line.stream, line.text);
        qsizetype from = 0;
        // The sizes add up to the 6200 lines, so both buffers get the same input.
        for (const qsizetype size : { 1, 1499, 700, 4000 }) { // fills, wraps around, outruns the ring
            batched.append(std::span(all).subspan(size_t(from), size_t(size)));
            from += size;
        }
        QCOMPARE(changed.size(), 4);
        for (LogBuffer *buffer : { &single, &batched }) {
            QList<LogLine> got = buffer->lines();
            // Stored lines carry a date and the expected ones have none, so it is blanked before
            // whole lines are compared.
            for (auto &line : got)
                line.date = {};
            QCOMPARE(got, expected);
            // A batch of blanks larger than the ring must neither push lines out nor use ids, so
            // the next line directly follows the last kept one.
            buffer->append(
                std::vector<OutputLine>(5000, OutputLine { LogStream::Stdout, QStringLiteral(" ") }));
            buffer->append(LogStream::Stdout, QStringLiteral("next"));
            QCOMPARE(buffer->at(LogBuffer::capacity - 1).id, expected.last().id + 1);
        }
    }

    void exportWritesUtcTimeStreamAndText()
    {
        Test::ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(18, 4, 5, 123), Qt::UTC));
        LogBuffer buffer(clock);
        QCOMPARE(buffer.exportText(), QString());
        buffer.append(LogStream::Stderr, QStringLiteral("boom"));
        QCOMPARE(buffer.exportText(), QStringLiteral("2026-12-15T18:04:05.123Z [stderr] boom"));
        // The stamp is taken at the append: boom stays at 05.123 and ok gets 06.123. A newline
        // joins the lines, with none at the end.
        clock.advance(1000);
        buffer.append(LogStream::Stdout, QStringLiteral("ok"));
        QCOMPARE(buffer.exportText(),
            QStringLiteral("2026-12-15T18:04:05.123Z [stderr] boom\n"
                           "2026-12-15T18:04:06.123Z [stdout] ok"));
    }

    void systemLinesAlsoGoToTheRunnerLog()
    {
        Test::ManualClock clock;
        LogBuffer buffer(clock);
        // The object's address sets this text apart from similar messages logged elsewhere, so a
        // match points to this call.
        const QString text
            = QStringLiteral("Runner spawned (pid 42, process group 42) %1").arg(quintptr(this));
        buffer.system(text);
        QCOMPARE(buffer.size(), 1);
        QCOMPARE(buffer.at(0).stream, LogStream::System);
        const auto entries = Log::recentEntries(50);
        const bool logged = std::any_of(entries.begin(), entries.end(), [&](const Log::Entry &entry) {
            return entry.category == Log::Category::Runner && entry.message == text;
        });
        QVERIFY(logged);
    }
};

PELORIN_TEST(tst_LogBuffer)
#include "tst_LogBuffer.moc"
