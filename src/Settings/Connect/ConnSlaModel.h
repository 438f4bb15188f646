#pragma once
// The SLA & Labels tab's state: success-rate targets per workflow beside the runner's own 30-day
// verdict, labels per workflow and anomaly detection. Edits stay here until Save sends the
// configuration as the runner sent it with them applied (PaneSettings); a successful save reloads.
// Widget-free, main thread.
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QMap>
#include <QObject>

namespace Pelorin {

struct ConnSlaAnomaly
{
    std::optional<bool> enabled;
    std::optional<Outside> sensitivity;
    PELORIN_JSON_READ_RECORD(ConnSlaAnomaly)
    static constexpr FieldTable fields {
        field("enabled", &ConnSlaAnomaly::enabled),
        field("sensitivity", &ConnSlaAnomaly::sensitivity),
    };
};

// The analytics configuration; a part the runner left out reads as none and is not sent unless set.
struct ConnSlaConfig
{
    std::optional<QMap<QString, double>> slaTargets;
    std::optional<QMap<QString, Outside>> workflowLabels;
    std::optional<ConnSlaAnomaly> anomalyDetection;
    PELORIN_JSON_READ_RECORD(ConnSlaConfig)
    static constexpr FieldTable fields {
        field("slaTargets", &ConnSlaConfig::slaTargets),
        field("workflowLabels", &ConnSlaConfig::workflowLabels),
        field("anomalyDetection", &ConnSlaConfig::anomalyDetection),
    };
};

struct ConnPerfRow; // Settings/Connect/ConnPerformanceModel.h

class AppModel;

// The runner's 30-day verdict for one workflow.
struct ConnSlaStatus
{
    Outside workflowId;
    std::optional<Outside> workflowName;
    std::optional<bool> met;
    std::optional<double> actualUptimePercent;
    std::optional<qint64> totalRuns;
    PELORIN_JSON_READ_RECORD(ConnSlaStatus)
    static constexpr FieldTable fields {
        field("workflowId", &ConnSlaStatus::workflowId, Wire::Id {}),
        field("workflowName", &ConnSlaStatus::workflowName),
        field("met", &ConnSlaStatus::met),
        field("actualUptimePercent", &ConnSlaStatus::actualUptimePercent),
        field("totalRuns", &ConnSlaStatus::totalRuns),
    };
};

class ConnSlaModel : public QObject
{
    Q_OBJECT
public:
    struct Workflow
    {
        QString id;
        Outside name;
        friend bool operator==(const Workflow &, const Workflow &) = default;
    };
    struct Status
    {
        ShownText text; // our figures only
        bool met = false;
    };

    explicit ConnSlaModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const QList<Workflow> &workflows() const { return m_workflows; }
    // Ordered by id.
    const QMap<QString, double> &targets() const { return m_targets; }
    const QMap<QString, QString> &labels() const { return m_labels; }
    bool anomalyOn() const { return m_anomalyOn; }
    const QString &sensitivity() const { return m_sensitivity; }
    const QString &newWorkflow() const { return m_newWorkflow; }
    double newTarget() const { return m_newTarget; }

    void setTarget(const QString &id, double percent); // clamped to 0…100
    void removeTarget(const QString &id);
    void setLabel(const QString &id, const QString &text);
    void setAnomalyOn(bool on);
    void setSensitivity(const QString &value);
    void setNewWorkflow(const QString &id);
    void setNewTarget(double percent);
    // Recent workflows without a target, in reply order.
    QList<Workflow> candidates() const;
    bool canAdd() const { return !m_newWorkflow.isEmpty(); }
    void add();

    Outside name(const QString &id) const;
    // The runner's verdict for `id`; none without a status entry.
    std::optional<Status> status(const QString &id) const;

    static double clamp(double percent);
    // Comma-separated pieces trimmed of spaces and tabs, empty ones dropped, joined by ", ".
    static QString normalizedLabels(const QString &text);
    JSONValue saveBody() const;

    QCoro::Task<> load(CancellationToken cancel = {});
    // The three replies in load order, each read whole or unreadable (nothing changes): the
    // configuration an object, the statuses and the workflows lists. Workflows that couldn't be
    // read (none) keep the last ones read.
    PaneResult applyConfig(const JSONValue &config);
    PaneResult applySla(QList<ConnSlaStatus> sla);
    PaneResult applyRest(const std::optional<QList<ConnPerfRow>> &performance);
    // Whether a workflow list was read: one never read is no "No workflows have run yet".
    bool workflowsRead() const { return m_workflowsRead; }
    void save();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> saveTask();

    AppModel &m_app;
    PaneSettings m_read; // the configuration as the runner sent it
    PaneState *m_state;
    JSONValue m_config;
    QList<ConnSlaStatus> m_sla;
    QList<Workflow> m_workflows;
    bool m_workflowsRead = false;
    QMap<QString, double> m_targets;
    QMap<QString, QString> m_labels;
    bool m_anomalyOn = false;
    QString m_sensitivity = QStringLiteral("medium");
    QString m_newWorkflow;
    double m_newTarget = 99;
};

} // namespace Pelorin
