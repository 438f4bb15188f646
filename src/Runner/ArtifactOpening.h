#pragma once
// What opening a runner artifact may touch. A local file is opened only when it resolves (symlinks
// too) inside the folder given, and never when it would run (an executable, a .desktop file): such
// a file is revealed instead. Pure functions of the file system; any thread.
#include <QString>
#include <QUrl>
#include <optional>

class QFileInfo;

namespace Pelorin::ArtifactOpening {

struct Action
{
    enum class Kind { Nothing, OpenFile, Reveal, OpenUrl };
    Kind kind = Kind::Nothing;
    QString path; // OpenFile, Reveal: the resolved local path
    QUrl url; // OpenUrl
};

// `path` equals `folder` or lies below it (both already resolved).
bool inside(const QString &path, const QString &folder);
// A program, a script marked executable, a launcher.
bool wouldRun(const QFileInfo &info);
// Opening the existing file `file` kept inside `folder`: the file, a reveal for one that would run,
// else nothing; no answer when `file` is not on disk.
std::optional<Action> local(const QString &file, const QString &folder);
// The runner's http(s) address of an artifact, else nothing.
Action remote(const std::optional<QUrl> &url);

} // namespace Pelorin::ArtifactOpening
