/*
 * Shows one tab's view at a time under a tab bar. The bar and the pane share one selection value,
 * an index into all(); when it changes, its observer calls show(), which deletes the current view
 * and builds the new tab's.
 */
#include "Settings/AI/AIModelsPane.h"

#include "AppModel/AppModel.h"
#include "Settings/AI/AIAdvancedTab.h"
#include "Settings/AI/AIBenchmarkTab.h"
#include "Settings/AI/AIHealthTab.h"
#include "Settings/AI/AIModelRegistryTab.h"
#include "Settings/AI/AIShared.h"
#include "Settings/AI/AITemplatesTab.h"
#include "Settings/AI/AIUsageTab.h"
#include "Widgets/Layout.h"

#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

AIModelsPane::AIModelsPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_tabs(nullptr)
    , m_box(new QVBoxLayout(this))
{
    using namespace AIModelsTabs;
    // Both lists follow the order of all(), so one index fits all three: 1 is Tab::Usage, "Usage &
    // Cost" and "usage".
    QStringList labels;
    QStringList raws;
    for (const Tab tab : all()) {
        labels.append(label(tab));
        raws.append(rawValue(tab));
    }
    // The bar shows the stored tab; a value naming none shows the registry and stays stored.
    const PaneValue<int> selection = aiTabSelection(app.defaults(), aiModelsTab, raws);
    m_tabs = new AISubTabs(labels, selection, app.edits());
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
    m_box->addWidget(m_tabs);
    selection.observe(this, [this, selection] { show(all().at(selection.get())); });
    m_shown = all().at(selection.get());
    show(m_shown);
}

void AIModelsPane::show(AIModelsTabs::Tab tab)
{
    using AIModelsTabs::Tab;
    // The test of m_view lets the constructor's call through: m_shown already equals the tab then,
    // but no view exists yet.
    if (m_view && tab == m_shown)
        return;
    m_shown = tab;
    delete m_view; // a tab starts afresh each time it is chosen
    // m_view dangles from the delete until a case assigns it, so a new tab needs its case here
    // before it can be shown.
    switch (tab) {
    case Tab::Registry:
        m_view = new AIModelRegistryTab(m_app);
        break;
    case Tab::Advanced:
        m_view = new AIAdvancedTab(m_app);
        break;
    case Tab::Benchmark:
        m_view = new AIBenchmarkTab(m_app);
        break;
    case Tab::Usage:
        m_view = new AIUsageTab(m_app);
        break;
    case Tab::Health:
        m_view = new AIHealthTab(m_app);
        break;
    case Tab::Templates:
        m_view = new AITemplatesTab(m_app, QStringLiteral("/ai-models/templates"), false);
        break;
    }
    m_box->addWidget(m_view, 1);
}

} // namespace Pelorin

#include "moc_AIModelsPane.cpp"
