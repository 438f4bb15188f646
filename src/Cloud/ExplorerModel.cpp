/*
 * Loads the metric catalogue for the explorer page and merges two independent loads, the
 * catalogue's and the query panel's, into one busy state. The range is not kept here: setRange
 * writes it to the user defaults, and their change signal brings it back as rangeChanged.
 */
#include "Cloud/ExplorerModel.h"

#include "Cloud/CloudCall.h"

#include <QPointer>

namespace Pelorin {

ExplorerModel::ExplorerModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_reload(new CloudReloadTask(
          app, {}, [this](CancellationToken cancel) { return loadNames(std::move(cancel)); }, true, this))
    , m_path(new NavPath(this))
{
    connect(&app.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == CloudSettings::cloudRange.name())
            Q_EMIT rangeChanged();
    });
}

MetricRange ExplorerModel::range() const
{
    return effectiveRange(m_app.defaults().get(CloudSettings::cloudRange));
}

void ExplorerModel::setRange(MetricRange range)
{
    m_app.defaults().set(CloudSettings::cloudRange, wireText(range));
}

void ExplorerModel::setQueryLoading(bool loading)
{
    // The combined state is compared before and after, so a query that ends while the catalogue
    // still loads emits nothing.
    const bool busy = isBusy();
    m_queryLoading = loading;
    if (busy != isBusy())
        Q_EMIT busyChanged();
}

void ExplorerModel::setLoading(bool loading)
{
    const bool busy = isBusy();
    m_loading = loading;
    if (busy != isBusy())
        Q_EMIT busyChanged();
}

QCoro::Task<> ExplorerModel::loadNames(CancellationToken cancel)
{
    // The model can be destroyed while the coroutine waits, so no member may be touched after the
    // wait until this guard has been checked.
    QPointer self(this);
    const qint64 generation = ++m_namesGeneration;
    setLoading(true);
    CloudClient client = m_app.cloud().client();
    auto reply = co_await client.metricNames(cancel);
    if (!self)
        co_return;
    if (reply && !cancel.isCancelled()) {
        m_names = std::move(*reply);
        m_namesError.reset();
        Q_EMIT namesChanged();
    } else if (!reply && !reply.error().isCancellation() && !cancel.isCancelled()) {
        m_app.cloud().handle(reply.error());
        if (!self)
            co_return;
        m_namesError = reply.error().userMessage();
        Q_EMIT namesChanged();
    }
    // If load 2 began while load 1 was waiting, load 1 compares 1 with 2 here and leaves the busy
    // state to load 2.
    if (generation == m_namesGeneration)
        setLoading(false);
}

} // namespace Pelorin

#include "moc_ExplorerModel.cpp"
