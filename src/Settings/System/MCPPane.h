#pragma once
// The MCP Server pane: what the MCP server depends on, where its entry script is, registering it
// with the MCP clients (after a confirmation) or copying the texts to do it by hand, and the local
// vision model's status. Not behind the runner gate: only the vision status needs the runner.
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class BusyIndicator;
class MCPModel;
struct MCPClientConfig;

class MCPPane : public QWidget
{
    Q_OBJECT
public:
    // `home`: the user's home folder (the environment's when empty), for tests.
    explicit MCPPane(AppModel &app, const QString &home = {}, QWidget *parent = nullptr);

    MCPModel &model() const { return *m_model; }
    QPushButton *copyJsonButton() const { return m_copyJson; }
    QLabel *entryPointLabel() const { return m_entry; }
    QLabel *optikonLabel() const { return m_optikon; }
    // The open registration confirmation, or none.
    QMessageBox *confirmation() const { return m_confirm; }
    void confirmAdd(const MCPClientConfig &client);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildClients();

    MCPModel *m_model;
    QVBoxLayout *m_checks;
    QLabel *m_homeWarning;
    QLabel *m_entry;
    QLineEdit *m_override;
    QPushButton *m_clear;
    QLabel *m_hint;
    QPushButton *m_copyJson;
    QVBoxLayout *m_clients;
    QLabel *m_message;
    QLabel *m_writeError;
    QLabel *m_optikon;
    BusyIndicator *m_optikonBusy;
    QPushButton *m_optikonRetry;
    QPointer<QMessageBox> m_confirm;
    bool m_shown = false;
};

} // namespace Pelorin
