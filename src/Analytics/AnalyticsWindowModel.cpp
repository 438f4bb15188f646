/*
 * Keeps the chosen period in step with the user defaults and refreshes once started, on resumed
 * events and on a new period. The defaults are the single source: setPeriod() only stores, and the
 * change comes back through defaultsChanged().
 */
#include "Analytics/AnalyticsWindowModel.h"

#include "AppModel/AppModel.h"

namespace Pelorin {

AnalyticsWindowModel::AnalyticsWindowModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_period(AnalyticsPeriods::stored(app.defaults()))
{
    connect(&app.defaults(), &UserDefaults::changed, this, &AnalyticsWindowModel::defaultsChanged);
}

WFRunnerLink AnalyticsWindowModel::link() const
{
    return { m_app.supervisor(), m_app.auth() };
}

// Later calls do nothing, so the events are followed and connected once.
void AnalyticsWindowModel::start()
{
    if (m_started)
        return;
    m_started = true;
    EventStream::Subscription events = m_app.events().events();
    m_events.start(
        [this, &events](CancellationToken cancel) { return followEvents(std::move(events), cancel); });
    connect(&m_app.events(), &EventStream::resumed, this, &AnalyticsWindowModel::refresh);
    refresh();
}

void AnalyticsWindowModel::setPeriod(AnalyticsPeriod period)
{
    AnalyticsPeriods::store(m_app.defaults(), period);
}

void AnalyticsWindowModel::settingChanged(const QString &)
{ }

void AnalyticsWindowModel::defaultsChanged(const QString &key)
{
    if (key != analyticsPeriodSetting.name()) {
        settingChanged(key);
        return;
    }
    // The new period is set before periodChanged is emitted, so listeners read the current one.
    // Before start() nothing is fetched, since start() refreshes itself.
    const AnalyticsPeriod period = AnalyticsPeriods::stored(m_app.defaults());
    if (period == m_period)
        return;
    m_period = period;
    Q_EMIT periodChanged();
    if (m_started)
        refresh();
}

} // namespace Pelorin

#include "moc_AnalyticsWindowModel.cpp"
