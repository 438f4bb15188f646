#pragma once
// Facts about the running application for request headers, error reports, diagnostics and the
// support mail. Every value is computed on each read; all of them are safe from any thread.
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Pelorin {

namespace AppInfo {

// Configured with the project (BuildInfo.h); "ai.pelorin" / "0" when left empty.
QString bundleID();
QString version();
QString build();
// "Linux".
QString platform();
// The kernel release as major.minor.patch ("6.1.0"), read with QSysInfo::kernelVersion() (uname).
QString osVersion();
// The hardware product name from /sys/class/dmi/id/product_name; empty when unreadable.
QString model();
// "Pelorin-Linux/<version> (<build>; Linux <osVersion>; <model>)".
QString userAgent();
QString supportEmail();
// mailto: link to supportEmail() with a prepared subject and body.
QUrl supportMailURL();

} // namespace AppInfo

namespace Internal {
// The pieces behind AppInfo, separated from where their inputs come from.
QString osVersionFromRelease(QStringView release);
// Bytes before the first NUL, UTF-8 with invalid sequences replaced, trimmed; control characters
// become blanks so the text is safe inside a header.
QString modelFromBytes(const QByteArray &bytes);
QString readModel(const QString &path);
QString userAgent(
    const QString &version, const QString &build, const QString &osVersion, const QString &model);
QUrl supportMailURL(const QString &email, const QString &version, const QString &userAgent);
} // namespace Internal

} // namespace Pelorin
