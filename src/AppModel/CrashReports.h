#pragma once
// Our own crash and hang records, kept and reported:
// - CrashCollector keeps hang payloads (and other diagnostics) as JSON files in
//   "<data>/Pelorin/Diagnostics", the ten newest, and reports a hang once it has ended;
// - SystemCrashReports reads the crash reports that CrashRecorder made of earlier launches in
//   "<data>/Pelorin/CrashReports" (two-part JSON, ".ips"), gives each a signature and a summary,
//   and sends those that are new since the last check.
// <data> is the XDG data home. Main thread, except where a member says otherwise.
#include "Shared/Clock.h"
#include "Shared/UserDefaults.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

class ClientErrorReporter;

// The folder that holds Pelorin's data under the XDG data home.
QString pelorinDataFolder();

class CrashCollector
{
public:
    static constexpr int keep = 10;

    explicit CrashCollector(QString directory = defaultDirectory(), Clock &clock = Clock::system());
    static CrashCollector &shared();
    static QString defaultDirectory();

    // The payload folder, created on each use (a failure is ignored).
    QString directory() const;
    // Writes "<seconds>-<kind>.json", then keeps the ten newest. Safe from any thread.
    bool save(const QByteArray &data, const QString &kind);
    // The payload files, newest name first (full paths).
    QStringList stored() const;

    // A hang of the main loop noticed by the watchdog (any thread): saved at once, so a hang that
    // never ends is still kept.
    void hangStarted(qint64 silentMs);
    // The loop turned again after `silentMs`: one "Hang" report through `reporter`.
    void hangEnded(qint64 silentMs, ClientErrorReporter &reporter);

private:
    QString m_directory;
    Clock *m_clock;
};

namespace SystemCrashReports {

struct Crash
{
    QString file;
    QDateTime date;
    QString signature;
    QString summary;
    friend bool operator==(const Crash &, const Crash &) = default;
};

inline const Setting<std::optional<double>> seenThrough { "systemCrashReportsSeenThrough", std::nullopt };

QString directory();
// The executable's file name; "Pelorin" when there is none.
QString executableName();

// At most `limit` parsed reports of this application modified after `since`, newest first.
QList<Crash> recent(int limit, const QDateTime &since, const QString &folder = directory());
std::optional<Crash> parse(
    const QString &path, const QDateTime &date, const QString &bundleID, const QString &executable);

struct ReportContext
{
    UserDefaults *defaults = nullptr;
    Clock *clock = &Clock::system();
    ClientErrorReporter *reporter = nullptr;
    QString folder = directory();
};
// Marks the new reports seen and, when `enabled`, sends the newest three signatures.
QCoro::Task<> reportNew(bool enabled, ReportContext context);

} // namespace SystemCrashReports
} // namespace Pelorin
