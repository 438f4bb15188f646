/*
 * Gathers the application's details, the log, crash summaries and stored payloads into one text
 * and redacts it at the end. reportFile() settles the folder first, then has report() build the
 * text and writes it out, so a refused folder costs no report. runnerAppendix() stands apart:
 * report() adds whatever appendix it is given and does not call it.
 */
#include "AppModel/DiagnosticsReport.h"

#include "AppModel/CrashReports.h"
#include "Shared/AppInfo.h"
#include "Shared/Log.h"
#include "Shared/Redaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace Pelorin::Diagnostics {

namespace {

// Names are padded to five characters, and so is the fallback, to keep the category column
// aligned.
QString levelText(Log::Level level)
{
    switch (level) {
    case Log::Level::Debug:
        return QStringLiteral("DEBUG");
    case Log::Level::Info:
        return QStringLiteral("INFO ");
    case Log::Level::Notice:
        return QStringLiteral("NOTE ");
    case Log::Level::Error:
        return QStringLiteral("ERROR");
    case Log::Level::Fault:
        return QStringLiteral("FAULT");
    }
    return QStringLiteral("     ");
}

QString logText(const QDateTime &now)
{
    // Six hours back: at 14:00, entries from before 08:00 are skipped. The lines show a time
    // without a date, which stays unambiguous while the window is shorter than a day.
    const QDateTime from = now.addSecs(-21600);
    QString text;
    for (const auto &entry : Log::recentEntries(2000)) {
        if (entry.time < from)
            continue;
        text += entry.time.toUTC().toString(QStringLiteral("HH:mm:ss.zzz")) % u' ' % levelText(entry.level)
            % u" [" % Log::categoryName(entry.category) % u"] " % entry.message % u'\n';
    }
    return text.isEmpty() ? QStringLiteral("\n") : text;
}

} // namespace

QString report(const std::optional<QString> &userID, const QMap<QString, QString> &extra,
    const QString &appendix, const Sources &sources)
{
    // One reading serves both the header and the log's time limit.
    const QDateTime now = sources.clock->now().toUTC();
    QString text = u"Pelorin diagnostics\nGenerated: " % now.toString(Qt::ISODate) % u"\nApp: "
        % AppInfo::bundleID() % u' ' % AppInfo::version() % u" (" % AppInfo::build() % u")\nOS: Linux "
        % AppInfo::osVersion() % u" \u00b7 " % AppInfo::model() % u"\nUser: "
        % userID.value_or(QStringLiteral("signed out")) % u'\n';
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        text += it.key() % u": " % it.value() % u'\n';

    text += u"\n== Log (this launch) ==\n" % logText(now);

    const QString crashFolder
        = sources.crashReports.isEmpty() ? SystemCrashReports::directory() : sources.crashReports;
    // With the epoch as the lower bound, the limit of five is what shortens the list.
    const auto crashes
        = SystemCrashReports::recent(5, QDateTime::fromSecsSinceEpoch(0, Qt::UTC), crashFolder);
    text += u"\n== Crash reports, newest first (" % QString::number(crashes.size()) % u") ==\n";
    for (const auto &crash : crashes)
        text += u"\n-- " % crash.file % u" --\n" % crash.summary % u'\n';

    const CrashCollector collector(
        sources.payloads.isEmpty() ? CrashCollector::defaultDirectory() : sources.payloads, *sources.clock);
    const QStringList payloads = collector.stored();
    text += u"\n== Crash & hang reports (" % QString::number(payloads.size()) % u") ==\n";
    for (const QString &path : payloads) {
        QFile file(path);
        // A file that cannot be read keeps its heading with an empty body, so the count above
        // still matches the sections.
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        text += u"\n-- " % QFileInfo(path).fileName() % u" --\n" % QString::fromUtf8(content) % u'\n';
    }

    if (!appendix.isEmpty())
        text += u'\n' % appendix % u'\n';
    // New sections have to be added before this line, since redact() sees just the text built so
    // far.
    return redact(text);
}

std::optional<QString> privateFolder()
{
    const QString path = QDir(QDir::tempPath()).filePath(u"pelorin-" % QString::number(::getuid()));
    // The result of mkdir is not looked at: it fails when the folder remains from an earlier
    // report, and lstat then decides on what is there.
    const QByteArray native = QFile::encodeName(path);
    ::mkdir(native.constData(), 0700);
    // lstat describes a link itself; stat would follow it and give the type and owner of its
    // target.
    struct stat info = {};
    // Someone else's folder, or a link, under a shared temporary folder is not ours to write in.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return std::nullopt;
    // A folder that was already there may have another mode: 0755 is narrowed to 0700, while 0700
    // needs no chmod.
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return std::nullopt;
    return path;
}

std::expected<QString, QString> reportFile(const std::optional<QString> &userID,
    const QMap<QString, QString> &extra, const QString &appendix, const Sources &sources)
{
    const auto folder = sources.folder.isEmpty() ? privateFolder() : std::optional<QString>(sources.folder);
    if (!folder)
        return std::unexpected(QStringLiteral("The temporary folder cannot hold a private report."));
    // Reports made within the same second share a name, and the later one replaces the earlier.
    const QString path = QDir(*folder).filePath(
        u"pelorin-diagnostics-" % QString::number(sources.clock->now().toSecsSinceEpoch()) % u".txt");
    const QByteArray text = report(userID, extra, appendix, sources).toUtf8();
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial report under this path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    // Comes before the write, so the mode is requested while the file is still empty.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text) != text.size() || !file.commit())
        return std::unexpected(file.errorString());
    return path;
}

QString runnerAppendix(const QString &runnerOutput, int limit)
{
    QStringList lines = runnerOutput.split(u'\n', Qt::SkipEmptyParts);
    // With 620 lines and a limit of 500, mid(120) drops the oldest 120. The heading names the
    // limit, even when fewer lines follow.
    if (lines.size() > limit)
        lines = lines.mid(lines.size() - limit);
    return u"== Runner log (last " % QString::number(limit) % u" lines) ==\n" % lines.join(u'\n');
}

} // namespace Pelorin::Diagnostics
