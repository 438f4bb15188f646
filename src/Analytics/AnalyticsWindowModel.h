#pragma once
// What both analytics pages' models share: the application model, the stored analytics window
// ("analytics.period", one for every analytics page, followed wherever it changes: a change
// reloads), and the start of the first load with the page's event listener; the event stream
// connected again refreshes, since the events of the time between never came.
// Main thread only. periodChanged() fires only on change.
#include "Analytics/AnalyticsData.h"
#include "Runner/EventStream.h"
#include "Shared/TaskRunner.h"
#include "Workflows/WFRunner.h"

#include <QObject>

namespace Pelorin {

class AppModel;

class AnalyticsWindowModel : public QObject
{
    Q_OBJECT
public:
    AppModel &app() const { return m_app; }

    // The first load and the event listener. Call once, when the page shows.
    void start();

    AnalyticsPeriod period() const { return m_period; }
    void setPeriod(AnalyticsPeriod period); // stored and shared; the change reloads

    // A load, cancelling the one running.
    virtual void refresh() = 0;

Q_SIGNALS:
    void periodChanged();

protected:
    AnalyticsWindowModel(AppModel &app, QObject *parent);

    WFRunnerLink link() const;
    // The page's listener; it owns the subscription until `cancel` ends it.
    virtual QCoro::Task<> followEvents(EventStream::Subscription events, CancellationToken cancel) = 0;
    // Another stored setting changed (the window is handled here).
    virtual void settingChanged(const QString &key);
    bool started() const { return m_started; }

    AppModel &m_app;

private:
    void defaultsChanged(const QString &key);

    AnalyticsPeriod m_period;
    bool m_started = false;
    TaskRunner m_events;
};

} // namespace Pelorin
