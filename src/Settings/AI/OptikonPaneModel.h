#pragma once
// The Optikon Vision pane's state: the runner's settings for the local vision tool, the tool's
// health and model server as the runner reports them, the tool's model list and the downloads the
// pane follows. This program runs no model and downloads nothing itself: every change is a request
// to the runner, which runs the tool.
//
// Downloads are followed by a poll on the application's clock: every 2 s while some download is
// "downloading", one status request after another; a download that leaves "downloading" reloads
// the list. A 1 s tick runs only while a download does, so its elapsed time moves. Destroying the
// model ends the poll, the tick and its requests. Main thread.
#include "Panes/PaneSettings.h"
#include "Panes/PaneState.h"
#include "Settings/AI/AIOptikonModel.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <map>
#include <memory>

namespace Pelorin {

class AppModel;
class ClockTicker;
struct OptikonSettings;
struct OptikonPullReply;
template<class Record> struct RecordAndWhole;

struct OptikonSettings
{
    std::optional<bool> enabled;
    std::optional<Outside> host;
    std::optional<qint64> port;
    std::optional<qint64> timeoutMs;
    std::optional<Outside> detectionModel;
    std::optional<Outside> vlmModel;

    PELORIN_JSON_READ_RECORD(OptikonSettings)
    static constexpr FieldTable fields {
        field("enabled", &OptikonSettings::enabled),
        field("host", &OptikonSettings::host),
        field("port", &OptikonSettings::port),
        field("timeoutMs", &OptikonSettings::timeoutMs),
        field("detectionModel", &OptikonSettings::detectionModel),
        field("vlmModel", &OptikonSettings::vlmModel),
    };
};

// A download's state: its status word, never empty.
struct OptikonPullReply
{
    Outside status;
    std::optional<Outside> error;

    static OptikonPullReply decode(JSONDecoder &decoder)
    {
        OptikonPullReply reply;
        // A download the runner says nothing of is still downloading.
        reply.status = decoder.optional<Outside>("status").value_or(Outside(QStringLiteral("downloading")));
        reply.error = decoder.optional<Outside>("error");
        if (reply.status.isEmpty() && !decoder.failed())
            decoder.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("An empty status"));
        return reply;
    }
};

// The model server as the runner reports it; what it left out shows as none.
struct OptikonServe
{
    std::optional<bool> running;
    std::optional<Outside> model;
    std::optional<qint64> port;
    std::optional<qint64> pid;

    static OptikonServe decode(JSONDecoder &decoder);
};

// The tool's health as the runner reports it.
struct OptikonHealth
{
    std::optional<bool> healthy;
    std::optional<Outside> error;
    std::optional<Outside> version;
    std::optional<QList<Outside>> models;
    std::optional<OptikonServe> serve;

    static OptikonHealth decode(JSONDecoder &decoder);
};

class OptikonPaneModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds pollInterval { 2 };
    static constexpr std::chrono::seconds tickInterval { 1 };

    // The trailing control of a model row.
    struct RowControl
    {
        enum class Kind { Downloading, Retry, Serving, Serve, Download };
        Kind kind = Kind::Download;
        QString text; // "Downloading · 4.0s"
        std::optional<Outside> error; // Retry's tooltip
    };

    explicit OptikonPaneModel(AppModel &app, QObject *parent = nullptr);
    ~OptikonPaneModel() override;

    PaneState &state() const { return *m_state; }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QString host() const { return m_host; }
    void setHost(const QString &host);
    int port() const { return m_port; }
    void setPort(int port);
    int timeoutSeconds() const { return m_timeoutSeconds; }
    void setTimeoutSeconds(int seconds);
    QString detectionModel() const { return m_detectionModel; }
    void setDetectionModel(const QString &name);
    QString vlmModel() const { return m_vlmModel; }
    void setVlmModel(const QString &name);

    // The first reason the settings cannot be saved, or nothing.
    std::optional<QString> configProblem() const;
    JSONValue settingsBody() const;
    // The settings object, or unreadable (nothing changes): one holding none of the settings, or
    // one of the wrong type.
    PaneResult applySettings(const JSONValue &reply);

    const OptikonHealth &health() const { return m_health; }
    const OptikonServe &serve() const { return m_serve; }
    bool healthy() const;
    bool running() const;
    // The "Server" row: "Healthy", the runner's error, or "Not reachable".
    QString serverText() const;
    std::optional<QString> version() const;
    QString loadedModels() const; // empty: no row
    // "yolov8 · :8100 · pid 4242" while running, else "Nothing".
    QString servingText() const;

    QCoro::Task<> load(CancellationToken cancel = {});
    void save();
    void refreshStatus();
    void startServe(const QString &name);
    void stopServe();

    const QList<AIOptikonModel> &models() const { return m_models; }
    const std::optional<ShownText> &modelsError() const { return m_modelsError; }
    // The empty-list line, not shown beside an error.
    std::optional<QString> emptyText() const;
    const std::map<QString, AIOptikonPull> &pulls() const { return m_pulls; }
    // Downloads of names the list does not hold, by name.
    QStringList otherPulls() const;
    bool isDownloading() const;
    RowControl control(const QString &name, bool downloaded) const;

    QString pullName() const { return m_pullName; }
    void setPullName(const QString &text);
    bool canPullByName() const;
    void pullByName();

    QCoro::Task<> loadModels();
    // A download of `name`; nothing for a name outside the pattern.
    void pull(const QString &name);
    // Folds a start or status reply for `name` into the downloads.
    void apply(const QString &name, const OptikonPullReply &reply);

Q_SIGNALS:
    void changed();
    // Every second while a download runs.
    void ticked();

private:
    RunnerClient client() const;
    PaneResult showSettings(const RecordAndWhole<OptikonSettings> &reply);
    static QCoro::Task<PaneResult> call(
        RunnerClient client, CancellationToken cancel, QByteArray method, QString path, JSONValue body);
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> fetchStatus(RunnerClient client, CancellationToken cancel);
    // The list's failure, also kept as modelsError(); `report`: handed to the account and error
    // reports (a load reports its parts itself).
    QCoro::Task<std::optional<PaneError>> readModels(bool report);
    QCoro::Task<PaneResult> postServe(RunnerClient client, CancellationToken cancel, QString name);
    QCoro::Task<> statusTask();
    QCoro::Task<> thenStatus(QString id, ShownText notice, PaneState::Operation operation);
    QCoro::Task<> pullTask(QString name);
    QCoro::Task<> pollPulls(CancellationToken cancel);
    void failed(const PaneError &error);
    void followDownloads();

    AppModel &m_app;
    PaneState *m_state;
    bool m_enabled = false;
    QString m_host = QStringLiteral("localhost");
    int m_port = 8100;
    int m_timeoutSeconds = 15;
    QString m_detectionModel = QStringLiteral("yolov8");
    QString m_vlmModel = QStringLiteral("qwen2.5-vl");
    PaneSettings m_settingsRead; // the settings as the runner sent them
    OptikonHealth m_health;
    bool m_healthRead = false; // a status was read: until then none is shown as a state
    OptikonServe m_serve;
    QList<AIOptikonModel> m_models;
    std::optional<ShownText> m_modelsError;
    std::map<QString, AIOptikonPull> m_pulls;
    QString m_pullName;
    quint64 m_modelLoads = 0; // the newest list load applies
    CancellationSource m_lifetime; // the list and download requests
    TaskRunner m_poll;
    std::unique_ptr<ClockTicker> m_ticker;
};

} // namespace Pelorin
