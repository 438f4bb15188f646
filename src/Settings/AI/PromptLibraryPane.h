#pragma once
// The Prompt Library pane: the sub-tab bar (Templates, Environments, System Prompt) and the chosen
// tab, built afresh each time it is chosen, so its unsaved edits go with it. The choice is
// remembered in promptLibraryTab. Main thread.
#include "Settings/AI/PromptLibraryTabs.h"

#include <QWidget>

class QVBoxLayout;

namespace Pelorin {

class AISubTabs;
class AppModel;

class PromptLibraryPane : public QWidget
{
    Q_OBJECT
public:
    explicit PromptLibraryPane(AppModel &app, QWidget *parent = nullptr);

    PromptLibraryTabs::Tab tab() const { return m_shown; }
    AISubTabs *tabBar() const { return m_tabs; }
    QWidget *tabView() const { return m_view; }

private:
    void showTab(PromptLibraryTabs::Tab tab);

    AppModel &m_app;
    AISubTabs *m_tabs = nullptr;
    QVBoxLayout *m_box;
    QWidget *m_view = nullptr;
    PromptLibraryTabs::Tab m_shown = PromptLibraryTabs::Tab::Templates;
};

} // namespace Pelorin
