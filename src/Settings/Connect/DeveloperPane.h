#pragma once
// The Developer pane: API Tokens, API Reference and Webhooks under a segmented bar. A tab's view is
// built afresh each time it is chosen; the choice is remembered by its title. Main thread.
#include "Shared/UserDefaults.h"

#include <QWidget>

class QVBoxLayout;

namespace Pelorin {

class AISubTabs;
class AppModel;

class DeveloperPane : public QWidget
{
    Q_OBJECT
public:
    enum class Tab { Tokens, Api, Webhooks };
    static inline const Setting<QString> tabKey { "settings.developer.tab", QStringLiteral("API Tokens") };
    static QStringList titles();

    explicit DeveloperPane(AppModel &app, QWidget *parent = nullptr);

    Tab tab() const { return m_shown; }
    AISubTabs *tabBar() const { return m_tabs; }
    QWidget *tabView() const { return m_view; }

private:
    void showTab(Tab tab);

    AppModel &m_app;
    AISubTabs *m_tabs = nullptr;
    QVBoxLayout *m_box;
    QWidget *m_view = nullptr;
    Tab m_shown = Tab::Tokens;
};

} // namespace Pelorin
