/*
 * Gathers build settings and system facts and assembles them into the user agent and the support
 * mail link. The functions in AppInfo take no arguments: they fetch the inputs and pass them to
 * the Internal functions of similar purpose, which do the parsing and formatting. The user agent
 * feeds into the mail body, so a change to its form shows up there too.
 */
#include "AppInfo.h"

#include "BuildInfo.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>
#include <QUrlQuery>

namespace Pelorin {

namespace {
QString orDefault(const char *value, const char *fallback)
{
    // A null or blank value ends up empty here and so takes the fallback.
    const QString text = QString::fromUtf8(value).trimmed();
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

qsizetype leadingDigits(QStringView part)
{
    // Compares with ASCII digits, as QChar::isDigit() would also accept digits of other scripts.
    qsizetype digits = 0;
    while (digits < part.size() && part.at(digits) >= u'0' && part.at(digits) <= u'9')
        ++digits;
    return digits;
}
} // namespace

namespace Internal {

QString osVersionFromRelease(QStringView release)
{
    // "6.1.0-18-amd64" -> 6.1.0, "5.15" -> 5.15.0; a suffix ends the version ("6-rc1.2" -> 6.0.0).
    QStringList numbers;
    for (QStringView part : release.split(u'.')) {
        const qsizetype digits = leadingDigits(part);
        if (numbers.size() == 3 || digits == 0)
            break;
        // Going through a number drops leading zeros, so "04" becomes "4"; a value too large for
        // uint becomes 0.
        numbers << QString::number(part.left(digits).toUInt());
        if (digits < part.size())
            break;
    }
    while (numbers.size() < 3)
        numbers << QStringLiteral("0");
    return numbers.join(u'.');
}

QString modelFromBytes(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    QString text = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul)).trimmed();
    for (QChar &c : text) {
        // Trimming has already removed a final newline; this catches control characters inside the
        // name, such as a tab or a line break.
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return text;
}

QString readModel(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The read is capped at 4096 bytes, whatever the file's size.
    return modelFromBytes(file.read(4096));
}

QString userAgent(
    const QString &version, const QString &build, const QString &osVersion, const QString &model)
{
    // An empty model keeps its separator: version 1.2, build 34 and kernel 6.1.0 give
    // "Pelorin-Linux/1.2 (34; Linux 6.1.0; )".
    return u"Pelorin-Linux/" % version % u" (" % build % u"; Linux " % osVersion % u"; " % model % u')';
}

QUrl supportMailURL(const QString &email, const QString &version, const QString &userAgent)
{
    const QString subject = u"Pelorin Linux " % version % u" problem report";
    const QString body = u"What happened, and what did you expect?\n\n\n\u2014\n" % userAgent
        % u"\nPlease attach the diagnostics report (Settings \u2192 Share diagnostics / Help \u2192 "
          u"Export Diagnostics\u2026).";
    // Every reserved character is encoded, so a '&', '=', '%' or '#' in the model name cannot
    // change the query.
    const QByteArray query
        = "subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(email);
    // The query is plain ASCII after the encoding, so fromLatin1() loses nothing.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

} // namespace Internal

namespace AppInfo {

QString bundleID()
{
    return orDefault(BuildInfo::bundleID, "ai.pelorin");
}
QString version()
{
    return orDefault(BuildInfo::version, "0");
}
QString build()
{
    return orDefault(BuildInfo::build, "0");
}
QString platform()
{
    return QStringLiteral("Linux");
}
QString osVersion()
{
    // This is the kernel's version, not the distribution's.
    return Internal::osVersionFromRelease(QSysInfo::kernelVersion());
}
QString model()
{
    return Internal::readModel(QStringLiteral("/sys/class/dmi/id/product_name"));
}
QString supportEmail()
{
    return orDefault(BuildInfo::supportEmail, "");
}

QString userAgent()
{
    return Internal::userAgent(version(), build(), osVersion(), model());
}

QUrl supportMailURL()
{
    return Internal::supportMailURL(supportEmail(), version(), userAgent());
}

} // namespace AppInfo
} // namespace Pelorin
