/*
 * Keeps one of four AI safety views under a bar of sub-tabs. The chosen tab lives in the stored
 * setting: the bar writes its raw value there, the observer reads it back, and show() swaps the
 * view, so a change to the setting from elsewhere takes the same path.
 */
#include "Settings/AI/AISafetyPane.h"

#include "AppModel/AppModel.h"
#include "Settings/AI/AIFiltersTab.h"
#include "Settings/AI/AIReviewQueueTab.h"
#include "Settings/AI/AISafetyConfigTab.h"
#include "Settings/AI/AIShared.h"

#include <QVBoxLayout>

namespace Pelorin {

AISafetyPane::AISafetyPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_tabs(nullptr)
    , m_box(new QVBoxLayout(this))
{
    using namespace AISafetyTabs;
    UserDefaults *defaults = &app.defaults();
    QStringList labels;
    QStringList raws;
    // Both lists are filled in one pass, so an index in the bar names the same tab in labels and
    // in raws.
    for (const Tab tab : all()) {
        labels.append(label(tab));
        raws.append(rawValue(tab));
    }
    // The bar shows the stored tab; a value naming none shows Confidence and stays stored.
    const PaneValue<int> selection = aiTabSelection(*defaults, aiSafetyTab, raws);
    m_tabs = new AISubTabs(labels, selection, app.edits());
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
    m_box->addWidget(m_tabs);
    selection.observe(this, [this, defaults] { show(fromRaw(defaults->get(aiSafetyTab))); });
    m_shown = fromRaw(defaults->get(aiSafetyTab));
    show(m_shown);
}

void AISafetyPane::show(AISafetyTabs::Tab tab)
{
    using AISafetyTabs::Tab;
    // During construction m_shown already equals the tab, and only the null m_view lets the first
    // view be built.
    if (m_view && tab == m_shown)
        return;
    m_shown = tab;
    delete m_view; // a tab starts afresh each time it is chosen
    switch (tab) {
    case Tab::Confidence:
        m_view = new AISafetyConfigTab(m_app, AISafetyConfigModel::Part::Confidence);
        break;
    case Tab::PII:
        m_view = new AISafetyConfigTab(m_app, AISafetyConfigModel::Part::PII);
        break;
    case Tab::Filters:
        m_view = new AIFiltersTab(m_app);
        break;
    case Tab::Review:
        m_view = new AIReviewQueueTab(m_app);
        break;
    }
    m_box->addWidget(m_view, 1);
}

} // namespace Pelorin

#include "moc_AISafetyPane.cpp"
