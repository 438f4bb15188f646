#pragma once
// The plain-text report a user sends to support: the application, the system and the signed-in
// cloud user, this launch's log, the newest crash reports, the stored hang payloads and an
// appendix from the caller, redacted as a whole before it is returned or written.
//
// A transferable form of the report (for drag and drop) is not built: no view offers one.
#include "Shared/Clock.h"

#include <QMap>
#include <QString>
#include <expected>
#include <optional>

namespace Pelorin::Diagnostics {

struct Sources
{
    Clock *clock = &Clock::system();
    QString crashReports; // empty: SystemCrashReports::directory()
    QString payloads; // empty: CrashCollector::defaultDirectory()
    QString folder; // where report files go; empty: a private folder under the temporary folder
};

QString report(const std::optional<QString> &userID, const QMap<QString, QString> &extra,
    const QString &appendix, const Sources &sources = {});

// Writes "pelorin-diagnostics-<seconds>.txt" (0600) in a folder only we can enter (0700) and
// returns its path, or the reason it could not be written.
std::expected<QString, QString> reportFile(const std::optional<QString> &userID,
    const QMap<QString, QString> &extra, const QString &appendix, const Sources &sources = {});

// The private folder under the temporary folder; nothing when it cannot be made ours.
std::optional<QString> privateFolder();

// The last `limit` non-empty lines of the runner's output under its heading.
QString runnerAppendix(const QString &runnerOutput, int limit = 500);

} // namespace Pelorin::Diagnostics
