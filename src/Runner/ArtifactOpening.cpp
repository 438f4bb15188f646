/*
 * Decides what to do with an artifact and returns that as an Action, opening nothing itself;
 * local() judges canonical paths, remote() only the URL's scheme.
 */
#include "Runner/ArtifactOpening.h"

#include <QFileInfo>

namespace Pelorin::ArtifactOpening {

bool inside(const QString &path, const QString &folder)
{
    // The added slash keeps a sibling out: "/runs/12/a" is inside "/runs/1" by bare prefix, but
    // not by "/runs/1/".
    return path == folder || path.startsWith(folder + u'/');
}

bool wouldRun(const QFileInfo &info)
{
    // Directories usually carry the execute bit too, hence isFile().
    return info.isFile()
        && (info.isExecutable() || info.suffix().compare(u"desktop", Qt::CaseInsensitive) == 0);
}

std::optional<Action> local(const QString &file, const QString &folder)
{
    const QFileInfo info(file);
    if (!info.exists())
        return std::nullopt;
    const QString resolved = info.canonicalFilePath();
    const QString base = QFileInfo(folder).canonicalFilePath();
    if (resolved.isEmpty() || base.isEmpty() || !inside(resolved, base))
        return Action {};
    if (wouldRun(QFileInfo(resolved)))
        return Action { Action::Kind::Reveal, resolved, {} };
    return Action { Action::Kind::OpenFile, resolved, {} };
}

Action remote(const std::optional<QUrl> &url)
{
    if (!url || (url->scheme() != u"http" && url->scheme() != u"https"))
        return {};
    return { Action::Kind::OpenUrl, {}, *url };
}

} // namespace Pelorin::ArtifactOpening
