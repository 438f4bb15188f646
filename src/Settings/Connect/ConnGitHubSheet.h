#pragma once
// The sheet that connects the runner to GitHub: the connection pill, four tabs (token, OAuth app,
// GitHub App, repositories) and the active method. The sheet sends nothing itself; its tabs do,
// and after a change they await `reload`, after which the opener hands the sheet the new object
// (setGitHub). Only the selected tab exists: switching tabs discards its typed text.
#include "Settings/Connect/ConnGitHubSheetModel.h"
#include "Settings/Connect/ConnGitHubTabModel.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class ConnGitHubTabModel;
class ConnStatusPill;
class SegmentedControl;

class ConnGitHubSheet : public EditSheet
{
    Q_OBJECT
public:
    using Tab = ConnGitHubSheetModel::Tab;

    ConnGitHubSheet(
        AppModel &app, JSONValue github, ConnGitHubTabModel::Reload reload, QWidget *parent = nullptr);

    // The opener's fresh "github" member after a reload: the pill, the footer and the tab follow;
    // the selected tab stays.
    void setGitHub(const JSONValue &github);
    Tab tab() const { return m_tab; }
    void selectTab(Tab tab);

    ConnStatusPill *pill() const { return m_pill; }
    SegmentedControl *picker() const { return m_picker; }
    QLabel *methodLabel() const { return m_method; }
    QWidget *currentTab() const { return m_current; }
    QPushButton *doneButton() const { return m_done; }

private:
    void buildTab();

    AppModel &m_app;
    JSONValue m_github;
    ConnGitHubTabModel::Reload m_reload;
    Tab m_tab = Tab::Token;
    std::shared_ptr<ConnGitHubTabModel> m_tabModel;
    ConnStatusPill *m_pill;
    SegmentedControl *m_picker;
    QVBoxLayout *m_body;
    QWidget *m_current = nullptr;
    QLabel *m_method;
    QPushButton *m_done;
};

} // namespace Pelorin
