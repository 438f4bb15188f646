#pragma once
// The MCP Server pane's state: the entry script (an override kept in the user defaults, else the
// search from the runner executable), the three MCP clients as last detected, registering in one,
// what the MCP server depends on (runner, port file, capability token, home folder) and the local
// vision model's status. File work runs off the main thread; results come back on it. Main thread.
#include "Settings/System/MCPClientConfig.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/UserDefaults.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

namespace Pelorin {

class AppModel;

// The Optikon status the runner reports; an empty one is an unavailable Optikon.
struct MCPOptikonServe
{
    std::optional<bool> running;
    PELORIN_JSON_READ_RECORD(MCPOptikonServe)
    static constexpr FieldTable fields { field("running", &MCPOptikonServe::running) };
};

struct MCPOptikon
{
    std::optional<bool> healthy;
    std::optional<MCPOptikonServe> serve;
    std::optional<Outside> error;
    PELORIN_JSON_READ_RECORD(MCPOptikon)
    static constexpr FieldTable fields {
        field("healthy", &MCPOptikon::healthy),
        field("serve", &MCPOptikon::serve),
        field("error", &MCPOptikon::error),
    };
};

class MCPModel : public QObject
{
    Q_OBJECT
public:
    static inline const Setting<QString> serverPathSetting { "mcpServerPath", QString() };

    struct Check
    {
        QString title;
        bool ok = false;
        QString detail;
    };
    enum class OptikonLook { Good, Off, ErrorText, Spinner, NotReady };
    struct OptikonStatus
    {
        OptikonLook look = OptikonLook::NotReady;
        QString text;
    };

    // `home`: the user's home folder (the environment's when empty), for tests.
    explicit MCPModel(AppModel &app, QString home = {}, QObject *parent = nullptr);

    QString serverPath() const;
    void setServerPath(const QString &path);
    // The entry script now, or none.
    std::optional<QString> server() const;

    const QList<MCPClientConfig> &clients() const { return m_clients; }
    bool detecting() const { return m_detecting; }
    const std::optional<ShownText> &message() const { return m_message; }
    const std::optional<ShownText> &writeError() const { return m_writeError; }

    // Runner, port file and capability token.
    QList<Check> checks() const;
    // The runner uses another home than the MCP server reads.
    std::optional<QString> homeWarning() const;
    OptikonStatus optikonStatus() const;
    // The client's configuration file with the home folder written as "~".
    QString displayPath(const QString &path) const;

    QString snippet() const { return MCPText::snippet(server()); }
    QString commandLine() const { return MCPText::commandLine(server()); }
    // After a copy: the notice under the clients.
    void noteCopied();

    // Detects the clients again, off the main thread.
    void detect();
    // Writes our entry into `client`'s file, off the main thread; then detects again.
    void registerClient(const MCPClientConfig &client);
    QCoro::Task<> refreshOptikon();
    bool runnerReady() const { return m_ready; }
    // Switches the settings window to another pane.
    void openPane(const QString &rawValue);

Q_SIGNALS:
    void changed();

private:
    void readinessChanged();

    AppModel &m_app;
    QString m_home;
    QList<MCPClientConfig> m_clients;
    bool m_detecting = false;
    std::optional<MCPOptikon> m_optikon;
    std::optional<ShownText> m_optikonError;
    std::optional<ShownText> m_message;
    std::optional<ShownText> m_writeError;
    bool m_ready = false;
    int m_generation = 0; // the newest detection wins
};

} // namespace Pelorin
