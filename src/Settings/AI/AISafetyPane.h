#pragma once
// The AI Safety pane: the sub-tab bar (Confidence, PII, Content Filters, Review Queue) over the
// chosen tab, which is built afresh each time it is chosen, so its unsaved edits go with it. The
// choice is remembered in aiSafetyTab. Main thread.
#include "Settings/AI/AISafetyConfigModel.h"

#include <QWidget>

class QVBoxLayout;

namespace Pelorin {

class AISubTabs;
class AppModel;

class AISafetyPane : public QWidget
{
    Q_OBJECT
public:
    explicit AISafetyPane(AppModel &app, QWidget *parent = nullptr);

    AISafetyTabs::Tab tab() const { return m_shown; }
    AISubTabs *tabBar() const { return m_tabs; }
    QWidget *tabView() const { return m_view; }

private:
    void show(AISafetyTabs::Tab tab);

    AppModel &m_app;
    AISubTabs *m_tabs;
    QVBoxLayout *m_box;
    QWidget *m_view = nullptr;
    AISafetyTabs::Tab m_shown = AISafetyTabs::Tab::Confidence;
};

} // namespace Pelorin
