/*
 * Finds the runner's executable and builds the environment to start it with. currentContext takes
 * a snapshot of the process environment, the home folder and the application folder; resolve and
 * environment work from that snapshot and look at the disk for the rest. Nothing is cached, so
 * each call sees the files as they are then.
 */
#include "RunnerLocator.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <algorithm>
#include <unistd.h>

namespace Pelorin::RunnerLocator {

namespace {

bool isExecutableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A folder that may be entered also passes X_OK, hence the isFile() test beside it.
    return info.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

// Natural order of nvm's folder names: digit runs compare by value, so v22.3.0 > v18.20.1 > v9.11.2.
int naturalCompare(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            auto ra = a.sliced(i, ei - i), rb = b.sliced(j, ej - j);
            // Leading zeros carry no value, but one digit stays, so "000" equals "0".
            while (ra.size() > 1 && ra[0] == u'0')
                ra = ra.sliced(1);
            while (rb.size() > 1 && rb[0] == u'0')
                rb = rb.sliced(1);
            // With the zeros gone a longer run is the larger number: 18 beats 9 by two digits to
            // one. Runs of one length compare as text, so no number is converted and none can
            // overflow.
            if (ra.size() != rb.size())
                return ra.size() < rb.size() ? -1 : 1;
            if (const int c = ra.compare(rb))
                return c;
            i = ei, j = ej;
            continue;
        }
        if (const int c = a.sliced(i, 1).compare(b.sliced(j, 1), Qt::CaseInsensitive))
            return c;
        ++i, ++j;
    }
    // One text is used up here, and the one with characters left is the larger: "v22.3" against
    // "v22.3.0" gives 0 - 2 = -2.
    return int(a.size() - i) - int(b.size() - j);
}

QStringList toolFolders(const QString &home)
{
    QStringList folders { QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin"),
        home + QStringLiteral("/.local/bin"), home + QStringLiteral("/.bun/bin"),
        home + QStringLiteral("/Library/pnpm"), home + QStringLiteral("/.local/share/pnpm"),
        home + QStringLiteral("/.volta/bin") };
    const QString nvm = home + QStringLiteral("/.nvm/versions/node");
    QStringList versions;
    // A Node version counts only when it holds an executable pnpm; other entries would just
    // lengthen PATH.
    for (const QString &entry : QDir(nvm).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (isExecutableFile(nvm + u'/' + entry + QStringLiteral("/bin/pnpm")))
            versions.append(entry);
    // Newest version first, because the first match on PATH wins. Equal names must give false
    // here, which std::sort requires.
    std::sort(versions.begin(), versions.end(),
        [](const QString &a, const QString &b) { return naturalCompare(a, b) > 0; });
    for (const QString &version : versions)
        folders.append(nvm + u'/' + version + QStringLiteral("/bin"));
    return folders;
}

} // namespace

Context currentContext(const QString &pathOverride)
{
    Context context;
    const auto system = QProcessEnvironment::systemEnvironment();
    for (const QString &name : system.keys())
        context.environment.insert(name, system.value(name));
    context.runnerPathOverride = pathOverride;
    context.homeFolder = QDir::homePath();
    // applicationDirPath() needs an application object. Without one the folder stays empty and
    // resolve skips the bundled runner.
    context.applicationFolder
        = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return context;
}

std::optional<Resolution> resolve(const Context &context)
{
    // An unset variable gives an empty text, which isExecutableFile refuses. A path that is set
    // but cannot be run is passed over too, and the search goes on.
    const QString fromEnvironment = context.environment.value(QStringLiteral("PELORIN_RUNNER_PATH"));
    if (isExecutableFile(fromEnvironment))
        return Resolution { QFileInfo(fromEnvironment).absoluteFilePath(),
            QStringLiteral("$PELORIN_RUNNER_PATH") };

    QString override = context.runnerPathOverride;
    // No shell expands the tilde here. mid(1) drops just that character: with the home folder
    // /home/u, "~/bin/x" becomes "/home/u/bin/x". A form such as "~name/x" is left as it is.
    if (override == u'~' || override.startsWith(QStringLiteral("~/")))
        override = context.homeFolder + override.mid(1);
    if (isExecutableFile(override))
        return Resolution { QFileInfo(override).absoluteFilePath(), QStringLiteral("Settings override") };

    if (!context.applicationFolder.isEmpty()) {
        const QString bundled[] = {
            context.applicationFolder + u'/' + QLatin1String(bundledName),
            QDir::cleanPath(
                context.applicationFolder + QStringLiteral("/../lib/pelorin/") + QLatin1String(bundledName)),
        };
        // The file beside the application wins over the one in lib: from /opt/app/bin the second
        // candidate lies in /opt/app/lib/pelorin.
        for (const QString &candidate : bundled)
            if (isExecutableFile(candidate))
                return Resolution { candidate, QStringLiteral("Bundled sidecar") };
    }
    return std::nullopt;
}

QHash<QString, QString> environment(const Context &context)
{
    QHash<QString, QString> env = context.environment;
    // The fixed list stands in only when PATH is absent. Empty parts are dropped, since an empty
    // PATH entry means the current folder.
    const auto path = context.environment.constFind(QStringLiteral("PATH"));
    QStringList parts
        = (path == context.environment.cend() ? QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin") : *path)
              .split(u':', Qt::SkipEmptyParts);
    // Appended, so the user's own folders keep precedence, and a folder already listed keeps its
    // place.
    for (const QString &folder : toolFolders(context.homeFolder))
        if (!parts.contains(folder))
            parts.append(folder);
    env.insert(QStringLiteral("PATH"), parts.join(u':'));
    env.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
    env.insert(QStringLiteral("FORCE_COLOR"), QStringLiteral("0"));
    // A peer may match on this exact value.
    env.insert(QStringLiteral("PELORIN_LAUNCHED_BY"), QStringLiteral("pelorin-mac"));
    env.insert(QStringLiteral("PELORIN_APP_VERSION"), shortVersion());
    return env;
}

QString shortVersion()
{
    const QString version = QString::fromUtf8(BuildInfo::version);
    return version.isEmpty() ? QStringLiteral("dev") : version;
}

} // namespace Pelorin::RunnerLocator
