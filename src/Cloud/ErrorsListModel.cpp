/*
 * Ties the store's filters to the task that loads the error groups, and sends status changes for
 * single groups. The store holds the filters and the reply; the reload task gets a text made from
 * those filters and runs the same load as the retry. A status change is a detached coroutine that
 * writes to actionError only on failure.
 */
#include "Cloud/ErrorsListModel.h"

#include "Cloud/CloudCall.h"
#include "Cloud/ErrorsText.h"

#include <QPointer>

namespace Pelorin {

namespace {

// All five filters must be in this text, since one left out could change without changing the key.
// No status gives "all"; no app id leaves the text ending in a dot.
QString errorsKeyText(const ErrorsStore::Key &key)
{
    return QStringList { wireText(key.range), key.status ? wireText(*key.status) : QStringLiteral("all"),
        key.productionOnly ? QStringLiteral("prod") : QStringLiteral("any"), wireText(key.sort),
        key.appId.value_or(QString()) }
        .join(u'.');
}

} // namespace

ErrorsListModel::ErrorsListModel(AppModel &app, std::optional<QString> appId, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_store(new ErrorsStore(std::move(appId), app.defaults(), this))
    , m_actionError(new ActionErrorSlot(this))
    , m_reload(new CloudReloadTask(
          app, [this] { return errorsKeyText(m_store->key()); },
          [this](CancellationToken cancel) { return loadCloudStore(m_app, m_store, std::move(cancel)); },
          true, this))
{
    for (auto changed : { &ErrorsStore::rangeChanged, &ErrorsStore::statusChanged,
             &ErrorsStore::productionOnlyChanged, &ErrorsStore::sortChanged, &ErrorsStore::appIdChanged })
        connect(m_store, changed, m_reload, &CloudReloadTask::inputsChanged);
}

ShownText ErrorsListModel::title() const
{
    return ShownText::ours(ErrorsText::listTitle(isScoped()));
}

ShownText ErrorsListModel::subtitle() const
{
    return ErrorsText::listSubtitle(m_store->productionOnly(), m_store->range());
}

void ErrorsListModel::tryAgain()
{
    m_retry.start(
        [this](CancellationToken cancel) { return loadCloudStore(m_app, m_store, std::move(cancel)); });
}

void ErrorsListModel::setStatus(qint64 id, ErrorStatus status)
{
    detach(change(id, status));
}

QCoro::Task<> ErrorsListModel::change(qint64 id, ErrorStatus status)
{
    // The model can be destroyed during the co_await, so self is tested before m_actionError is
    // touched.
    QPointer self(this);
    CloudClient client = m_app.cloud().client();
    const LoadableStore::Handler handle = cloudHandler(m_app);
    const CancellationToken cancel = m_changes.token();
    std::optional<ShownText> failure = co_await m_store->setStatus(id, status, client, handle, cancel);
    if (!self || !failure)
        co_return;
    m_actionError->show(ShownText::ours(QStringLiteral("Couldn't update issue")), *failure);
}

} // namespace Pelorin

#include "moc_ErrorsListModel.cpp"
