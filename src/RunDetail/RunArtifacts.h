#pragma once
// The Artifacts tab's rules: which artifacts are screenshots, how a file row reads, and what
// opening or revealing an artifact may touch. Everything stays inside the run's folder
// <home>/runs/<runId>/: a path is resolved (symlinks too) before it is used; a file that would run
// (an executable, a .desktop file) is revealed, never opened; a file missing on disk is opened
// only at the http(s) address the runner's artifact route gives. Pure functions of the file
// system; any thread.
//
// RunThumbnails fetches and decodes screenshot thumbnails on demand (one request per path while it
// is wanted), keeps decoded images in one cache, and refuses images larger than the decoder's
// allocation limit. Main thread.
#include "Runner/ArtifactOpening.h"
#include "Runner/RunnerEndpoint.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

namespace Pelorin {

class RunnerSupervisor;

namespace RunArtifacts {

inline constexpr int maxThumbnails = 200;

bool isImage(const QString &path);
QList<Outside> images(const QList<Outside> &artifacts);
QList<Outside> files(const QList<Outside> &artifacts);
// The path without any "runs/<runId>/".
Outside displayPath(const Outside &path, const QString &runId);
// The last component.
Outside fileName(const Outside &path);
// "Showing the first 200 of 201." when there are more than 200 screenshots.
std::optional<QString> overflowNote(qsizetype images);

using Action = ArtifactOpening::Action;

// <home>/runs/<runId>, when the id is one plain path segment.
std::optional<QString> runFolder(const QString &home, const QString &runId);
// What "Open" does with an artifact path.
Action open(const QString &home, const QString &runId, const QString &path, const RunnerEndpoint &endpoint);
// What "Reveal" does: the file (or, for one not there, its folder) inside the run folder.
Action reveal(const QString &home, const QString &runId, const QString &path);

} // namespace RunArtifacts

class RunThumbnails : public QObject
{
    Q_OBJECT
public:
    static constexpr int thumbnailWidth = 480; // device pixels
    static constexpr int allocationLimitMB = 64;

    explicit RunThumbnails(RunnerSupervisor &supervisor, QObject *parent = nullptr);
    ~RunThumbnails() override;

    // The decoded thumbnail, or null; asks for it when it was never asked for.
    QImage image(const QString &path);
    bool failed(const QString &path) const { return m_failed.contains(path); }

Q_SIGNALS:
    void ready(const QString &path);

private:
    QCoro::Task<> fetch(QString path, QUrl url, CancellationToken cancel);

    RunnerSupervisor &m_supervisor;
    QCache<QString, QImage> m_cache;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
    CancellationSource m_cancel;
};

} // namespace Pelorin
