#pragma once
// The error groups list of all apps or of one app: its store (filters, last reply, load state), the
// load task keyed by the filters, the cloud version and the refresh counter, "Try Again", and the
// status changes of single groups. A change that fails leaves its message in actionError (the
// alert); one that succeeds is followed by the store's own reload. Main thread only.
#include "Cloud/CloudReloadTask.h"
#include "PelorinKit/ErrorsStore.h"

#include "Shared/ActionError.h"
#include "Shared/ShownText.h"

#include <QObject>

namespace Pelorin {

class AppModel;

class ErrorsListModel : public QObject
{
    Q_OBJECT
public:
    ErrorsListModel(AppModel &app, std::optional<QString> appId, QObject *parent = nullptr);

    bool isScoped() const { return m_store->appId().has_value(); }
    ErrorsStore &store() const { return *m_store; }
    CloudReloadTask &reload() const { return *m_reload; }
    // "Couldn't update issue" with the message of a failed status change.
    ActionErrorSlot &actionError() const { return *m_actionError; }

    ShownText title() const;
    ShownText subtitle() const;

    void tryAgain();
    // Runs on its own: it ends even when another change starts meanwhile.
    void setStatus(qint64 id, ErrorStatus status);

private:
    QCoro::Task<> change(qint64 id, ErrorStatus status);

    AppModel &m_app;
    ErrorsStore *m_store;
    ActionErrorSlot *m_actionError;
    CloudReloadTask *m_reload;
    TaskRunner m_retry;
    CancellationSource m_changes;
};

} // namespace Pelorin
