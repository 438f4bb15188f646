#pragma once
// The Analytics pane: Live, Performance, Errors, Log Search and SLA & Labels under a segmented bar. A tab's
// view is built afresh each time it is chosen; the choice is remembered by its title. Main thread.
#include "Shared/UserDefaults.h"

#include <QWidget>

class QVBoxLayout;

namespace Pelorin {

class AISubTabs;
class AppModel;

class AnalyticsPane : public QWidget
{
    Q_OBJECT
public:
    enum class Tab { Live, Performance, Errors, Logs, Sla };
    static inline const Setting<QString> tabKey { "settings.analytics.tab", QStringLiteral("Live") };
    static QStringList titles();

    explicit AnalyticsPane(AppModel &app, QWidget *parent = nullptr);

    Tab tab() const { return m_shown; }
    AISubTabs *tabBar() const { return m_tabs; }
    QWidget *tabView() const { return m_view; }

private:
    void showTab(Tab tab);

    AppModel &m_app;
    AISubTabs *m_tabs = nullptr;
    QVBoxLayout *m_box;
    QWidget *m_view = nullptr;
    Tab m_shown = Tab::Live;
};

} // namespace Pelorin
