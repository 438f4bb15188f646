#pragma once
// A pane of tabs under a centred segmented bar. A tab's view is built afresh each time it is chosen
// (its unsaved state goes with it); the choice is remembered by the tab's title. Main thread.
#include "Shared/UserDefaults.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace Pelorin {

class AISubTabs;
class AppModel;

class ConnTabbedPane : public QWidget
{
    Q_OBJECT
public:
    AISubTabs *tabBar() const { return m_tabs; }
    QWidget *tabView() const { return m_view; }
    int tabIndex() const { return m_shown; }

protected:
    // `build` makes the view of the tab at an index of `titles`.
    ConnTabbedPane(AppModel &app, const Setting<QString> &key, const QStringList &titles, int maxWidth,
        std::function<QWidget *(int)> build, QWidget *parent);

private:
    void showTab(int tab);

    std::function<QWidget *(int)> m_build;
    AISubTabs *m_tabs = nullptr;
    QVBoxLayout *m_box;
    QWidget *m_view = nullptr;
    int m_shown = 0;
};

} // namespace Pelorin
