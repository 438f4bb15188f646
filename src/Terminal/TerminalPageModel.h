#pragma once
// The Terminal page's own state and actions over the process's tab list: the runner's terminal
// environment (probed each time the page comes on screen), the launch requests it consumes, the
// dropped tabs it reconnects when the runner comes back, and the toolbar's coding-CLI actions.
//
// While shown (between appeared() and disappeared()): a pending command opens a new tab with it
// (cleared first, so it runs once); a change of the runner text ("true"/"false", "-", port) to a
// running runner connects every disconnected tab again, without the reconnect line. The first
// value seen on appearing is no change.
//
// Main thread only; no widget. envChanged() and runnerChanged() fire only on change.
#include "Runner/RunnerError.h"
#include "Shared/TaskRunner.h"
#include "Shared/UserDefaults.h"
#include "Terminal/TerminalEnvInfo.h"
#include "Terminal/TerminalSession.h"

#include <QObject>
#include <QUrl>
#include <optional>

namespace Pelorin {

class AppModel;
class TerminalLaunch;

namespace TerminalSettings {
// Opened only when it is an https address.
inline const Setting<QString> claudeInstallGuide { "terminalClaudeInstallGuide",
    QStringLiteral("https://docs.anthropic.com/en/docs/claude-code/setup") };
} // namespace TerminalSettings

class TerminalPageModel : public QObject
{
    Q_OBJECT
public:
    static inline const QString launchCommand = QStringLiteral("claude\r");
    static inline const QString npmInstallCommand
        = QStringLiteral("npm install -g @anthropic-ai/claude-code\r");

    TerminalPageModel(AppModel &app, TerminalLaunch &launch, QObject *parent = nullptr);
    ~TerminalPageModel() override;

    AppModel &app() const { return m_app; }
    TerminalLaunch &launch() const { return m_launch; }

    void appeared();
    void disappeared();
    bool isShown() const { return m_shown; }

    const std::optional<TerminalEnvInfo> &env() const { return m_env; }
    // Why the last look at the runner's tools failed; none once one succeeds.
    const std::optional<ShownText> &envError() const { return m_envError; }
    // The failure's Retry: looks again.
    void retryEnv();
    // Awaitable for tests and callers that must wait; the page starts it on appearing.
    QCoro::Task<> loadEnv(CancellationToken cancel = {});

    bool runnerRunning() const;
    // "true-3847" while the runner runs on port 3847, else "false-3847".
    QString runnerText() const;

    // --- actions ---
    TerminalSession *newTab();
    void select(TerminalSession *session);
    void close(TerminalSession *session);
    // Restart Shell and Reconnect.
    void reconnect(TerminalSession *session);
    bool canLaunchClaude() const; // the current tab's shell is ready
    void launchClaude();
    bool canInstallWithNpm() const { return canLaunchClaude(); }
    void installWithNpm();
    // The installation guide when it is an https address.
    std::optional<QUrl> installGuide() const;

    // --- texts ---
    // The current tab's folder, the home folder as "~"; empty without one.
    ShownText subtitle() const;
    static QString abbreviatedHome(const QString &path, const QString &home);
    // The disconnect card's text.
    QString disconnectText(const TerminalSession::Phase &phase) const;
    // "Run Claude Code in this tab", with " (<version>)" when the runner names one, isolated.
    static QString launchHelp(const TerminalEnvInfo &env);

Q_SIGNALS:
    void envChanged(); // env or envError
    void runnerChanged();

private:
    void consumePending();
    void runnerMaybeChanged();

    AppModel &m_app;
    TerminalLaunch &m_launch;
    bool m_shown = false;
    QString m_runnerText;
    std::optional<TerminalEnvInfo> m_env;
    std::optional<ShownText> m_envError;
    TaskRunner m_envLoad;
};

} // namespace Pelorin
