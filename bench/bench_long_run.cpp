// Memory over a long run: the real application over the fake runner and the fake cloud (serving
// from a thread of their own, with the page-open bench's records) under a steady load a user could
// make. The pages of the main window are opened in turn, each refreshed halfway through its stay;
// the runner's event stream sends a workflow run's events every few seconds and a notification now
// and then; meanwhile the pages make their own polls on the real clock. Every few seconds the
// process's memory is read from /proc/self/smaps: the anonymous mappings outside the main heap
// (where glibc's per-thread arenas and the threads' stacks live), the heap, RSS and private memory,
// with the allocator's arena count (malloc_info) and the threads. At the end it prints each one's
// growth per hour after the warm-up (a least-squares slope), the mappings that appeared after the
// warm-up, and which threads started meanwhile. A measurement: nothing asserts a figure.
//
//   bench_long_run                               # PELORIN_LONG_RUN_MIN minutes (default 4)
//   PELORIN_LONG_RUN_MIN=40 taskset -c 11,12 bench_long_run
//   PELORIN_LONG_RUN_WARMUP_MIN=10               # samples before this are left out (default a quarter)
//   PELORIN_LONG_RUN_SAMPLE_S=5                  # seconds between samples (default 5)
//   PELORIN_LONG_RUN_DWELL_S=5                   # seconds on each page (default 5)
//   PELORIN_LONG_RUN_TRACE=1                     # prints each sample as it is taken
#include "App/MainWindow.h"
#include "App/PelorinApp.h"
#include "AppModel/AppModel.h"
#include "BenchMode.h"
#include "FakeCloud.h"
#include "FakeServer.h"
#include "PageFakes.h"
#include "PageReplies.h"
#include "PelorinKit/CloudSession.h"
#include "PtyShell.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "RunsReply.h"
#include "Shared/InMemoryKeychain.h"
#include "Workflows/WorkflowLibrary.h"

#include <QAction>
#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

const int RunCount = Bench::scale(10'000, 200);
// Used on both sides: it sizes the definitions the fakes serve and the number of wf_N.json files
// Shell writes, so the two stay equal in number.
const int WorkflowCount = Bench::scale(1'000, 50);

// Reads a positive number from the environment. In a smoke run the variable is not looked at and
// smokeValue wins. Otherwise an unset, unparsable, zero or negative value gives the fallback: "40"
// yields 40, while "0" and "abc" both yield fallback.
double setting(const char *name, double fallback, double smokeValue)
{
    if (Bench::smoke())
        return smokeValue;
    bool ok = false;
    const double value = qEnvironmentVariable(name).toDouble(&ok);
    return ok && value > 0 ? value : fallback;
}

// --- The process's memory ------------------------------------------------------------------------

struct Mapping
{
    quint64 start = 0;
    quint64 end = 0;
    QByteArray perms;
    qint64 rssKb = 0;
    // The end address is the first byte past the mapping, so 0x1000 to 0x3000 is 8 KiB.
    qint64 sizeKb() const { return qint64((end - start) / 1024); }
    // No read, write or execute permission: address space that is only set aside, such as the part
    // of a glibc arena heap not yet in use. It adds to the size total but is not reported as a
    // mapping that appeared.
    bool reserveOnly() const { return perms.startsWith("---"); }
};

// Where the arena of the fakes' thread starts: glibc aligns each heap of a thread's arena to 64 MiB.
// The fakes serve from this process, so what their arena holds is told apart from the application's.
quint64 fakesArena = 0;

// One reading of the process, with all sizes in KiB as smaps gives them. readSmaps adds to these
// fields instead of assigning them, so it needs a freshly zeroed Sample each time.
struct Sample
{
    // Counted from the construction of the Recorder, not from the end of the warm-up.
    double minute = 0;
    int anonCount = 0; // anonymous mappings outside [heap], reserve-only ones included
    qint64 anonSizeKb = 0;
    qint64 anonRssKb = 0;
    qint64 heapRssKb = 0;
    qint64 rssKb = 0;
    qint64 privateKb = 0;
    qint64 fakesRssKb = 0; // of anonRssKb, the fakes' arena
    int arenas = 0;
    int threads = 0;
};

// Takes the number out of a detail line: "Rss:      132 kB" is simplified to "Rss: 132 kB" and
// gives 132. A line without a second word gives 0.
qint64 kbField(const QByteArray &line)
{
    const QList<QByteArray> parts = line.simplified().split(' ');
    return parts.size() >= 2 ? parts.at(1).toLongLong() : 0;
}

// Every mapping of /proc/self/smaps, with the totals of the sample.
QList<Mapping> readSmaps(Sample &sample)
{
    QFile file(u"/proc/self/smaps"_s);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/smaps");
    const QByteArray text = file.readAll();
    QList<Mapping> anonymous;
    // The kind set by a header holds for the detail lines that follow it. It starts as Other so
    // that the first header does not append an empty mapping.
    enum class Kind { Anonymous, Heap, Other } kind = Kind::Other;
    Mapping current;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const int space = line.indexOf(' ');
        const int dash = line.indexOf('-');
        // Headers look like "7f12a000-7f12b000 rw-p ...", with a dash inside the first word;
        // detail lines look like "Rss: 132 kB", with a first word that ends in a colon.
        const bool header = dash > 0 && space > dash && !line.left(space).endsWith(':');
        if (header) {
            // A mapping's RSS comes after its header, so it is complete only when the next header
            // arrives. The last one has no header after it and is appended after the loop.
            if (kind == Kind::Anonymous)
                anonymous.append(current);
            const QList<QByteArray> parts = line.simplified().split(' ');
            current = Mapping {};
            current.start = line.left(dash).toULongLong(nullptr, 16);
            current.end = line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16);
            current.perms = parts.value(1);
            // The words are address range, permissions, offset, device, inode and then the name,
            // which is missing for plain anonymous memory. A path with spaces is cut at the first
            // one, which does not matter for the comparisons below.
            const QByteArray name = parts.size() > 5 ? parts.at(5) : QByteArray();
            // Names that begin with "[anon" are anonymous memory given a label. Other bracketed
            // names, such as the main thread's [stack], fall under Other with the mapped files and
            // count only in the RSS and private totals.
            kind = name.isEmpty() || name.startsWith("[anon") ? Kind::Anonymous
                : name == "[heap]"                            ? Kind::Heap
                                                              : Kind::Other;
            continue;
        }
        if (line.startsWith("Rss:")) {
            const qint64 rss = kbField(line);
            current.rssKb = rss;
            sample.rssKb += rss;
            if (kind == Kind::Heap)
                sample.heapRssKb += rss;
        } else if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:")) {
            // Clean and dirty pages come on separate lines, and both are added for each mapping of
            // whatever kind.
            sample.privateKb += kbField(line);
        }
    }
    if (kind == Kind::Anonymous)
        anonymous.append(current);
    for (const Mapping &mapping : anonymous) {
        ++sample.anonCount;
        sample.anonSizeKb += mapping.sizeKb();
        sample.anonRssKb += mapping.rssKb;
        // Matched by start address: the part of the arena in use begins at the aligned base, and
        // the reserved rest has other permissions and so is a mapping of its own.
        if (fakesArena && mapping.start == fakesArena)
            sample.fakesRssKb += mapping.rssKb;
    }
    return anonymous;
}

// The allocator's arenas, the main one first, each with the memory it holds from the system: one
// <heap> each in malloc_info's report, its <system type="current"> the size.
QList<qint64> arenaSizes()
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&buffer, &size);
    if (!stream)
        return {};
    malloc_info(0, stream);
    // The stream must be closed before the buffer is read: open_memstream guarantees buffer and
    // size only after a flush or close. The buffer then belongs to the caller, and since
    // QByteArray makes its own copy it can be freed at once.
    fclose(stream);
    const QByteArray report(buffer, qsizetype(size));
    free(buffer);
    QList<qint64> out;
    for (qsizetype at = report.indexOf("<heap nr="); at >= 0; at = report.indexOf("<heap nr=", at + 1)) {
        const qsizetype current = report.indexOf("<system type=\"current\" size=\"", at);
        // The report ends with totals outside any <heap>, which have a <system type="current">
        // too. Bounding the search by </heap> keeps a total from being taken for an arena's size.
        // A missing </heap> gives -1, which also ends the loop.
        const qsizetype end = report.indexOf("</heap>", at);
        if (current < 0 || current > end)
            break;
        // Skips past the opening quote, so size="135168" is read up to its closing quote as
        // 135168.
        const qsizetype from = current + qsizetype(qstrlen("<system type=\"current\" size=\""));
        out.append(report.mid(from, report.indexOf('"', from) - from).toLongLong());
    }
    return out;
}

// Thread names by thread id, the main thread included. A thread that ends between the directory
// listing and the opening of its comm file is left out.
QMap<int, QByteArray> threadsNow()
{
    QMap<int, QByteArray> out;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + u"/comm"_s));
        if (comm.open(QIODevice::ReadOnly))
            out.insert(tid.toInt(), comm.readAll().trimmed());
    }
    return out;
}

struct Appeared
{
    // Brought up to date at every later sample, while minute and threadsStarted stay as they were
    // when the mapping was first seen.
    Mapping mapping;
    double minute = 0;
    QMap<QByteArray, int> threadsStarted; // in the interval before it was first seen
};

// Collects samples and prints the report. sample() is called repeatedly; its first call at or past
// the warm-up fixes the baseline of mappings and arenas, and later calls compare against it.
// report() reads only what was stored and needs at least one sample.
class Recorder
{
public:
    explicit Recorder(double warmupMinutes)
        : m_warmup(warmupMinutes)
    {
        m_clock.start();
    }

    void sample()
    {
        Sample sample;
        sample.minute = double(m_clock.elapsed()) / 60'000;
        // Smaps is read first, so what the arena report and the thread listing allocate in this
        // call does not count towards this sample.
        const QList<Mapping> anonymous = readSmaps(sample);
        m_arenaSizes = arenaSizes();
        sample.arenas = int(m_arenaSizes.size());
        const QMap<int, QByteArray> threads = threadsNow();
        sample.threads = int(threads.size());
        QMap<QByteArray, int> started;
        for (auto it = threads.begin(); it != threads.end(); ++it) {
            // Each thread id is counted once, at first sight. A thread that starts and ends
            // between two samples is not seen at all.
            if (m_seenThreads.contains(it.key()))
                continue;
            m_seenThreads.insert(it.key());
            // Threads found by the very first sample were there before the run and are not held to
            // have started in an interval, though they do count in m_startedInAll.
            if (!m_samples.isEmpty())
                ++started[it.value()];
            if (sample.minute >= m_warmup)
                ++m_startedAfterWarmup[it.value()];
            ++m_startedInAll[it.value()];
        }
        const bool warm = sample.minute >= m_warmup;
        // The first warm sample only sets the baseline. With a warm-up of 1 minute and a sample
        // every 5 seconds, that is the first one taken at minute 1.00 or later; new mappings are
        // looked for from the next one on.
        if (warm && !m_warmedUp) {
            m_warmedUp = true;
            m_arenaSizesAtWarmup = m_arenaSizes;
            for (const Mapping &mapping : anonymous)
                m_atWarmup.insert(mapping.start);
        } else if (warm) {
            QSet<quint64> now;
            for (const Mapping &mapping : anonymous) {
                now.insert(mapping.start);
                // A mapping is known by its start address, so one that grows at its end stays the
                // same mapping and does not count as new.
                if (!m_atWarmup.contains(mapping.start) && !m_appeared.contains(mapping.start)
                    && !mapping.reserveOnly())
                    m_appeared.insert(mapping.start, Appeared { mapping, sample.minute, started });
                if (auto it = m_appeared.find(mapping.start); it != m_appeared.end())
                    it->mapping = mapping; // its size and residence now
            }
            // A thread's stack that came and went after the warm-up is not one that stayed.
            for (auto it = m_appeared.begin(); it != m_appeared.end();)
                it = now.contains(it.key()) ? std::next(it) : m_appeared.erase(it);
        }
        m_samples.append(sample);
        if (qEnvironmentVariableIsSet("PELORIN_LONG_RUN_TRACE"))
            printf("%6.2f min  anon %3d maps %8lld KiB (RSS %7lld, fakes %6lld)  heap %7lld  RSS %7lld  "
                   "private %7lld  "
                   "arenas %2d  threads %2d\n",
                sample.minute, sample.anonCount, sample.anonSizeKb, sample.anonRssKb, sample.fakesRssKb,
                sample.heapRssKb, sample.rssKb, sample.privateKb, sample.arenas, sample.threads);
        // Done with or without the trace: stdout is buffered when it goes to a pipe or a file, and
        // the lines should show while the run goes on.
        fflush(stdout);
    }

    void report(int pagesOpened, int refreshes, int eventsSent) const
    {
        // Relies on a sample being there, as last() on an empty list is not allowed.
        const Sample &last = m_samples.last();
        printf("\nLong run: %.1f min, %lld samples, warm-up %.1f min; %d pages opened, %d refreshed, %d "
               "events sent.\n\n",
            last.minute, qlonglong(m_samples.size()), m_warmup, pagesOpened, refreshes, eventsSent);
        printf("| minute | anon maps | anon size (KiB) | anon RSS (KiB) | heap RSS (KiB) | RSS (KiB) | "
               "private (KiB) | arenas | threads |\n|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        // About twenty rows, the last sample among them.
        const qsizetype step = std::max<qsizetype>(1, m_samples.size() / 20);
        // With 480 samples the step is 24 and the rows are 0, 24, ... 456. With fewer than 40 the
        // step is 1 and every sample is printed.
        for (qsizetype i = 0; i < m_samples.size(); i += step)
            printRow(m_samples.at(i));
        // Adds the last sample when the loop did not land on it: for 480 samples, 479 % 24 is 23,
        // so it is printed here as a 21st row.
        if ((m_samples.size() - 1) % step)
            printRow(last);

        QList<Sample> warm;
        for (const Sample &sample : m_samples)
            if (sample.minute >= m_warmup)
                warm.append(sample);
        // Returning here also leaves out the lists of mappings, arenas and threads further down.
        if (warm.size() < 2) {
            printf("\nToo few samples after the warm-up for a growth figure.\n");
            return;
        }
        // Slope of the least-squares line through the warm samples, with x in hours so that the
        // result is per hour. Values 100, 110 and 120 at minutes 0, 30 and 60 give n = 3, sx =
        // 1.5, sy = 330, sxx = 1.25 and sxy = 175, so (525 - 495) / (3.75 - 2.25) = 20 per hour.
        const auto perHour = [&warm](auto field) {
            double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (const Sample &s : warm) {
                const double x = s.minute / 60, y = double(field(s));
                n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
            }
            // Zero when all samples share one point in time; the slope is then given as 0 instead
            // of dividing by zero.
            const double d = n * sxx - sx * sx;
            return d > 0 ? (n * sxy - sx * sy) / d : 0.0;
        };
        // For plain counts, printed without conversion. The memory rows below go through mib, and
        // their slopes, which are in KiB per hour, are divided by 1024 as well.
        const auto line = [&](const char *name, auto field, const char *unit) {
            printf("| %s | %lld | %lld | %+.1f %s |\n", name, qlonglong(field(warm.first())),
                qlonglong(field(last)), perHour(field), unit);
        };
        printf(
            "\nGrowth per hour after the warm-up (least squares over %lld samples, minute %.1f to %.1f):\n\n"
            "| what | at warm-up | at the end | per hour |\n|---|---:|---:|---:|\n",
            qlonglong(warm.size()), warm.first().minute, last.minute);
        const auto mib = [](qint64 kb) { return double(kb) / 1024; };
        printf("| anonymous RSS outside the heap | %.1f MiB | %.1f MiB | %+.2f MiB |\n",
            mib(warm.first().anonRssKb), mib(last.anonRssKb),
            perHour([](const Sample &s) { return s.anonRssKb; }) / 1024);
        printf("| anonymous size outside the heap | %.1f MiB | %.1f MiB | %+.2f MiB |\n",
            mib(warm.first().anonSizeKb), mib(last.anonSizeKb),
            perHour([](const Sample &s) { return s.anonSizeKb; }) / 1024);
        printf("| of which the fakes' arena | %.1f MiB | %.1f MiB | %+.2f MiB |\n",
            mib(warm.first().fakesRssKb), mib(last.fakesRssKb),
            perHour([](const Sample &s) { return s.fakesRssKb; }) / 1024);
        // The fakes' share is taken off sample by sample. As the slope is linear in the values,
        // this row's growth equals that of the first row less that of the fakes' arena, apart from
        // rounding.
        printf("| anonymous RSS outside the heap, the fakes' arena left out | %.1f MiB | %.1f MiB | %+.2f "
               "MiB |\n",
            mib(warm.first().anonRssKb - warm.first().fakesRssKb), mib(last.anonRssKb - last.fakesRssKb),
            perHour([](const Sample &s) { return s.anonRssKb - s.fakesRssKb; }) / 1024);
        printf("| heap RSS | %.1f MiB | %.1f MiB | %+.2f MiB |\n", mib(warm.first().heapRssKb),
            mib(last.heapRssKb), perHour([](const Sample &s) { return s.heapRssKb; }) / 1024);
        printf("| RSS | %.1f MiB | %.1f MiB | %+.2f MiB |\n", mib(warm.first().rssKb), mib(last.rssKb),
            perHour([](const Sample &s) { return s.rssKb; }) / 1024);
        printf("| private | %.1f MiB | %.1f MiB | %+.2f MiB |\n", mib(warm.first().privateKb),
            mib(last.privateKb), perHour([](const Sample &s) { return s.privateKb; }) / 1024);
        line(
            "anonymous mappings", [](const Sample &s) { return s.anonCount; }, "");
        line(
            "arenas", [](const Sample &s) { return s.arenas; }, "");
        line(
            "threads", [](const Sample &s) { return s.threads; }, "");

        printf("\nAnonymous mappings that appeared after the warm-up and stayed (%lld):\n",
            qlonglong(m_appeared.size()));
        // Goes in address order, because the map is keyed by start address.
        for (const Appeared &a : m_appeared) {
            QStringList threads;
            for (auto it = a.threadsStarted.begin(); it != a.threadsStarted.end(); ++it)
                threads.append(QStringLiteral("%1 × %2").arg(QString::fromUtf8(it.key())).arg(it.value()));
            // An address that is a multiple of 64 MiB (0x4000000) points to a heap of a thread's
            // arena: 0x7f1234000000 is one, 0x7f1234001000 is not.
            printf("  %012llx %s %7lld KiB, RSS %6lld KiB, %s, first seen at %.1f min; threads started "
                   "just before: %s\n",
                a.mapping.start, a.mapping.perms.constData(), a.mapping.sizeKb(), a.mapping.rssKb,
                a.mapping.start % (64ull << 20) == 0 ? "64 MiB-aligned" : "not 64 MiB-aligned", a.minute,
                threads.isEmpty() ? "none seen" : qPrintable(threads.join(u", "_s)));
        }
        const auto printArenas = [](const char *title, const QList<qint64> &sizes) {
            printf("\n%s:", title);
            for (qsizetype i = 0; i < sizes.size(); ++i)
                printf("%s #%lld %.2f MiB", i ? "," : "", qlonglong(i), double(sizes.at(i)) / (1 << 20));
            printf("\n");
        };
        printArenas(
            "The allocator's arenas at the warm-up, what each holds from the system", m_arenaSizesAtWarmup);
        printArenas("The allocator's arenas at the end", m_arenaSizes);
        const auto printThreads = [](const char *title, const QMap<QByteArray, int> &counts) {
            printf("\n%s:", title);
            if (counts.isEmpty())
                printf(" none");
            for (auto it = counts.begin(); it != counts.end(); ++it)
                printf("%s %s × %d", it == counts.begin() ? "" : ",", it.key().constData(), it.value());
            printf("\n");
        };
        printThreads("Threads seen in the whole run, by name", m_startedInAll);
        printThreads("Threads started after the warm-up, by name", m_startedAfterWarmup);
    }

private:
    // The columns must keep the order of the table header printed in report().
    static void printRow(const Sample &s)
    {
        printf("| %.1f | %d | %lld | %lld | %lld | %lld | %lld | %d | %d |\n", s.minute, s.anonCount,
            s.anonSizeKb, s.anonRssKb, s.heapRssKb, s.rssKb, s.privateKb, s.arenas, s.threads);
    }

    QElapsedTimer m_clock;
    double m_warmup = 0;
    bool m_warmedUp = false;
    QList<Sample> m_samples;
    // Ids are never taken out, so a thread that has ended stays known.
    QSet<int> m_seenThreads;
    QMap<QByteArray, int> m_startedInAll;
    QMap<QByteArray, int> m_startedAfterWarmup;
    // Start addresses of all anonymous mappings at the baseline, reserve-only ones included, so
    // reserved space that is put to use later at the same start is not reported as new.
    QSet<quint64> m_atWarmup;
    // Overwritten by each sample, so at report time it holds the sizes of the last one.
    QList<qint64> m_arenaSizes;
    QList<qint64> m_arenaSizesAtWarmup;
    QMap<quint64, Appeared> m_appeared;
};

// --- The fakes and the application ----------------------------------------------------------------

QByteArray notificationsReply()
{
    // Newest first, each entry 1037 seconds older than the one before; with 500 entries the oldest
    // lies 517,463 seconds back, about six days. Every third one (0, 3, 6, ...) is unread.
    QByteArray json = "{\"notifications\":[";
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // The _ba suffix is needed: without it the first + would join two plain char pointers, which
    // does not compile.
    for (int i = 0; i < Bench::scale(500, 20); ++i)
        json += (i ? "," : "") + "{\"id\":\"n"_ba + QByteArray::number(i)
            + "\",\"type\":\"workflow_completed\",\"title\":\"Nightly check " + QByteArray::number(i)
            + " finished\",\"body\":\"All steps completed.\",\"read\":" + (i % 3 ? "true" : "false")
            + ",\"createdAt\":\"" + start.addSecs(-qint64(i) * 1037).toString(Qt::ISODateWithMs).toUtf8()
            + "\",\"metadata\":{\"runId\":\"run-" + QByteArray::number(i) + "\"}}";
    return json + "]}";
}

// Gives exactly limit entries but a fixed total of 10000, so the client is told of more entries
// than it received. Two in five are "info", as that level is listed twice.
QByteArray logsReply(int limit)
{
    static const char *levels[] = { "info", "info", "warn", "error", "debug" };
    QByteArray json = "{\"logs\":[";
    for (int i = 0; i < limit; ++i)
        json += (i ? "," : "") + "{\"id\":\"log-"_ba + QByteArray::number(i) + "\",\"level\":\""
            + levels[i % 5] + "\",\"source\":\"agent\",\"message\":\"Step " + QByteArray::number(i % 12)
            + " of Nightly check finished in 412 ms\",\"createdAt\":\"2026-01-01T12:00:00Z\"}";
    return json + "],\"total\":10000}";
}

// The fake runner and cloud on a thread of their own, with the event stream's sender.
struct Servers : Bench::PageFakes
{
    Servers()
        : PageFakes({ Bench::runsReply(RunCount), Bench::definitionsReply(WorkflowCount),
                        notificationsReply(), QDateTime::currentDateTimeUtc() },
            [](Test::FakeServer &runner, Test::FakeCloud &) {
                // A missing or unreadable limit parses as 0 and is raised to 1; 5000 is cut to
                // 1000.
                runner.route("GET", u"/api/agent-logs"_s, [](const Test::FakeRequest &request) {
                    return Test::FakeResponse::json(
                        logsReply(std::clamp(request.queryValue(u"limit"_s).toInt(), 1, 1000)));
                });
                runner.route("GET", u"/api/agent/conversations"_s, [](const Test::FakeRequest &) {
                    return Test::FakeResponse::json("{\"conversations\":[]}");
                });
                runner.setFallback([](const Test::FakeRequest &) {
                    return Test::FakeResponse::json("{\"error\":\"Not Found\"}", 404);
                });
            })
    {
        // Has to run on the fakes' thread, since malloc serves a thread from the arena attached to
        // it.
        onThread([] {
            // Kept, so it stays in this thread's arena.
            static void *const probe = malloc(64);
            // Clears the low 26 bits to get the start of the 64 MiB block: 0x7f1234000b70 becomes
            // 0x7f1234000000.
            const quint64 heap = quint64(quintptr(probe)) & ~((quint64(64) << 20) - 1);
            // If the block is the one that holds the program break, the thread was served from the
            // main heap. fakesArena then stays 0 and nothing is counted as the fakes' share.
            if (heap != (quint64(quintptr(sbrk(0))) & ~((quint64(64) << 20) - 1)))
                fakesArena = heap;
        });
    }

    // The fakes record every request and frame for tests to read; over a long run that record
    // would be most of the fakes' growth, so it is dropped now and then.
    void dropRecords()
    {
        // Posted to the thread that worker lives in, so the records are cleared there and not
        // under the fakes' hands; the caller does not wait for it.
        QMetaObject::invokeMethod(&worker, [this] {
            runner->clearRequests();
            runner->clearReceivedFrames();
            cloud->server().clearRequests();
        });
    }

    // One event on the runner's stream, as the runner frames it.
    void sendEvent(const QByteArray &event)
    {
        // The framed text is built here and captured by value, because event may be a temporary
        // that is gone by the time the other thread runs the call.
        QMetaObject::invokeMethod(
            &worker, [this, text = QString::fromUtf8("{\"type\":\"event\",\"event\":" + event + "}")] {
                runner->sendText(text);
            });
    }
};

// The application over the servers, on the real clock: the runner attached and signed in, the
// cloud signed in.
struct Shell
{
    // The member order matters: members are destroyed in reverse, so app goes first, then the
    // defaults it holds by plain pointer, and the directory with their files last.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<PelorinApp> app;

    explicit Shell(Servers &servers)
    {
        // Set before anything below asks for the library folder or builds the model.
        qputenv("PELORIN_HOME", dir.filePath(u"home"_s).toUtf8());
        QDir().mkpath(WorkflowLibrary::folder());
        for (int i = 0; i < WorkflowCount; ++i) {
            QFile file(QDir(WorkflowLibrary::folder()).filePath(QStringLiteral("wf_%1.json").arg(i)));
            const JSONValue document = JSONValue::object({ { "id", QStringLiteral("wf_%1").arg(i) },
                { "name", QStringLiteral("Nightly check %1").arg(i) }, { "version", 3 },
                { "steps",
                    JSONValue::array({ JSONValue::object({ { "id", "s0" }, { "type", "http" },
                        { "url", "https://shop.example.test/api/items" }, { "method", "GET" } }) }) } });
            // Also stops on a write of zero bytes. Going on with fewer workflows would measure a
            // different load.
            if (!file.open(QIODevice::WriteOnly) || file.write(*document.serialize()) <= 0)
                qFatal("cannot write a workflow");
        }
        defaults = std::make_unique<UserDefaults>(dir.filePath(u"defaults.json"_s));
        // The token and the user are stored before the model is built, so the cloud session can
        // find them when it starts.
        auto keychain = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
        QCoro::waitFor(keychain->write(u"pl_pat_secret"_s, CloudSession::tokenAccount));
        QCoro::waitFor(keychain->write(QString::fromUtf8(*Test::FakeCloud::sampleUser().encode().serialize()),
            CloudSession::userAccount));
        AppModel::Dependencies deps;
        deps.defaults = defaults.get();
        deps.supervisor.defaultPort = servers.runnerPort;
        deps.supervisor.storedConnectionMode = [] { return u"attachOnly"_s; };
        deps.cloudBaseURL = servers.cloudUrl;
        deps.cloudKeychain = keychain;
        PelorinApp::Options options;
        options.trayAvailable = false;
        options.desktopNotifications = false;
        options.collectCrashes = false;
        options.exitApplication = [] {};
        app = std::make_unique<PelorinApp>(std::make_unique<AppModel>(std::move(deps)), std::move(options));
        app->model().auth().tokenBox()->setValue(u"session-token"_s);
        app->model().auth().setState(RunnerAuth::State::signedIn(u"Ada"_s));
        app->launch();
        // All three are waited for, as the connections need not be up when launch() returns. The
        // window must exist for the resize below and for main, which looks up its refresh action.
        Bench::waitFor("the application to attach to the fake runner and the fake cloud", [this] {
            return app->model().supervisor().phase().kind() == RunnerSupervisor::Phase::Kind::Running
                && app->model().cloud().state().kind() == CloudSession::State::Kind::SignedIn
                && app->mainWindowWidget();
        });
        app->mainWindowWidget()->resize(MainWindow::defaultSize);
    }
    ~Shell()
    {
        // Destroyed by hand so that the application's teardown still runs with PELORIN_HOME set;
        // left to the member order, it would come after the unset.
        app.reset();
        qunsetenv("PELORIN_HOME");
    }
};

// A workflow run as the stream tells it, one event a call: started, six steps, ended; every fifth
// round a notification too.
class EventScript
{
public:
    QByteArray next()
    {
        const QByteArray run = "\"runId\":\"live-" + QByteArray::number(m_run) + "\"";
        QByteArray event;
        if (m_step == 0) {
            event = "{\"type\":\"run_started\"," + run + ",\"workflowId\":\"wf_1\"}";
        } else if (m_step <= 12) {
            // Odd calls start a step and even ones complete it: calls 1 and 2 give index 0, calls
            // 11 and 12 give index 5.
            const int index = (m_step - 1) / 2;
            event = "{\"type\":\"" + QByteArray(m_step % 2 ? "step_started" : "step_completed") + "\"," + run
                + ",\"stepIndex\":" + QByteArray::number(index) + "}";
        } else if (m_step == 13) {
            // Runs 3, 7, 11 and so on fail. The error text goes out with completed runs too.
            event = "{\"type\":\"" + QByteArray(m_run % 4 == 3 ? "run_failed" : "run_completed") + "\"," + run
                + ",\"error\":\"Step 4 timed out\"}";
        } else {
            event = "{\"type\":\"notification\",\"id\":\"live-n" + QByteArray::number(m_run) + "\"}";
        }
        // Runs 4, 9, 14 and so on have the extra notification call and take 15 events, the others
        // 14. Five runs are thus 71 events, or 28.4 seconds at one every 400 ms.
        if (++m_step > (m_run % 5 == 4 ? 14 : 13)) {
            m_step = 0;
            ++m_run;
        }
        return event;
    }

private:
    int m_run = 0;
    int m_step = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    Bench::isolate(home);
    QApplication qapp(argc, argv);
    // Stops the text cursor from blinking, which would otherwise add timer events and repaints to
    // the load.
    QApplication::setCursorFlashTime(0);

    const double minutes = setting("PELORIN_LONG_RUN_MIN", 4, 0.15);
    // With the defaults this is 1 of 4 minutes. A warm-up as long as the run leaves too few
    // samples for a growth figure.
    const double warmup = setting("PELORIN_LONG_RUN_WARMUP_MIN", minutes / 4, minutes / 3);
    const int sampleMs = int(setting("PELORIN_LONG_RUN_SAMPLE_S", 5, 1) * 1000);
    const int dwellMs = int(setting("PELORIN_LONG_RUN_DWELL_S", 5, 0.6) * 1000);
    const int eventMs = Bench::smoke() ? 100 : 400;

    Recorder recorder(warmup);
    recorder.sample(); // before the application: the threads already there are not counted as started
    // Declared before the shell so that it is destroyed after it: the application is gone before
    // its servers are.
    Servers servers;
    Shell shell(servers);
    AppModel &model = shell.app->model();
    QWidget *window = shell.app->mainWindowWidget();
    QAction *refresh = nullptr;
    for (QAction *action : window->findChildren<QAction *>())
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_R))
            refresh = action;
    if (!refresh)
        qFatal("the main window has no Ctrl+R action");

    const auto &pages = SidebarItems::all();
    int pagesOpened = 0;
    int refreshes = 0;
    int eventsSent = 0;
    QTimer opening;
    QObject::connect(&opening, &QTimer::timeout, [&] {
        // Counts up without end and wraps around by the remainder, so after the last page the
        // first is opened again.
        const SidebarItem item = pages.at(size_t(pagesOpened++) % pages.size());
        model.open(QUrl(u"pelorin://open/"_s + SidebarItems::rawValue(item)));
        // Half of the stay, 2.5 seconds by default, so the refresh falls before the next page
        // opens. With the action as context, the call is dropped if the action is destroyed first.
        QTimer::singleShot(dwellMs / 2, refresh, [&] {
            refresh->trigger();
            ++refreshes;
        });
    });
    EventScript script;
    QTimer events;
    QObject::connect(&events, &QTimer::timeout, [&] {
        servers.sendEvent(script.next());
        ++eventsSent;
    });
    QTimer dropping;
    QObject::connect(&dropping, &QTimer::timeout, [&] { servers.dropRecords(); });
    QTimer sampling;
    QObject::connect(&sampling, &QTimer::timeout, [&] { recorder.sample(); });

    recorder.sample();
    // The first page is opened after one full stay, not at once; the sample above is taken before
    // any of this load.
    opening.start(dwellMs);
    events.start(eventMs);
    dropping.start(Bench::smoke() ? 1000 : 30'000);
    sampling.start(sampleMs);
    // The timers are stopped before the last sample, so that it closes the run and is the one
    // report() takes as the end. The default 4 minutes are 240,000 ms, the 0.15 of a smoke run
    // 9,000 ms.
    QTimer::singleShot(qint64(minutes * 60'000), &qapp, [&] {
        opening.stop();
        events.stop();
        dropping.stop();
        sampling.stop();
        recorder.sample();
        QCoreApplication::quit();
    });
    QApplication::exec();
    recorder.report(pagesOpened, refreshes, eventsSent);
    return 0;
}
