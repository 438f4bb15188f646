#pragma once
// The Browser & Tunnels pane: default browser, private addresses, the browser provider with its
// fields and secrets, the display environment, and the runner's public tunnels (provider, token,
// start, stop, copy the URL). Everything it shows lives in BrowserModel. Main thread.
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class BrowserModel;
class PaneActions;
class RunnerPane;
struct SysTunnel;

class BrowserPane : public QWidget
{
    Q_OBJECT
public:
    explicit BrowserPane(AppModel &app, QWidget *parent = nullptr);

    BrowserModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QPushButton *saveButton() const;
    QComboBox *providerPicker() const { return m_provider; }
    QPushButton *switchToLocalButton() const { return m_switchLocal; }
    QPushButton *startTunnelButton() const { return m_start; }
    QLabel *problemLabel() const { return m_problem; }
    QLabel *missingProgramLabel() const { return m_missing; }
    // The row of one tunnel in the list.
    QWidget *tunnelRow(const SysTunnel &tunnel);

private:
    void refresh();
    void rebuildTunnels();

    BrowserModel *m_model;
    QComboBox *m_provider;
    QLabel *m_unknownProvider;
    QPushButton *m_switchLocal;
    QWidget *m_unknownRow = nullptr; // the form row of the two above
    QLabel *m_outsideNote;
    QList<std::pair<QString, QList<QWidget *>>> m_providerRows;
    QWidget *m_proxyUrl;
    QList<std::pair<QString, QList<QWidget *>>> m_displayRows;
    QLabel *m_problem;
    PaneActions *m_actions;
    QLabel *m_missing;
    QWidget *m_missingRow = nullptr;
    QWidget *m_ngrokToken;
    QLabel *m_saveNote;
    QVBoxLayout *m_tunnels;
    QPushButton *m_start;
    RunnerPane *m_gate;
};

} // namespace Pelorin
