/*
 * Turns a fatal signal into a text record and, at a later launch, turns that record into a JSON
 * report. install() opens the record file and sets the handler; onFatalSignal() then writes
 * through the file-scope descriptor with put(), putText() and putNumber(), which allocate nothing.
 * On the reading side, collect() passes each finished record to reportFromRecord(), which places
 * the addresses with parseMaps(). The two sides share nothing but the text format, so a change to
 * what the handler writes needs the same change in the parser.
 */
#include "Platform/CrashRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pelorin::CrashRecorder {

namespace {

constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP };
constexpr int maxFrames = 64;
constexpr char magic[] = "pelorin-crash-record 1\n";

// Doubles as the installed flag: -1 means no record is open, and both install() and uninstall()
// test it first.
int g_fd = -1;
char g_path[4096];
// Set on the first entry to the handler and never cleared. If writing the record itself faults,
// the nested call skips the recording and goes straight to the default action.
volatile sig_atomic_t g_handling = 0;
// Static, so the handler neither allocates the frame array nor spends its alternate stack on it.
void *g_frames[maxFrames];

// Signal-safe output: only write(2) and our own number formatting.
void put(const char *text, size_t length)
{
    // write() may take less than it was given: if 1000 of 4096 bytes go out, the loop resumes at
    // byte 1000 with 3096 left. An interrupted call is retried; any other failure ends the
    // attempt, since a crashing process has no one to tell.
    while (length > 0) {
        const ssize_t written = ::write(g_fd, text, length);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return;
        }
        text += written;
        length -= size_t(written);
    }
}

void putText(const char *text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    put(text, length);
}

// Fills the buffer from its end, because the digits come out lowest first. For 11 in base 10 both
// '1's land in the last two places and put() gets two characters. The do-while makes zero print as
// "0", and 32 places hold any 64-bit value in the two bases used here, 10 and 16.
void putNumber(unsigned long long value, unsigned base)
{
    char digits[32];
    int at = sizeof digits;
    do {
        digits[--at] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value > 0 && at > 0);
    put(digits + at, sizeof digits - at);
}

void onFatalSignal(int signal)
{
    if (!g_handling) {
        g_handling = 1;
        putText(magic);
        putText("signal ");
        putNumber(unsigned(signal), 10);
        putText("\ntime ");
        putNumber(static_cast<unsigned long long>(::time(nullptr)), 10);
        putText("\nframes\n");
        const int count = ::backtrace(g_frames, maxFrames);
        for (int i = 0; i < count; ++i) {
            putNumber(reinterpret_cast<unsigned long long>(g_frames[i]), 16);
            putText("\n");
        }
        putText("maps\n");
        const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (maps >= 0) {
            char buffer[4096];
            ssize_t got;
            while ((got = ::read(maps, buffer, sizeof buffer)) > 0)
                put(buffer, size_t(got));
            ::close(maps);
        }
        // Written last, so its presence tells reportFromRecord() that the handler got to its end.
        putText("end\n");
    }
    // Die by the same signal, with the default action.
    struct sigaction action = {};
    // The signal is blocked while its own handler runs, so the raise below stays pending and ends
    // the process when the handler returns.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

} // namespace

// A second call while a record is open changes nothing and returns true, even for another folder.
bool install(const QString &folder)
{
    if (g_fd >= 0)
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path
        = QFile::encodeName(QDir(folder).filePath(QString::number(::getpid()) + u".record"));
    // Equal length is refused too, because the copy below needs one more byte for the terminating
    // zero.
    if (size_t(path.size()) >= sizeof g_path)
        return false;
    g_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (g_fd < 0)
        return false;
    // uninstall() unlinks by this copy, as the local path is gone by then.
    memcpy(g_path, path.constData(), size_t(path.size()) + 1);

    // backtrace() loads its unwinder on first use, which must not happen inside the handler.
    void *warm[2];
    ::backtrace(warm, 2);

    // Static because it must outlive this call. A thread that has used up its stack has no room
    // left to run a handler on it, so the handler gets this one; sigaltstack() sets it for the
    // calling thread alone.
    static char alternate[64 * 1024];
    stack_t stack = {};
    stack.ss_sp = alternate;
    stack.ss_size = sizeof alternate;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_handler = onFatalSignal;
    // No other signal is held back during the handler, so a different fatal signal raised inside
    // it arrives as a nested call and meets the g_handling test.
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (int signal : fatalSignals)
        ::sigaction(signal, &action, nullptr);
    return true;
}

void uninstall()
{
    if (g_fd < 0)
        return;
    // The default actions come back before the descriptor is closed; the other way round, a crash
    // in between would run the handler with a closed descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals)
        ::sigaction(signal, &action, nullptr);
    ::close(g_fd);
    g_fd = -1;
    ::unlink(g_path);
}

namespace {

struct Mapping
{
    quint64 start = 0;
    quint64 end = 0;
    quint64 offset = 0;
    QString path;
};

// Keeps the executable mappings that have a path, since return addresses point into code. A line
// such as "1000-3000 r-xp 200 08:01 42 /lib/x" gives start 0x1000, end 0x3000 and offset 0x200.
// Anonymous mappings have five fields and are skipped, as is any line whose numbers don't parse.
QList<Mapping> parseMaps(const QList<QByteArray> &lines)
{
    QList<Mapping> maps;
    for (const QByteArray &line : lines) {
        // start-end perms offset dev inode path
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || !fields[1].contains('x'))
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        bool okStart = false, okEnd = false, okOffset = false;
        Mapping map;
        if (range.size() == 2) {
            map.start = range[0].toULongLong(&okStart, 16);
            map.end = range[1].toULongLong(&okEnd, 16);
        }
        map.offset = fields[2].toULongLong(&okOffset, 16);
        // A path with spaces was split along with the other fields, so everything from the sixth
        // field on is joined again.
        map.path = QString::fromUtf8(fields.mid(5).join(' '));
        if (okStart && okEnd && okOffset && map.start < map.end)
            maps.append(map);
    }
    return maps;
}

QString signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGBUS:
        return QStringLiteral("SIGBUS");
    case SIGILL:
        return QStringLiteral("SIGILL");
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    case SIGABRT:
        return QStringLiteral("SIGABRT");
    case SIGTRAP:
        return QStringLiteral("SIGTRAP");
    }
    return QStringLiteral("SIG%1").arg(signal);
}

QString exceptionType(int signal)
{
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
        return QStringLiteral("Bad access");
    case SIGILL:
        return QStringLiteral("Illegal instruction");
    case SIGFPE:
        return QStringLiteral("Arithmetic error");
    case SIGABRT:
        return QStringLiteral("Abort");
    case SIGTRAP:
        return QStringLiteral("Breakpoint");
    }
    return QStringLiteral("Crash");
}

} // namespace

std::optional<QByteArray> reportFromRecord(const QByteArray &record, const ReportHeader &header)
{
    if (!record.startsWith(magic) || !record.endsWith("end\n"))
        return std::nullopt;
    // sizeof counts the terminating zero, so one is taken off to cut exactly the magic line.
    const QList<QByteArray> lines = record.mid(int(sizeof magic) - 1).split('\n');
    int signal = 0;
    qint64 time = 0;
    QList<quint64> frames;
    qsizetype at = 0;
    for (; at < lines.size() && lines[at] != "frames"; ++at) {
        if (lines[at].startsWith("signal "))
            signal = lines[at].mid(7).toInt();
        else if (lines[at].startsWith("time "))
            time = lines[at].mid(5).toLongLong();
    }
    // Steps over the "frames" line first. If that line was missing, the index is now past the end
    // and the check below rejects the record.
    for (++at; at < lines.size() && lines[at] != "maps"; ++at) {
        bool ok = false;
        const quint64 address = lines[at].toULongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        frames.append(address);
    }
    // A missing or unreadable signal or time leaves zero here, and an index at the end means that
    // "maps" never came.
    if (signal <= 0 || time <= 0 || at >= lines.size())
        return std::nullopt;
    const QList<Mapping> maps = parseMaps(lines.mid(at + 1));

    QStringList images;
    QJsonArray frameArray;
    for (const quint64 address : frames) {
        QJsonObject frame;
        // The end of a mapping is exclusive, so an address equal to it belongs to the next one, if
        // any.
        const auto map = std::find_if(maps.begin(), maps.end(),
            [address](const Mapping &m) { return address >= m.start && address < m.end; });
        if (map != maps.end()) {
            QString name = QFileInfo(map->path).fileName();
            if (name.isEmpty())
                name = map->path;
            // Images are listed once by file name in the order the frames first meet them, so
            // several mappings of one library share an index.
            qsizetype index = images.indexOf(name);
            if (index < 0) {
                index = images.size();
                images.append(name);
            }
            frame.insert(QStringLiteral("imageIndex"), int(index));
            // Adding the mapping's file offset makes the value relative to the image file, not to
            // the mapped piece: address 0x1500 in a mapping at 0x1000 with offset 0x200 gives
            // 0x700.
            frame.insert(QStringLiteral("imageOffset"), qint64(address - map->start + map->offset));
        } else {
            // An address outside the kept mappings stays in the list with its raw value, so the
            // order and depth of the stack are preserved.
            frame.insert(QStringLiteral("imageIndex"), -1);
            frame.insert(QStringLiteral("imageOffset"), qint64(address));
        }
        frameArray.append(frame);
    }
    QJsonArray usedImages;
    for (const QString &name : images)
        usedImages.append(QJsonObject { { QStringLiteral("name"), name } });

    const QJsonObject head {
        { QStringLiteral("bundleID"), header.bundleID },
        { QStringLiteral("bug_type"), QStringLiteral("309") },
        { QStringLiteral("app_version"), header.appVersion },
        { QStringLiteral("build_version"), header.buildVersion },
        { QStringLiteral("os_version"), header.osVersion },
        { QStringLiteral("timestamp"), QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(Qt::ISODate) },
    };
    const QJsonObject body {
        { QStringLiteral("exception"),
            QJsonObject { { QStringLiteral("type"), exceptionType(signal) },
                { QStringLiteral("signal"), signalName(signal) } } },
        { QStringLiteral("usedImages"), usedImages },
        { QStringLiteral("faultingThread"), 0 },
        { QStringLiteral("threads"),
            QJsonArray { QJsonObject { { QStringLiteral("frames"), frameArray } } } },
    };
    // Compact JSON contains no line breaks, so the first newline marks where the header ends and
    // the body starts.
    return QJsonDocument(head).toJson(QJsonDocument::Compact) + '\n'
        + QJsonDocument(body).toJson(QJsonDocument::Compact);
}

int collect(const QString &recordFolder, const QString &reportFolder, const ReportHeader &header)
{
    int made = 0;
    const QDir records(recordFolder);
    for (const QFileInfo &file : records.entryInfoList({ QStringLiteral("*.record") }, QDir::Files)) {
        // A name that is not a number gives 0, which skips the process check; the content alone
        // then decides. Signal 0 delivers nothing and just tests whether the process exists, and
        // EPERM means that it does but belongs to another user.
        const qint64 pid = file.completeBaseName().toLongLong();
        // A record of a process that still runs (ours, or another instance starting) is not done.
        if (pid > 0 && (pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            continue;
        QFile in(file.filePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const auto report = reportFromRecord(in.readAll(), header);
        in.close();
        if (report && QDir().mkpath(reportFolder)) {
            const QString stamp
                = QDateTime::fromSecsSinceEpoch(file.lastModified().toSecsSinceEpoch(), Qt::UTC)
                      .toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
            QSaveFile out(
                QDir(reportFolder)
                    .filePath(header.executable % u'-' % stamp % u'-' % QString::number(pid) % u".ips"));
            // Without the fallback, QSaveFile writes a temporary file and renames it on commit, so
            // a reader never sees half a report.
            out.setDirectWriteFallback(false);
            if (out.open(QIODevice::WriteOnly) && out.write(*report) == report->size() && out.commit()) {
                QFile::setPermissions(out.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                ++made;
            } else {
                continue; // keep the record for the next launch
            }
        }
        // Records that yield no report end here too, such as the empty one left by a process that
        // was killed with SIGKILL, which no handler can catch.
        QFile::remove(file.filePath());
    }
    return made;
}

} // namespace Pelorin::CrashRecorder
