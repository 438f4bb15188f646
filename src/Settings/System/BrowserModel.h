#pragma once
// The Browser & Tunnels pane's state: the runner's browser settings (the form beside the values
// last loaded or saved, with the secrets the user typed or cleared, never the runner's), whether
// each tunnel program is usable, and the runner's public tunnels, refreshed every 2 s while one is
// starting. Main thread.
#include "Panes/PaneState.h"
#include "Settings/System/SysRunner.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <optional>

namespace Pelorin {

class AppModel;

// The browser keys of the runner's /settings. Stored secrets come back only as whether one is set.
// The form edits this record too: its texts are the runner's until the user types one.
struct SysBrowserSettings
{
    Outside defaultBrowser = Outside(QStringLiteral("chrome"));
    Outside browserProvider = Outside(QStringLiteral("local"));
    Outside steelBaseUrl = Outside(QStringLiteral("http://localhost:3000"));
    bool steelBlockAds = false;
    bool steelUseProxy = false;
    Outside steelProxyUrl;
    Outside claudeChromeWsUrl = Outside(QStringLiteral("http://localhost:9222"));
    Outside browserlessUrl = Outside(defaultBrowserlessUrl());
    bool browserlessTokenSet = false;
    Outside displayMode = Outside(QStringLiteral("native"));
    qint64 xvfbDisplay = 99;
    qint64 novncPort = 6080;
    Outside novncPath = Outside(QStringLiteral("/usr/share/novnc"));
    Outside xquartzDisplay = Outside(QStringLiteral(":0"));
    bool allowPrivateUrls = false;
    Outside tunnelProvider = Outside(QStringLiteral("ngrok"));
    bool ngrokAuthTokenSet = false;
    Outside browserbaseProjectId;
    bool browserbaseApiKeySet = false;
    Outside stagehandModelProvider = Outside(QStringLiteral("anthropic"));
    Outside stagehandModelName;
    bool stagehandApiKeySet = false;
    Outside browserUseModelProvider = Outside(QStringLiteral("anthropic"));
    Outside browserUseModelName;
    bool browserUseApiKeySet = false;

    // The browser providers this pane edits, in the picker's order.
    static const QStringList &providers();
    static QString defaultBrowserlessUrl() { return QStringLiteral("wss://production-sfo.browserless.io"); }
    static SysBrowserSettings decode(JSONDecoder &decoder);
    // The save body without any secret; `browserProvider` only when it is one of providers().
    JSONValue body() const;
    friend bool operator==(const SysBrowserSettings &, const SysBrowserSettings &) = default;
};

// One public tunnel as the runner reports it.
struct SysTunnel
{
    RowId id; // only a tunnel the runner named can be stopped
    Outside provider = Outside(QStringLiteral("ngrok"));
    std::optional<qint64> localPort;
    std::optional<Outside> publicUrl; // shown and copied, never opened
    Outside status = Outside(QStringLiteral("starting"));
    std::optional<Outside> error;

    bool hasId() const { return !id.isMade(); }
    friend bool operator==(const SysTunnel &, const SysTunnel &) = default;
    PELORIN_JSON_READ_RECORD(SysTunnel)
    static constexpr FieldTable fields {
        field("id", &SysTunnel::id, Wire::RowIdForm {}),
        field("provider", &SysTunnel::provider, SysKeepDefault {}),
        field("localPort", &SysTunnel::localPort),
        field("publicUrl", &SysTunnel::publicUrl),
        field("status", &SysTunnel::status),
        field("error", &SysTunnel::error),
    };
};

using SysTunnelList = ListUnder<"tunnels", SysTunnel>;

// Whether each tunnel program is installed.
struct SysTunnelPrograms
{
    QMap<QString, bool> providers;
    PELORIN_JSON_READ_RECORD(SysTunnelPrograms)
    static constexpr FieldTable fields { field("providers", &SysTunnelPrograms::providers) };
};

// A save's reply: the settings now held, when it carries them.
struct SysSavedBrowserSettings
{
    std::optional<RecordAndWhole<SysBrowserSettings>> settings;
    PELORIN_JSON_READ_RECORD(SysSavedBrowserSettings)
    static constexpr FieldTable fields { field("settings", &SysSavedBrowserSettings::settings) };
};

class BrowserModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds startingPoll { 2 };

    explicit BrowserModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const SysBrowserSettings &settings() const { return m_settings; }
    const SysBrowserSettings &saved() const { return m_saved; }
    void setSettings(const SysBrowserSettings &settings);

    // Typed secrets and removal marks, sent only by save().
    const QString &browserlessToken() const { return m_browserlessToken; }
    void setBrowserlessToken(const QString &token);
    const QString &ngrokAuthToken() const { return m_ngrokAuthToken; }
    void setNgrokAuthToken(const QString &token);
    bool clearBrowserless() const { return m_clearBrowserless; }
    void setClearBrowserless();
    bool clearNgrok() const { return m_clearNgrok; }
    void setClearNgrok();
    // A provider key by its runner member: browserbaseApiKey, stagehandApiKey, browserUseApiKey.
    QString providerKey(const QString &member) const { return m_providerKeys.value(member); }
    void setProviderKey(const QString &member, const QString &key);
    bool keyCleared(const QString &member) const { return m_clearedKeys.contains(member); }
    void clearKey(const QString &member);

    const QMap<QString, bool> &providers() const { return m_providers; }
    const QList<SysTunnel> &tunnels() const { return m_tunnels; }
    // Whether a tunnel list was read: one never read is no "No active tunnels".
    bool tunnelsRead() const { return m_tunnelsRead; }
    qint64 tunnelPort() const { return m_tunnelPort; }
    void setTunnelPort(qint64 port);

    bool dirty() const;
    std::optional<QString> validationProblem() const;
    bool starting() const;
    // The tunnel program of the chosen provider is known to be missing.
    bool tunnelProgramMissing() const;
    bool canStartTunnel() const;
    // The body save() sends: the record's members plus the secrets typed or cleared.
    JSONValue saveBody() const;

    QCoro::Task<> load(CancellationToken cancel = {});
    void save();
    void startTunnel();
    void stopTunnel(const SysTunnel &tunnel);
    // The poll's refresh: a failure keeps the tunnels and says nothing.
    QCoro::Task<> refreshTunnels();
    // The Refresh button's, under "tunnels": a failure keeps the tunnels and shows in the banner.
    void reloadTunnels();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> saveOperation(RunnerClient client, CancellationToken cancel, JSONValue body);
    QCoro::Task<PaneResult> startOperation(RunnerClient client, CancellationToken cancel, JSONValue body);
    QCoro::Task<PaneResult> stopOperation(RunnerClient client, CancellationToken cancel, QString id);
    QCoro::Task<PaneResult> tunnelsOperation(RunnerClient client, CancellationToken cancel);
    QCoro::Task<> reloadTunnelsTask();
    QCoro::Task<> startTask(JSONValue body);
    QCoro::Task<> stopTask(QString id);
    void applySettings(const SysBrowserSettings &settings);
    void setTunnels(QList<SysTunnel> tunnels);

    AppModel &m_app;
    PaneSettings m_settingsRead; // the browser keys of /settings as the runner sent them
    PaneState *m_state;
    SysBrowserSettings m_settings;
    SysBrowserSettings m_saved;
    QString m_browserlessToken;
    QString m_ngrokAuthToken;
    bool m_clearBrowserless = false;
    bool m_clearNgrok = false;
    QMap<QString, QString> m_providerKeys;
    QSet<QString> m_clearedKeys;
    QMap<QString, bool> m_providers;
    QList<SysTunnel> m_tunnels;
    bool m_tunnelsRead = false;
    std::optional<ShownText> m_tunnelsError; // the banner the tunnels' Refresh set
    qint64 m_tunnelPort = 3847;
    bool m_polling = false;
    CancellationSource m_poll;
};

} // namespace Pelorin
