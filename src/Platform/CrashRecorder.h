#pragma once
// Records this process's own fatal signals so that the next launch can report them.
//
// install() opens "<folder>/<pid>.record" (0600) and installs a handler for SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT and SIGTRAP on an alternate stack. The handler uses only
// async-signal-safe calls: it writes the signal, the time and the raw return addresses
// (backtrace() was warmed up at install), then copies /proc/self/maps so the addresses can be
// placed in their images later; then it restores the default action and raises the signal again,
// so the process still dies by it. A clean exit calls uninstall(), which removes the empty record.
//
// collect() runs at the next launch: each record of a process that is gone becomes a crash report
// in the two-part JSON form that SystemCrashReports reads ("<executable>-<time>.ips", bug_type
// "309", frames as image index and offset), and the record is removed. Truncated or foreign
// records are removed without a report.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin::CrashRecorder {

// Once per process, before any other thread starts. False when the record cannot be opened.
bool install(const QString &folder);
void uninstall();

struct ReportHeader
{
    QString bundleID;
    QString appVersion;
    QString buildVersion;
    QString osVersion;
    QString executable; // the image name of our own frames
};

// The report for one record, or nothing when the record is truncated or not ours.
std::optional<QByteArray> reportFromRecord(const QByteArray &record, const ReportHeader &header);

// Turns the records in `recordFolder` into reports in `reportFolder`; returns how many.
int collect(const QString &recordFolder, const QString &reportFolder, const ReportHeader &header);

} // namespace Pelorin::CrashRecorder
