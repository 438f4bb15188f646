/*
 * Fetches projects and suites through one load slot and edits the project list in memory after a
 * create or delete. Both edits wait for the cloud's answer, check that the store still exists,
 * write through setProjects and then call reloadIfOutdated. That last step matters because a load
 * still running may have read the list before the edit and would put the old one back.
 */
#include "PelorinKit/ProjectsStore.h"

#include <algorithm>

namespace Pelorin {

void ProjectsStore::setProjects(std::optional<QList<CloudProject>> projects)
{
    assign(m_projects, std::move(projects), &ProjectsStore::projectsChanged);
}

// Not a coroutine itself: it builds the callables and returns the task of runParts. They capture
// `api` by reference and `this`, so both must outlive that task.
QCoro::Task<> ProjectsStore::load(CloudAPI &api, Handler handle, CancellationToken cancel)
{
    auto projects = [&api](CancellationToken t) { return api.projects(std::move(t)); };
    auto suites = [&api](CancellationToken t) { return api.appTestSuites(std::move(t)); };
    auto applyProjects = [this](QList<CloudProject> &&projects) {
        // Stable, so projects with the same updatedAt keep the order the cloud sent.
        std::stable_sort(projects.begin(), projects.end(),
            [](const CloudProject &a, const CloudProject &b) { return a.updatedAt > b.updatedAt; });
        setProjects(std::move(projects));
    };
    auto applySuites = [this](QList<AppTestSuite> &&suites) {
        assign(
            m_suites, std::optional<QList<AppTestSuite>>(std::move(suites)), &ProjectsStore::suitesChanged);
    };
    return runParts(m_load, { QStringLiteral("projects"), QStringLiteral("App Testing suites") },
        std::move(projects), std::move(suites), std::move(applyProjects), std::move(applySuites),
        std::move(handle), std::move(cancel));
}

QCoro::Task<> ProjectsStore::reloadIfOutdated(CloudAPI &api, Handler handle, CancellationToken cancel)
{
    // With no load running the edited list stands and a task that does nothing is returned. The
    // lambda captures nothing, so its coroutine doesn't depend on the temporary closure.
    if (!m_load.isRunning())
        return []() -> QCoro::Task<> { co_return; }();
    return load(api, std::move(handle), std::move(cancel));
}

QCoro::Task<std::optional<ShownText>> ProjectsStore::create(
    QString name, std::optional<QString> description, CloudAPI &api, Handler handle, CancellationToken cancel)
{
    const auto guard = alive();
    CreateProjectRequest request { name, description };
    // Named: see Gcc12Coroutines.h.
    const auto createdCall
        = [&api, request](CancellationToken token) { return api.createProject(request, std::move(token)); };
    auto createdTask = call(createdCall, cancel);
    auto created = co_await createdTask;
    if (*guard && created && !*created && (*created).error().kind() == CloudError::Kind::Decoding) {
        // The cloud made the project but its answer can't be read: the list, read again, shows it.
        auto reload = load(api, handle, cancel); // named: see Gcc12Coroutines.h
        co_await reload;
        co_return std::nullopt;
    }
    // `created` can be empty, hold an error or hold a project; testing from the outside in keeps
    // each dereference valid.
    if (!*guard || !created || !*created)
        co_return message(created, handle);
    // The new project goes first without a sort: [B, A] becomes [C, B, A], and a list never loaded
    // becomes [C].
    QList<CloudProject> projects { **created };
    projects.append(m_projects.value_or(QList<CloudProject>()));
    setProjects(std::move(projects));
    co_await reloadIfOutdated(api, handle, cancel);
    co_return std::nullopt;
}

QCoro::Task<std::optional<ShownText>> ProjectsStore::remove(
    QString id, CloudAPI &api, Handler handle, CancellationToken cancel)
{
    const auto guard = alive();
    // Named: see Gcc12Coroutines.h.
    const auto deletedCall
        = [&api, id](CancellationToken token) { return api.deleteProject(id, std::move(token)); };
    auto deletedTask = call(deletedCall, cancel);
    auto deleted = co_await deletedTask;
    if (!*guard || !deleted || !*deleted)
        co_return message(deleted, handle);
    // A list never loaded stays absent here; it must not turn into an empty one, which would read
    // as "no projects".
    if (m_projects) {
        QList<CloudProject> projects = *m_projects;
        projects.removeIf([&id](const CloudProject &project) { return project.id == id; });
        setProjects(std::move(projects));
    }
    co_await reloadIfOutdated(api, handle, cancel);
    co_return std::nullopt;
}

void ProjectsStore::reset()
{
    setProjects(std::nullopt);
    assign(m_suites, std::optional<QList<AppTestSuite>>(), &ProjectsStore::suitesChanged);
    setError(std::nullopt);
}

} // namespace Pelorin

#include "moc_ProjectsStore.cpp"
