#include "Settings/Connect/DeveloperPane.h"

#include "AppModel/AppModel.h"
#include "Settings/AI/AIShared.h"
#include "Settings/Connect/ConnTokensView.h"
#include "Settings/PanePlaceholder.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

QStringList DeveloperPane::titles()
{
    return { u"API Tokens"_s, u"API Reference"_s, u"Webhooks"_s };
}

DeveloperPane::DeveloperPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_box(new QVBoxLayout(this))
{
    const PaneValue<int> selection = aiTabSelection(app.defaults(), tabKey, titles());
    m_tabs = new AISubTabs(titles(), selection);
    m_tabs->setMaximumWidth(420);
    m_box->setContentsMargins(0, 14, 0, 0);
    m_box->setSpacing(4);
    m_box->addWidget(m_tabs, 0, Qt::AlignHCenter);
    selection.observe(this, [this, selection] { showTab(Tab(selection.get())); });
    m_shown = Tab(selection.get());
    showTab(m_shown);
}

void DeveloperPane::showTab(Tab tab)
{
    if (m_view && tab == m_shown)
        return;
    m_shown = tab;
    delete m_view; // a tab starts afresh each time it is chosen
    switch (tab) {
    case Tab::Tokens:
        m_view = new ConnTokensView(m_app);
        break;
    case Tab::Api:
        m_view = panePlaceholder(u"doc.text"_s, u"API Reference"_s, u"Not available yet."_s);
        break;
    case Tab::Webhooks:
        m_view = panePlaceholder(u"link"_s, u"Webhooks"_s, u"Not available yet."_s);
        break;
    }
    m_box->addWidget(m_view, 1);
}

} // namespace Pelorin

#include "moc_DeveloperPane.cpp"
