#pragma once
// One error group's page: its store, the load keyed by the application's cloud version (on screen
// only, no periodic reload), "Try Again", and the status change whose success raises the cloud
// version so every cloud page on screen reloads. A failed change leaves its message in
// actionError until the alert is dismissed. Main thread only.
#include "Cloud/CloudReloadTask.h"
#include "PelorinKit/ErrorDetailStore.h"

#include "Shared/ActionError.h"
#include "Shared/ShownText.h"

#include <QObject>

namespace Pelorin {

class AppModel;

class ErrorDetailModel : public QObject
{
    Q_OBJECT
public:
    ErrorDetailModel(AppModel &app, qint64 id, QObject *parent = nullptr);

    qint64 id() const { return m_store->id(); }
    ErrorDetailStore &store() const { return *m_store; }
    CloudReloadTask &reload() const { return *m_reload; }
    // "Couldn't update issue" with the message of a failed status change.
    ActionErrorSlot &actionError() const { return *m_actionError; }

    // "Issue" until the detail arrives, then its type; the subtitle is its message.
    ShownText title() const;
    ShownText subtitle() const;

    void tryAgain();
    // Ends when the change and its refetch did; a page that goes away cancels it.
    QCoro::Task<> setStatus(ErrorStatus status);

private:
    QCoro::Task<> change(ErrorStatus status, CancellationToken cancel);

    AppModel &m_app;
    ErrorDetailStore *m_store;
    ActionErrorSlot *m_actionError;
    CloudReloadTask *m_reload;
    TaskRunner m_retry;
    TaskRunner m_change;
};

} // namespace Pelorin
