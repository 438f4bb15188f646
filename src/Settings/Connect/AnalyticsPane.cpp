#include "Settings/Connect/AnalyticsPane.h"

#include "AppModel/AppModel.h"
#include "Settings/AI/AIShared.h"
#include "Settings/Connect/ConnLiveMetricsView.h"
#include "Settings/Connect/ConnLogSearchView.h"
#include "Settings/Connect/ConnPerformanceView.h"
#include "Settings/Connect/ConnSlaView.h"
#include "Settings/PanePlaceholder.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

QStringList AnalyticsPane::titles()
{
    return { u"Live"_s, u"Performance"_s, u"Errors"_s, u"Log Search"_s, u"SLA & Labels"_s };
}

AnalyticsPane::AnalyticsPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_box(new QVBoxLayout(this))
{
    const PaneValue<int> selection = aiTabSelection(app.defaults(), tabKey, titles());
    m_tabs = new AISubTabs(titles(), selection);
    m_tabs->setMaximumWidth(520);
    m_box->setContentsMargins(0, 14, 0, 0);
    m_box->setSpacing(4);
    m_box->addWidget(m_tabs, 0, Qt::AlignHCenter);
    selection.observe(this, [this, selection] { showTab(Tab(selection.get())); });
    m_shown = Tab(selection.get());
    showTab(m_shown);
}

void AnalyticsPane::showTab(Tab tab)
{
    if (m_view && tab == m_shown)
        return;
    m_shown = tab;
    delete m_view; // a tab starts afresh each time it is chosen
    if (tab == Tab::Sla)
        m_view = new ConnSlaView(m_app);
    else if (tab == Tab::Live)
        m_view = new ConnLiveMetricsView(m_app);
    else if (tab == Tab::Performance)
        m_view = new ConnPerformanceView(m_app);
    else if (tab == Tab::Logs)
        m_view = new ConnLogSearchView(m_app);
    else
        m_view = panePlaceholder(u"chart.bar"_s, titles().at(int(tab)), u"Not available yet."_s);
    m_box->addWidget(m_view, 1);
}

} // namespace Pelorin

#include "moc_AnalyticsPane.cpp"
