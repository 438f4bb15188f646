#pragma once
// The cloud projects, latest updated first, beside the App Testing suites the cloud knows; creating
// and deleting projects edits the list without reloading. Both lists load together; each is
// replaced when it reads, a failed one named in unreadParts(). A change made while a load runs outdates that
// load; one fresh load then follows.
#include "PelorinKit/LoadableStore.h"

namespace Pelorin {

class ProjectsStore final : public LoadableStore
{
    Q_OBJECT

public:
    explicit ProjectsStore(QObject *parent = nullptr)
        : LoadableStore(parent)
    { }

    // Nothing until the first successful load (or create).
    const std::optional<QList<CloudProject>> &projects() const { return m_projects; }
    const std::optional<QList<AppTestSuite>> &suites() const { return m_suites; }

    QCoro::Task<> load(CloudAPI &api, Handler handle, CancellationToken cancel = {});
    // Sent unchanged; the page trims and checks. Nothing on success or cancellation, else the
    // handler's message; `error` is left alone.
    QCoro::Task<std::optional<ShownText>> create(QString name, std::optional<QString> description,
        CloudAPI &api, Handler handle, CancellationToken cancel = {});
    QCoro::Task<std::optional<ShownText>> remove(
        QString id, CloudAPI &api, Handler handle, CancellationToken cancel = {});
    void reset();

Q_SIGNALS:
    void projectsChanged();
    void suitesChanged();

private:
    void setProjects(std::optional<QList<CloudProject>> projects);
    QCoro::Task<> reloadIfOutdated(CloudAPI &api, Handler handle, CancellationToken cancel);

    std::optional<QList<CloudProject>> m_projects;
    std::optional<QList<AppTestSuite>> m_suites;
    Slot m_load;
};

} // namespace Pelorin
