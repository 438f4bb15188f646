/*
 * Drives a page's loads from one text key built of range, cloud version and refresh count. Each
 * trigger changes an input and calls sync(), which starts the subclass's load() only if the key
 * differs from the last one. The subclass brackets its work with beginLoad() and endLoad() and
 * reports failures through fail().
 */
#include "Cloud/CloudPageLoad.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/CloudSession.h"

#include <QPointer>

namespace Pelorin {

MetricRange effectiveRange(const QString &raw)
{
    return fromWireText<MetricRange>(raw).value_or(MetricRange::Day);
}

CloudPageLoad::CloudPageLoad(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{
    connect(&app, &AppModel::cloudVersionChanged, this, &CloudPageLoad::sync);
    // The page kept for its user through an ended session reads again under the new one; a message
    // that only said the session ended goes at once.
    connect(&app.cloud(), &CloudSession::sessionResumed, this, [this] {
        if (m_errorEndedSession)
            setError(std::nullopt);
        // loadKey() always contains its separators, so it never equals an empty key and a started
        // page is sure to reload.
        m_key.clear();
        sync();
    });
    // Also picks up a range another cloud page chose.
    connect(&app.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key != CloudSettings::cloudRange.name())
            return;
        Q_EMIT rangeChanged();
        sync();
    });
}

CloudPageLoad::~CloudPageLoad() = default;

QString CloudPageLoad::rangeRaw() const
{
    return m_app.defaults().get(CloudSettings::cloudRange);
}

void CloudPageLoad::setRangeRaw(const QString &raw)
{
    m_app.defaults().set(CloudSettings::cloudRange, raw);
}

QString CloudPageLoad::loadKey() const
{
    return rangeRaw() + u'-' + QString::number(m_app.cloudVersion()) + u'-' + QString::number(m_tick);
}

void CloudPageLoad::start()
{
    if (m_started)
        return;
    // Must be set before sync(), which returns without recording a key until then.
    m_started = true;
    sync();
}

void CloudPageLoad::refresh()
{
    ++m_tick;
    Q_EMIT tickChanged();
    sync();
    if (m_refreshesSidebar)
        detach(m_app.refreshCloudNav());
}

void CloudPageLoad::sync()
{
    const QString key = loadKey();
    if (!m_started || key == m_key)
        return;
    // Stored before the load starts, so a nested call with the same inputs does not start a second
    // one.
    m_key = key;
    detach(m_task.start([this](CancellationToken cancel) { return load(std::move(cancel)); }));
}

// If load 1 is replaced by load 2, endLoad(1) no longer matches m_loadID and is ignored; loading
// stays true until endLoad(2).
quint64 CloudPageLoad::beginLoad()
{
    if (!m_loading) {
        m_loading = true;
        Q_EMIT loadingChanged();
    }
    return ++m_loadID;
}

void CloudPageLoad::endLoad(quint64 id)
{
    if (id != m_loadID || !m_loading)
        return;
    m_loading = false;
    Q_EMIT loadingChanged();
}

void CloudPageLoad::setError(std::optional<ShownText> error)
{
    m_errorEndedSession = false;
    if (error == m_error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void CloudPageLoad::fail(const CloudError &error, const CancellationToken &cancel)
{
    if (isCancellation(error, cancel))
        return;
    // A 401 ends the session, and the page may be going with it.
    const QPointer self(this);
    const ShownText text = m_app.cloudErrorHandler(error);
    if (!self)
        return;
    setError(text);
    // Set after setError(), which clears the flag on every call.
    m_errorEndedSession = error.kind() == CloudError::Kind::Unauthorized;
}

} // namespace Pelorin

#include "moc_CloudPageLoad.cpp"
