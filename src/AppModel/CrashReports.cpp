/*
 * Saves main-thread hangs as JSON files and turns .ips crash reports into error reports. For a
 * hang, hangStarted writes to disk and hangEnded sends the final length through the reporter. For
 * crashes, reportNew reads a stored time mark, recent picks the files changed after it, parse
 * makes a signature and a summary of each, and reportsFor groups them by signature. Both the mark
 * and the grouping rely on recent returning the newest crash first.
 */
#include "AppModel/CrashReports.h"

#include "PelorinKit/ClientErrorReporter.h"
#include "Shared/AppInfo.h"
#include "Shared/JSONValue.h"
#include "Shared/Log.h"
#include "Shared/TaskRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace Pelorin {

QString pelorinDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Pelorin";
}

// The clock is kept by pointer, so it must outlive the collector.
CrashCollector::CrashCollector(QString directory, Clock &clock)
    : m_directory(std::move(directory))
    , m_clock(&clock)
{ }

CrashCollector &CrashCollector::shared()
{
    static CrashCollector collector;
    return collector;
}

QString CrashCollector::defaultDirectory()
{
    return pelorinDataFolder() + u"/Diagnostics";
}

QString CrashCollector::directory() const
{
    // The folder is made on each call, so saving still works if it was deleted while the
    // application runs.
    QDir().mkpath(m_directory);
    return m_directory;
}

bool CrashCollector::save(const QByteArray &data, const QString &kind)
{
    // Starting the name with the seconds lets a plain name sort give the order of age. Two saves
    // of one kind within the same second share a name, and the later replaces the earlier.
    const QString name = QString::number(m_clock->now().toSecsSinceEpoch()) % u'-' % kind % u".json";
    QSaveFile file(QDir(directory()).filePath(name));
    // QSaveFile puts the data under the final name only on commit, so a write that fails halfway
    // leaves no partial report there.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        Log::app().error(u"Couldn't save " % kind % u" diagnostic: " % file.errorString());
        return false;
    }
    // The newest come first, so the files from index keep onwards are the oldest ones, beyond the
    // number to hold.
    const QStringList files = stored();
    for (qsizetype i = keep; i < files.size(); ++i)
        QFile::remove(files[i]);
    return true;
}

QStringList CrashCollector::stored() const
{
    QDir folder(directory());
    QStringList names = folder.entryList({ QStringLiteral("*.json") }, QDir::Files);
    std::sort(names.begin(), names.end(), std::greater<>());
    QStringList paths;
    for (const auto &name : names)
        paths.append(folder.filePath(name));
    return paths;
}

namespace {
QByteArray hangPayload(qint64 silentMs, const QDateTime &now)
{
    const JSONValue payload = JSONValue::object({
        { QStringLiteral("timeStampEnd"), now.toString(Qt::ISODate) },
        { QStringLiteral("hangDiagnostics"),
            JSONValue::array(
                { JSONValue::object({ { QStringLiteral("hangDurationMs"), JSONValue(silentMs) } }) }) },
    });
    return payload.serialize().value_or(QByteArray());
}
} // namespace

void CrashCollector::hangStarted(qint64 silentMs)
{
    Log::app().fault(u"Main thread unresponsive for " % QString::number(silentMs) % u" ms");
    save(hangPayload(silentMs, QDateTime::currentDateTimeUtc()), QStringLiteral("diagnostic"));
}

void CrashCollector::hangEnded(qint64 silentMs, ClientErrorReporter &reporter)
{
    const double seconds = double(silentMs) / 1000.0;
    ClientErrorReport report(QStringLiteral("Hang"),
        u"Main thread unresponsive for " % QString::number(seconds, 'f', 1) % u" s",
        QString::fromUtf8(hangPayload(silentMs, m_clock->now())), std::nullopt, AppInfo::userAgent());
    detach(reporter.send(std::move(report)));
}

namespace SystemCrashReports {

QString directory()
{
    return pelorinDataFolder() + u"/CrashReports";
}

QString executableName()
{
    const QString path = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? QStringLiteral("Pelorin") : name;
}

// Chooses by file name and modification time before opening anything, and a file changed exactly
// at `since` is left out. The limit counts files, not results: if parse refuses three of 50 chosen
// files, 47 crashes come back.
QList<Crash> recent(int limit, const QDateTime &since, const QString &folder)
{
    const QString executable = executableName();
    QList<std::pair<QString, QDateTime>> files;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList({ QStringLiteral("*.ips") }, QDir::Files)) {
        if (!info.fileName().startsWith(executable + u'-'))
            continue;
        const QDateTime date = info.lastModified().toUTC();
        if (date.isValid() && date > since)
            files.append({ info.filePath(), date });
    }
    std::stable_sort(
        files.begin(), files.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    if (files.size() > limit)
        files.resize(limit);
    QList<Crash> crashes;
    for (const auto &[path, date] : files) {
        if (auto crash = parse(path, date, AppInfo::bundleID(), executable))
            crashes.append(std::move(*crash));
    }
    return crashes;
}

namespace {

QString textOr(const JSONValue &value, const QString &fallback)
{
    return value.isString() ? *value.string() : fallback;
}

bool isTextArray(const JSONValue &value)
{
    return value.isArray() && value.stringArray().size() == value.count();
}

QString describe(const JSONValue &value)
{
    if (value.isString())
        return *value.string();
    return QString::fromUtf8(value.serialize().value_or(QByteArray()));
}

} // namespace

std::optional<Crash> parse(
    const QString &path, const QDateTime &date, const QString &bundleID, const QString &executable)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    // The file holds two JSON texts, the header on its first line and the body after it. They are
    // cut apart at the first newline because together they aren't one JSON value.
    const qsizetype split = data.indexOf('\n');
    if (split < 0)
        return std::nullopt;
    const auto header = JSONValue::parse(QByteArrayView(data).first(split));
    const auto body = JSONValue::parse(QByteArrayView(data).sliced(split + 1));
    if (!header || !body || !header->isObject() || !body->isObject())
        return std::nullopt;
    // This test and the next refuse only a text that is present and different; a header without
    // the field goes through.
    if (const auto id = (*header)["bundleID"]; id.isString() && *id.string() != bundleID)
        return std::nullopt;
    if (const auto bug = (*header)["bug_type"]; bug.isString() && *bug.string() != u"309")
        return std::nullopt;

    const JSONValue exception = (*body)["exception"];
    const QString type = textOr(exception["type"], QStringLiteral("crash"));
    const JSONValue signal = exception["signal"];
    const JSONValue images = (*body)["usedImages"];
    const qint64 faulting
        = (*body)["faultingThread"].isNumber() ? (*body)["faultingThread"].intValue().value_or(0) : 0;
    const JSONValue threads = (*body)["threads"];
    // A faultingThread that is absent or not a number counts as thread 0. An index outside the
    // list gives an empty value instead of reading past the end.
    const JSONValue thread = faulting >= 0 && faulting < threads.count() ? threads.at(faulting) : JSONValue();

    struct Frame
    {
        QString image;
        QString symbol;
    };
    QList<Frame> frames;
    for (const JSONValue &frame : thread["frames"].elements()) {
        QString image = QStringLiteral("?");
        const JSONValue index = frame["imageIndex"];
        if (index.isNumber()) {
            const qint64 i = index.intValue().value_or(-1);
            if (i >= 0 && i < images.count() && images.at(i)["name"].isString())
                image = *images.at(i)["name"].string();
        }
        // A frame without a symbol is named by its image offset in hexadecimal: 4096 becomes
        // "0x1000".
        QString symbol = frame["symbol"].isString()
            ? *frame["symbol"].string()
            : u"0x" % QString::number(quint64(frame["imageOffset"].intValue().value_or(0)), 16);
        frames.append({ image, symbol });
    }
    QString culprit = QStringLiteral("unknown");
    if (!frames.isEmpty()) {
        // The top frame may lie in a library, so the first frame from the application's own image
        // is preferred. With "abort" from a library above "save" from the executable, the culprit
        // is "save"; if no frame is the application's own, the top one stands.
        culprit = frames.first().symbol;
        for (const auto &frame : frames) {
            if (frame.image == executable) {
                culprit = frame.symbol;
                break;
            }
        }
    }

    // reportsFor groups by this text, so a date or thread number in it would split repeats of one
    // crash into separate reports. Type EXC_CRASH, signal SIGABRT and culprit "save" give
    // "EXC_CRASH (SIGABRT) in save".
    QString signature = type;
    if (signal.isString())
        signature += u" (" % *signal.string() % u')';
    signature += u" in " % culprit;

    QStringList lines { signature,
        u"App: " % textOr((*header)["app_version"], QStringLiteral("?")) % u" ("
            % textOr((*header)["build_version"], QStringLiteral("?")) % u") \u00b7 OS: "
            % textOr((*header)["os_version"], QStringLiteral("?")),
        u"Crashed: " % date.toUTC().toString(Qt::ISODate) };
    QString threadLine = u"Thread " % QString::number(faulting);
    if (thread.contains(u"queue"))
        threadLine += u" queue " % describe(thread["queue"]);
    lines.append(threadLine);
    const JSONValue reasons = (*body)["termination"]["reasons"];
    if (isTextArray(reasons))
        lines.append(u"Reason: " % reasons.stringArray().join(u"; "));
    const JSONValue asi = (*body)["asi"];
    if (asi.isObject()) {
        const auto members = asi.members();
        // A single member that isn't an array of texts drops the whole message line, not just that
        // member.
        if (std::all_of(members.begin(), members.end(),
                [](const auto &member) { return isTextArray(member.second); })) {
            QStringList messages;
            for (const auto &member : members)
                messages += member.second.stringArray();
            lines.append(u"Message: " % messages.join(u" | "));
        }
    }
    for (qsizetype i = 0; i < qMin<qsizetype>(frames.size(), 20); ++i)
        lines.append(QString::number(i) % u"  " % frames[i].image % u"  " % frames[i].symbol);
    return Crash { QFileInfo(path).fileName(), date, signature, lines.join(u'\n') };
}

namespace {

// One report per signature, for the three signatures seen most recently.
QList<ClientErrorReport> reportsFor(const QList<Crash> &newestFirst)
{
    // Groups keep the order of the input, so first() is a group's newest crash and last() its
    // oldest. Signatures A, B, A give one group of two and one of one, and the message for A says
    // "2 times since" the older crash's date.
    QList<QList<Crash>> groups;
    for (const Crash &crash : newestFirst) {
        auto group = std::find_if(groups.begin(), groups.end(),
            [&](const auto &g) { return g.first().signature == crash.signature; });
        if (group == groups.end())
            groups.append(QList<Crash> { crash });
        else
            group->append(crash);
    }
    QList<ClientErrorReport> reports;
    for (qsizetype i = 0; i < qMin<qsizetype>(groups.size(), 3); ++i) {
        const auto &group = groups[i];
        QString message = group.first().signature;
        if (group.size() > 1)
            message += u" (" % QString::number(group.size()) % u" times since "
                % group.last().date.toUTC().toString(Qt::ISODate) % u')';
        reports.append(ClientErrorReport(QStringLiteral("Crash"), message, group.first().summary,
            QStringLiteral("crash"), AppInfo::userAgent()));
    }
    return reports;
}

} // namespace

QCoro::Task<> reportNew(bool enabled, ReportContext context)
{
    // Both references are used across the waits below, so the objects must live until the
    // coroutine ends.
    UserDefaults &defaults = context.defaults ? *context.defaults : UserDefaults::standard();
    ClientErrorReporter &reporter = context.reporter ? *context.reporter : ClientErrorReporter::shared();
    const auto stored = defaults.get(seenThrough);
    // With no mark stored yet, the search goes back 604800 seconds, which is seven days, rather
    // than through all the old reports.
    const QDateTime since = stored ? QDateTime::fromMSecsSinceEpoch(qint64(*stored * 1000), Qt::UTC)
                                   : context.clock->now().addSecs(-604800);
    const QList<Crash> crashes = recent(50, since, context.folder);
    if (crashes.isEmpty())
        co_return;
    // The mark is moved before the `enabled` test and before the first send, so it advances even
    // when reporting is off or a send fails. Without a readable crash it stays where it was.
    defaults.set(
        seenThrough, std::optional<double>(double(crashes.first().date.toMSecsSinceEpoch()) / 1000.0));
    Log::app().fault(u"Found " % QString::number(crashes.size())
        % u" crash report(s) from earlier launches; latest: " % crashes.first().signature);
    if (!enabled)
        co_return;
    const QList<ClientErrorReport> reports = reportsFor(crashes);
    for (const ClientErrorReport &report : reports)
        co_await reporter.send(report);
}

} // namespace SystemCrashReports
} // namespace Pelorin
