#pragma once
// The fetch behind ArtifactImage, kept out of the widget: the artifact's address on the runner in
// use and its image. The image is fetched again whenever the address changes (another path, the
// runner on another port); a newer fetch cancels the older one, so an old answer never lands.
// No widget include. Main thread.
#include <QImage>
#include <QObject>
#include <QUrl>
#include <optional>

#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"

namespace Pelorin {

class RunnerSupervisor;

class ArtifactImageModel : public QObject
{
    Q_OBJECT
public:
    enum class Phase {
        None, // no address: an absent or empty path
        Loading,
        Loaded, // image() is the fetched image
        Failed, // image() is the local file at an absolute path when it is an image, else null
    };

    explicit ArtifactImageModel(RunnerSupervisor &supervisor, QObject *parent = nullptr);

    // A runner artifact path, an absolute http(s) address or an absolute local file path.
    void setPath(const std::optional<QString> &path);
    const std::optional<QString> &path() const { return m_path; }
    // Whether path() names a local file ("/…"), which can be shown in the file manager.
    bool isLocalPath() const { return m_path && m_path->startsWith(u'/'); }
    const std::optional<QUrl> &url() const { return m_url; }
    // Fetches the address again after a failure.
    void retry();
    Phase phase() const { return m_phase; }
    const QImage &image() const { return m_image; }
    // Why the last fetch failed (the answer's own message, or what kept it from coming); empty
    // otherwise.
    const ShownText &failure() const { return m_failure; }

Q_SIGNALS:
    void changed();

private:
    void update();
    QCoro::Task<> load(QUrl url, CancellationToken cancel);
    void finish(Phase phase, QImage image, ShownText failure = {});

    RunnerSupervisor &m_supervisor;
    std::optional<QString> m_path;
    std::optional<QUrl> m_url;
    Phase m_phase = Phase::None;
    QImage m_image;
    ShownText m_failure;
    TaskRunner m_fetch;
};

} // namespace Pelorin
