/*
 * Ties a stored tab choice to a single live view, which is replaced when the observed selection
 * changes.
 */
#include "Settings/Connect/ConnTabbedPane.h"

#include "AppModel/AppModel.h"
#include "Settings/AI/AIShared.h"

#include <QVBoxLayout>

namespace Pelorin {

ConnTabbedPane::ConnTabbedPane(AppModel &app, const Setting<QString> &key, const QStringList &titles,
    int maxWidth, std::function<QWidget *(int)> build, QWidget *parent)
    : QWidget(parent)
    , m_build(std::move(build))
    , m_box(new QVBoxLayout(this))
{
    const PaneValue<int> selection = aiTabSelection(app.defaults(), key, titles);
    m_tabs = new AISubTabs(titles, selection, app.edits());
    m_tabs->setMaximumWidth(maxWidth);
    m_box->setContentsMargins(0, 14, 0, 0);
    m_box->setSpacing(4);
    m_box->addWidget(m_tabs, 0, Qt::AlignHCenter);
    selection.observe(this, [this, selection] { showTab(selection.get()); });
    m_shown = selection.get();
    // Calls `build` while the base is still being constructed, so it must not use members of the
    // derived class.
    showTab(m_shown);
}

void ConnTabbedPane::showTab(int tab)
{
    // Choosing the shown tab again keeps its view; the null check lets the first call through.
    if (m_view && tab == m_shown)
        return;
    m_shown = tab;
    delete m_view; // a tab starts afresh each time it is chosen
    m_view = m_build(tab);
    m_box->addWidget(m_view, 1);
}

} // namespace Pelorin

#include "moc_ConnTabbedPane.cpp"
