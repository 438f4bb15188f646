/*
 * Passes loads, retries and status changes to one ErrorDetailStore, keeping retries and changes in
 * separate runners so that neither takes the other's place.
 */
#include "Cloud/ErrorDetailModel.h"

#include "Cloud/CloudCall.h"

#include <QPointer>

namespace Pelorin {

ErrorDetailModel::ErrorDetailModel(AppModel &app, qint64 id, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_store(new ErrorDetailStore(id, this))
    , m_actionError(new ActionErrorSlot(this))
    , m_reload(new CloudReloadTask(
          app, {},
          [this](CancellationToken cancel) { return loadCloudStore(m_app, m_store, std::move(cancel)); },
          false, this))
{ }

ShownText ErrorDetailModel::title() const
{
    // The cloud's text goes through shown(), while the fallback is marked as the application's
    // own.
    return m_store->detail() ? m_store->detail()->g.type.shown() : ShownText::ours(QStringLiteral("Issue"));
}

ShownText ErrorDetailModel::subtitle() const
{
    return m_store->detail() ? m_store->detail()->g.message.shown() : ShownText();
}

void ErrorDetailModel::tryAgain()
{
    m_retry.start(
        [this](CancellationToken cancel) { return loadCloudStore(m_app, m_store, std::move(cancel)); });
}

QCoro::Task<> ErrorDetailModel::setStatus(ErrorStatus status)
{
    return m_change.start(
        [this, status](CancellationToken cancel) { return change(status, std::move(cancel)); });
}

QCoro::Task<> ErrorDetailModel::change(ErrorStatus status, CancellationToken cancel)
{
    // The page can be destroyed during the wait below, so `self` is tested before any member is
    // touched again. A cancelled change neither raises the alert nor bumps the version.
    QPointer self(this);
    CloudClient client = m_app.cloud().client();
    const LoadableStore::Handler handle = cloudHandler(m_app);
    std::optional<ShownText> failure = co_await m_store->setStatus(status, client, handle, cancel);
    if (!self || cancel.isCancelled())
        co_return;
    if (failure)
        m_actionError->show(ShownText::ours(QStringLiteral("Couldn't update issue")), *failure);
    else
        m_app.setCloudVersion(m_app.cloudVersion() + 1);
}

} // namespace Pelorin

#include "moc_ErrorDetailModel.cpp"
