#pragma once
// The state of the QA projects page: the account's cloud projects and the App Testing suites synced
// to the cloud, the create form's state and its red message.
//
// Rules:
// - Loads end with the model; creating and deleting run to their end when the page goes (the store
//   lives until they do) and edit the list without a reload.
// - formError holds the last create's message; a success clears it. A create whose answer can't be
//   read made its project all the same: the list is read again and the create counts as done.
// - A failed delete is the page's action alert ("Couldn't delete the project").
//
// Main thread only.
#include "Shared/ActionError.h"
#include "Shared/Cancellation.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

namespace Pelorin {

class AppModel;
class CloudError;
class ProjectsStore;
struct CloudProject;

class CloudProjectsModel : public QObject
{
    Q_OBJECT
public:
    explicit CloudProjectsModel(AppModel &app, QObject *parent = nullptr);
    ~CloudProjectsModel() override;

    AppModel &app() const { return m_app; }
    ProjectsStore &store() const { return *m_store; }
    bool creating() const { return m_creating; }
    const std::optional<ShownText> &formError() const { return m_formError; }
    ActionErrorSlot &actionError() { return m_actionError; }
    static const ShownText deleteFailedTitle; // "Couldn't delete the project"

    static bool canCreate(const QString &typedName);
    // "Delete <name>?", "Delete project?" without a candidate.
    static ShownText deleteTitle(const CloudProject *candidate);

    void start();
    void refresh();
    bool startCreate(const QString &name, const QString &description);
    void startDelete(const CloudProject &project);

    QCoro::Task<> load(CancellationToken cancel = {});
    QCoro::Task<> create(QString name, QString description);
    QCoro::Task<> remove(CloudProject project);

Q_SIGNALS:
    void creatingChanged();
    void formErrorChanged();
    // A creation succeeded: the form empties.
    void created();

private:
    void setCreating(bool creating);
    void setFormError(std::optional<ShownText> error);

    AppModel &m_app;
    std::shared_ptr<ProjectsStore> m_store;
    bool m_creating = false;
    bool m_started = false;
    std::optional<ShownText> m_formError;
    ActionErrorSlot m_actionError;
    TaskRunner m_keyedLoad;
    CancellationSource m_lifetime;
};

} // namespace Pelorin
