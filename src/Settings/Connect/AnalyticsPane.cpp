/*
 * Sets up the tabbed pane by giving its base class the titles, the settings key, and a factory
 * that makes the view for a tab index.
 */
#include "Settings/Connect/AnalyticsPane.h"

#include "Settings/Connect/ConnErrorTrendsView.h"
#include "Settings/Connect/ConnLiveMetricsView.h"
#include "Settings/Connect/ConnLogSearchView.h"
#include "Settings/Connect/ConnPerformanceView.h"
#include "Settings/Connect/ConnSlaView.h"
#include "Settings/PanePlaceholder.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

// The order has to follow the Tab enum, because the factory casts an index into this list to a
// Tab: index 3 is both "Log Search" and Tab::Logs.
QStringList AnalyticsPane::titles()
{
    return { u"Live"_s, u"Performance"_s, u"Errors"_s, u"Log Search"_s, u"SLA & Labels"_s };
}

AnalyticsPane::AnalyticsPane(AppModel &app, QWidget *parent)
    : ConnTabbedPane(
        app, tabKey, titles(), 520,
        [&app](int tab) -> QWidget * {
            switch (Tab(tab)) {
            case Tab::Live:
                return new ConnLiveMetricsView(app);
            case Tab::Performance:
                return new ConnPerformanceView(app);
            case Tab::Logs:
                return new ConnLogSearchView(app);
            case Tab::Sla:
                return new ConnSlaView(app);
            case Tab::Errors:
                return new ConnErrorTrendsView(app);
            }
            // A Tab added without a case of its own ends up here and shows a placeholder under its
            // title.
            return panePlaceholder(
                u"chart.bar"_s, ShownText::ours(titles().at(tab)), ShownText::ours(u"Not available yet."_s));
        },
        parent)
{ }

} // namespace Pelorin

#include "moc_AnalyticsPane.cpp"
