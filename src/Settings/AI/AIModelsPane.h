#pragma once
// The AI Models pane: the sub-tab bar and the chosen tab, built afresh each time it is chosen (its
// unsaved edits go with it). The choice is remembered in aiModelsTab. Main thread.
#include "Settings/AI/AIModelsTabs.h"

#include <QWidget>

class QVBoxLayout;

namespace Pelorin {

class AISubTabs;
class AppModel;

class AIModelsPane : public QWidget
{
    Q_OBJECT
public:
    explicit AIModelsPane(AppModel &app, QWidget *parent = nullptr);

    AIModelsTabs::Tab tab() const { return m_shown; }
    AISubTabs *tabBar() const { return m_tabs; }
    QWidget *tabView() const { return m_view; }

private:
    void show(AIModelsTabs::Tab tab);

    AppModel &m_app;
    AISubTabs *m_tabs;
    QVBoxLayout *m_box;
    QWidget *m_view = nullptr;
    AIModelsTabs::Tab m_shown = AIModelsTabs::Tab::Registry;
};

} // namespace Pelorin
