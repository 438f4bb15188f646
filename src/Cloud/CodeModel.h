#pragma once
// The code activity page: its store, the load keyed by the range, the cloud version and the refresh
// counter, and the repositories table (filter and order survive reloads). Main thread only.
#include "Cloud/CloudReloadTask.h"
#include "Cloud/CloudTableModel.h"
#include "PelorinKit/CodeStore.h"

#include <QObject>

namespace Pelorin {

class AppModel;

class CodeModel : public QObject
{
    Q_OBJECT
public:
    enum RepoColumn { Repo, App, Commits, Added, Removed, LastCommit };

    CodeModel(AppModel &app, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    CodeStore &store() const { return *m_store; }
    CloudReloadTask &reload() const { return *m_reload; }
    CloudTableModel<CodeRepo> &repos() const { return *m_repos; }
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    // The first repository in reply order among `ids`, when its address may open.
    std::optional<QUrl> repoToOpen(const QStringList &ids) const;

Q_SIGNALS:
    void filterChanged();

private:
    void syncRepos();

    AppModel &m_app;
    CodeStore *m_store;
    CloudReloadTask *m_reload;
    CloudTableModel<CodeRepo> *m_repos;
    QString m_filter;
};

} // namespace Pelorin
