/*
 * Builds the sub-tab bar and keeps one tab widget below it in step with the selection. The
 * selection is an index into all(), handed to the bar and observed here, and each change of it
 * ends in showTab(), which replaces the widget.
 */
#include "Settings/AI/PromptLibraryPane.h"

#include "AppModel/AppModel.h"
#include "Settings/AI/AIEnvironmentsTab.h"
#include "Settings/AI/AIShared.h"
#include "Settings/AI/AISystemPromptTab.h"
#include "Settings/AI/AITemplatesTab.h"

#include <QVBoxLayout>

namespace Pelorin {

PromptLibraryPane::PromptLibraryPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_box(new QVBoxLayout(this))
{
    using namespace PromptLibraryTabs;
    QStringList labels;
    QStringList raws;
    // Both lists are filled in the order of all(), so one index serves them and all().at(): index
    // 1 is Environments in each.
    for (const Tab tab : all()) {
        labels.append(label(tab));
        raws.append(rawValue(tab));
    }
    const PaneValue<int> selection = aiTabSelection(app.defaults(), promptLibraryTab, raws);
    m_tabs = new AISubTabs(labels, selection, app.edits());
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
    m_box->addWidget(m_tabs);
    selection.observe(this, [this, selection] { showTab(all().at(selection.get())); });
    m_shown = all().at(selection.get());
    showTab(m_shown);
}

void PromptLibraryPane::showTab(PromptLibraryTabs::Tab tab)
{
    using PromptLibraryTabs::Tab;
    // On the constructor's call m_shown already equals the tab, but m_view is still null, so the
    // first widget is built.
    if (m_view && tab == m_shown)
        return;
    m_shown = tab;
    delete m_view; // a tab starts afresh each time it is chosen
    switch (tab) {
    case Tab::Templates:
        m_view = new AITemplatesTab(m_app, QStringLiteral("/prompt-library/templates"), true);
        break;
    case Tab::Environments:
        m_view = new AIEnvironmentsTab(m_app);
        break;
    case Tab::SystemPrompt:
        m_view = new AISystemPromptTab(m_app);
        break;
    }
    m_box->addWidget(m_view, 1);
}

} // namespace Pelorin

#include "moc_PromptLibraryPane.cpp"
