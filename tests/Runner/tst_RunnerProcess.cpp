/*
 * Checks how child output becomes lines and how a child's output and exit reach the caller. The
 * first tests feed bytes straight into a LineReader, in one piece or split, and look at the
 * OutputLines it appends. The later ones start real /bin/sh children through RunnerProcess and
 * wait in the event loop, where the callbacks fill state on the test's stack. That state is
 * declared before the process object, so it is still there when the process object goes.
 */
#include "Runner/LineReader.h"
#include "Runner/RunnerProcess.h"
#include "TestRegistry.h"

#include <QTest>
#include <csignal>
#include <sys/wait.h>

using namespace Pelorin;
using Internal::LineReader;

namespace {

// What the callbacks of one process have delivered. linesAtExit is the number of lines present
// when the exit came and stays -1 until then, so comparing it with the expected total shows that
// no line came late. exits is a count and not a flag, so that a second exit report would show.
struct Recorder
{
    QList<std::pair<LogStream, QString>> lines;
    std::optional<std::pair<int, bool>> exit;
    int linesAtExit = -1;
    int exits = 0;
};

// Runs `script` in a shell whose environment holds nothing but PATH. The callbacks keep a
// reference to `recorder`, which therefore has to outlive the returned process. Null means the
// spawn failed.
std::unique_ptr<RunnerProcess> runScript(const QString &script, Recorder &recorder)
{
    auto process = RunnerProcess::spawn(
        QStringLiteral("/bin/sh"), { QStringLiteral("-c"), script },
        { { QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin") } }, {},
        [&recorder](std::span<const OutputLine> lines) {
            // A span does not own its elements, so what a test looks at later is copied out here.
            for (const auto &line : lines)
                recorder.lines.append({ line.stream, line.text });
        },
        [&recorder](int value, bool signalled) {
            recorder.exit = { value, signalled };
            recorder.linesAtExit = int(recorder.lines.size());
            ++recorder.exits;
        });
    // The error text is dropped here; the test that needs it calls spawn() itself.
    return process ? std::move(*process) : nullptr;
}

// Keeps the order within one stream. Stdout and stderr are compared separately, so no test depends
// on how the two interleave.
QStringList texts(const Recorder &recorder, LogStream stream)
{
    QStringList out;
    for (const auto &[s, text] : recorder.lines)
        if (s == stream)
            out.append(text);
    return out;
}

} // namespace

class tst_RunnerProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bytesBecomeLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("last line without line feed comes at the end")
            << QByteArray("a\nb") << QStringList { "a", "b" };
        QTest::newRow("carriage return stays") << QByteArray("x\r\n") << QStringList { "x\r" };
        QTest::newRow("empty lines are lines") << QByteArray("\n\n") << QStringList { "", "" };
        QTest::newRow("invalid UTF-8 replaced")
            << QByteArray("\xff ok\n") << QStringList { QStringLiteral(u"\ufffd ok") };
        QTest::newRow("character split across chunks")
            << QByteArray("caf\xc3\xa9\n") << QStringList { QStringLiteral(u"caf\u00e9") };
    }
    void bytesBecomeLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        // Byte by byte, so every line crosses chunk boundaries.
        LineReader reader(LogStream::Stdout);
        std::vector<OutputLine> out;
        for (char c : bytes)
            reader.consume(&c, 1, out);
        // Hands out a last line that had no line feed, "b" in "a\nb". After "x\r\n" nothing is
        // left over, and it must not add an empty line.
        reader.finish(out);
        QStringList got;
        for (const auto &line : out)
            got.append(line.text);
        QCOMPARE(got, lines);
    }

    // Lines of one chunk are decoded into a shared buffer; each must read as if decoded alone.
    void packedLinesDecodeAsSeparateStrings_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain ASCII") << QByteArray("2026-12-15 info step 1");
        // A byte order mark is special only at the start of a text. Here it starts a line in the
        // middle of the chunk, where decoding the chunk as one text would treat it differently.
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbfstart");
        // The first two bytes of a three-byte character; the decoder must not reach past the line
        // feed for the third.
        QTest::newRow("sequence cut at the line end") << QByteArray("euro \xe2\x82");
        QTest::newRow("lone continuation bytes") << QByteArray("\x80\x80 x \xbf");
        QTest::newRow("overlong encoding") << QByteArray("\xc0\xaf slash");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80 half");
        QTest::newRow("four-byte character") << QByteArray("smile \xf0\x9f\x98\x80!");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80 big");
    }
    void packedLinesDecodeAsSeparateStrings()
    {
        QFETCH(QByteArray, line);
        // The odd line sits between ordinary ones, so a decoder state carried across lines shows.
        const QByteArray bytes = "before\n" + line + "\nafter\n" + line;
        LineReader reader(LogStream::Stdout);
        std::vector<OutputLine> out;
        reader.consume(bytes.constData(), bytes.size(), out);
        reader.finish(out);
        QStringList got;
        for (const auto &each : out)
            got.append(each.text);
        // Decoding the line alone sets the standard, so the rows need not spell out how many
        // replacement characters an invalid sequence gives.
        const QString expected = QString::fromUtf8(line);
        QCOMPARE(
            got, (QStringList { QStringLiteral("before"), expected, QStringLiteral("after"), expected }));
    }

    // Plain lines are stored by the ring without a look; each must be one it keeps unchanged.
    void plainLinesAreKeptAsTheyAre_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("plain");
        QTest::newRow("ASCII text") << QByteArray("step 1 finished") << true;
        QTest::newRow("indented") << QByteArray(" \t at frame 2") << true;
        QTest::newRow("non-ASCII after text") << QByteArray("caf\xc3\xa9 ok") << true;
        // Five bytes over the limit, so the reader shortens it and adds its marker; the result
        // still counts as plain.
        QTest::newRow("cut line") << QByteArray(LineReader::maxLineBytes + 5, 'a') << true;
        QTest::newRow("blank") << QByteArray(" \t ") << false;
        // These bytes are U+2003, a space outside ASCII. At the start of a line that is enough to
        // lose the plain mark, while the non-ASCII letter after text above keeps it.
        QTest::newRow("may start with a Unicode space") << QByteArray("\xe2\x80\x83x") << false;
        QTest::newRow("escape sequence") << QByteArray("ok \x1b[0m") << false;
        QTest::newRow("invalid byte first") << QByteArray("\xff ok") << false;
    }
    void plainLinesAreKeptAsTheyAre()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, plain);
        const QByteArray bytes = "first\n" + line + "\nlast\n";
        LineReader reader(LogStream::Stdout);
        std::vector<OutputLine> out;
        reader.consume(bytes.constData(), bytes.size(), out);
        // Again with the line completed across two reads.
        const qsizetype split = 6 + line.size() / 2;
        reader.consume(bytes.constData(), split, out);
        reader.consume(bytes.constData() + split, bytes.size() - split, out);
        // Three lines from each pass, which puts the tested line at 1 and at 4.
        QCOMPARE(out.size(), size_t(6));
        QCOMPARE(out[1].plain, plain);
        QCOMPARE(out[4].plain, plain);
        for (const auto &each : out) {
            QCOMPARE(each.text.utf16()[each.text.size()], u'\0'); // slices end like any string
            if (!each.plain)
                continue;
            LogBuffer ring;
            ring.append(each.stream, each.text);
            QCOMPARE(ring.size(), 1);
            QCOMPARE(ring.at(0).text, each.text);
        }
    }

    // A kept line holds its whole block, so that block must not keep the room of the read's other
    // lines or of text shorter than its UTF-8.
    void plainLineHoldsNoRoomOfOtherLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // "ok" followed by 1000 lines of 6 bytes makes 6003 bytes in one read. The two characters
        // of "ok" may hold room for at most 2 * (2 + 1) = 6.
        QByteArray spinner = "ok\n";
        for (int i = 0; i < 1000; ++i)
            spinner += "\x1b[2K\r\n";
        QTest::newRow("after lines with escapes") << spinner;
        // 3001 bytes that decode to 1001 characters. The limit is 2 * 1002 = 2004, so a block
        // sized by the byte count would be too large.
        QByteArray wide = "x";
        for (int i = 0; i < 1000; ++i)
            wide += "\xe6\x97\xa5";
        QTest::newRow("three bytes per character") << wide + '\n';
    }
    void plainLineHoldsNoRoomOfOtherLines()
    {
        QFETCH(QByteArray, bytes);
        LineReader reader(LogStream::Stdout);
        std::vector<OutputLine> out;
        reader.consume(bytes.constData(), bytes.size(), out);
        QVERIFY(out[0].plain);
        QVERIFY2(out[0].text.capacity() <= 2 * (out[0].text.size() + 1),
            qPrintable(QString::number(out[0].text.capacity())));
    }

    void overlongLineIsCutAndItsTailDropped()
    {
        LineReader reader(LogStream::Stderr);
        std::vector<OutputLine> out;
        // A two-byte character straddles the cut.
        QByteArray head(LineReader::maxLineBytes - 1, 'a');
        head += "\xc3\xa9";
        reader.consume(head.constData(), head.size(), out);
        // The cut line is handed out as soon as the limit is passed, although no line feed has
        // come yet.
        QCOMPARE(out.size(), size_t(1));
        const QByteArray tail(3 * 1024 * 1024, 'b');
        for (qsizetype i = 0; i < tail.size(); i += 65536)
            reader.consume(tail.constData() + i, std::min<qsizetype>(65536, tail.size() - i), out);
        // The first line feed ends the dropped tail without producing a line of its own; reading
        // resumes with "next".
        reader.consume("b\nnext\n", 7, out);
        reader.finish(out);
        QCOMPARE(out.size(), size_t(2));
        // The character that straddles the cut is left out whole: neither half of it nor a
        // replacement character appears before the marker.
        QCOMPARE(out[0].text,
            QString(LineReader::maxLineBytes - 1, u'a') + QStringView(LineReader::truncationMarker));
        QCOMPARE(out[1].text, QStringLiteral("next"));

        // One chunk holding an overlong line with its line feed is cut the same way.
        std::vector<OutputLine> single;
        LineReader other(LogStream::Stdout);
        const QByteArray line = QByteArray(LineReader::maxLineBytes + 10, 'c') + '\n';
        other.consume(line.constData(), line.size(), single);
        QCOMPARE(single.size(), size_t(1));
        QVERIFY(single[0].text.endsWith(QStringView(LineReader::truncationMarker)));
    }

    void childOutputAndExitArriveInOrder()
    {
        Recorder recorder;
        // "b" has no line feed, so it can only come out once the stream ends, and it still has to
        // arrive before the exit.
        auto process
            = runScript(QStringLiteral("printf 'a\\nb'; printf 'FATAL: boom\\n' >&2; exit 3"), recorder);
        QVERIFY(process);
        QVERIFY(process->pid() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.exits, 1, 10000);
        QCOMPARE(recorder.exit, std::optional(std::pair(3, false)));
        QCOMPARE(texts(recorder, LogStream::Stdout), QStringList({ "a", "b" }));
        QCOMPARE(texts(recorder, LogStream::Stderr), QStringList({ "FATAL: boom" }));
        QCOMPARE(recorder.linesAtExit, 3); // everything written before the exit came first
        QVERIFY(process->hasExited());
        QTest::qWait(50); // no second exit comes meanwhile
        QCOMPARE(recorder.exits, 1);
    }

    void killedChildIsReportedAsSignalled()
    {
        Recorder recorder;
        // exec puts sleep in the shell's place, so the process that is signalled is the child
        // itself and there is no shell left to turn the signal into an exit code.
        auto process = runScript(QStringLiteral("exec sleep 30"), recorder);
        QVERIFY(process);
        QVERIFY(process->signalGroup(SIGKILL));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.exits, 1, 10000);
        // With the second value true, the first is the signal number and not an exit code.
        QCOMPARE(recorder.exit, std::optional(std::pair(9, true)));
    }

    void grandchildHoldingThePipeDoesNotDelayTheExitForLong()
    {
        Recorder recorder;
        // The background sleep inherits stdout and keeps the pipe open for 30 seconds after the
        // shell has gone. Waiting for the end of the stream would overrun the 5 seconds allowed
        // below.
        auto process = runScript(QStringLiteral("sleep 30 & echo started"), recorder);
        QVERIFY(process);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.exits, 1, 5000);
        QCOMPARE(texts(recorder, LogStream::Stdout), QStringList { "started" });
        QVERIFY(process->signalGroup(SIGKILL)); // the sleeper is still in the group
        process.reset(); // the pipe is still open: dropping must not wait for it
    }

    void spawnFailureCallsNothing()
    {
        Recorder recorder;
        auto process = RunnerProcess::spawn(QStringLiteral("/nonexistent/runner"), {}, {}, {}, {}, {});
        QVERIFY(!process);
        // The reason is carried in the returned error, with the system's own wording.
        QCOMPARE(
            process.error().description, QStringLiteral("posix_spawn failed: No such file or directory"));
    }

    void droppingTheObjectStopsCallbacksButNotTheChild()
    {
        Recorder recorder;
        auto process = runScript(QStringLiteral("while :; do echo tick; sleep 0.01; done"), recorder);
        QVERIFY(process);
        const pid_t pid = process->pid();
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.lines.isEmpty(), 5000);
        process.reset();
        // Counted after the reset, so lines that were delivered before it do not matter.
        const auto seen = recorder.lines.size();
        QTest::qWait(100); // no line comes meanwhile
        QCOMPARE(recorder.lines.size(), seen);
        // Signal 0 sends nothing and only asks whether the pid exists. A zombie still exists, so
        // the wait below for this call to fail proves that the child was reaped and not merely
        // killed. The kill in between goes to the negative pid, the whole group, because the loop
        // keeps starting sleep children.
        QCOMPARE(::kill(pid, 0), 0); // still running: dropping is not stopping
        ::kill(-pid, SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 5000); // reaped by the orphan watch, no zombie
        QCOMPARE(recorder.exits, 0);
    }

    void floodIsDeliveredInBoundedBatches()
    {
        Recorder recorder;
        qsizetype largestBatch = 0;
        int lines = 0;
        // Spawned directly because the lines are only counted; runScript would keep all 200000 of
        // them.
        auto process = RunnerProcess::spawn(
            QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("yes 0123456789 | head -n 200000") },
            { { QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin") } }, {},
            [&](std::span<const OutputLine> batch) {
                largestBatch = std::max<qsizetype>(largestBatch, qsizetype(batch.size()));
                lines += int(batch.size());
            },
            [&](int, bool) { ++recorder.exits; });
        QVERIFY(process);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.exits, 1, 20000);
        QCOMPARE(lines, 200000);
        // A line is 11 bytes with its line feed, so 64 KiB holds at most 5957 whole ones. A batch
        // may pass the limit by that much, but not by more.
        QVERIFY(largestBatch <= RunnerProcess::maxBatchLines + 64 * 1024 / 11);
    }
};

PELORIN_TEST(tst_RunnerProcess)
#include "tst_RunnerProcess.moc"
