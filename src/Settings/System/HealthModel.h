#pragma once
// The Disk & Health pane's state: the runner's disk use and its split, the low-space warning for
// the user's threshold (a user default), the runner's health and database, the integrity check and
// the schema. Every figure comes from the runner; the pane only reads it. Main thread.
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"
#include "Shared/NamedColor.h"
#include "Shared/Outside.h"
#include "Shared/UserDefaults.h"

#include <QDateTime>
#include <QObject>
#include <optional>

namespace Pelorin {

class AppModel;

struct HealthSplit
{
    std::optional<double> runs;
    std::optional<double> recordings;
    std::optional<double> betaTesting;
    std::optional<double> database;
    PELORIN_JSON_READ_RECORD(HealthSplit)
    static constexpr FieldTable fields {
        field("runs", &HealthSplit::runs),
        field("recordings", &HealthSplit::recordings),
        field("betaTesting", &HealthSplit::betaTesting),
        field("database", &HealthSplit::database),
    };
};

struct HealthUsage
{
    std::optional<double> total;
    std::optional<HealthSplit> breakdown;
    PELORIN_JSON_READ_RECORD(HealthUsage)
    static constexpr FieldTable fields {
        field("total", &HealthUsage::total),
        field("breakdown", &HealthUsage::breakdown),
    };
};

struct HealthLastRun
{
    std::optional<QDateTime> completedAt;
    PELORIN_JSON_READ_RECORD(HealthLastRun)
    static constexpr FieldTable fields { field(
        "completedAt", &HealthLastRun::completedAt, Wire::RunnerDate {}) };
};

// One row of the disk-usage split; no bytes when the runner gave none.
struct SysUsageItem
{
    QString label;
    std::optional<double> bytes;
    friend bool operator==(const SysUsageItem &, const SysUsageItem &) = default;
};

// The runner's database health (/data/health). Every member may be left out and shows as unknown.
struct SysDatabaseHealth
{
    std::optional<Outside> status;
    std::optional<double> sizeBytes;
    std::optional<qint64> totalRuns;
    PELORIN_JSON_READ_RECORD(SysDatabaseHealth)
    static constexpr FieldTable fields {
        field("status", &SysDatabaseHealth::status),
        field("sizeBytes", &SysDatabaseHealth::sizeBytes),
        field("totalRuns", &SysDatabaseHealth::totalRuns),
    };
};

struct SysHealth
{
    std::optional<Outside> status;
    std::optional<SysDatabaseHealth> database;
    std::optional<QDateTime> lastSuccessfulRun; // a date, or a run's "completedAt"

    static SysHealth decode(JSONDecoder &decoder);
    friend bool operator==(const SysHealth &, const SysHealth &) = default;
};

// The schema's version (/data/schema-version): a text or a number, shown as text.
struct SysSchema
{
    std::optional<Outside> schemaVersion;
    std::optional<qint64> totalMigrations;
    std::optional<QDateTime> appliedAt;

    static SysSchema decode(JSONDecoder &decoder);
    friend bool operator==(const SysSchema &, const SysSchema &) = default;
};

// The low-space check (/data/disk-warning).
struct SysDiskWarning
{
    bool exceeded = false;
    std::optional<Outside> totalGb; // a number or a text, shown as the runner wrote it
    std::optional<double> thresholdGb;

    static SysDiskWarning decode(JSONDecoder &decoder);
};

// The integrity check's result.
struct SysIntegrity
{
    bool passed = false;
    std::optional<Outside> integrityCheck;
    std::optional<Outside> message;
    PELORIN_JSON_READ_RECORD(SysIntegrity)
    static constexpr FieldTable fields {
        field("passed", &SysIntegrity::passed),
        field("integrityCheck", &SysIntegrity::integrityCheck),
        field("message", &SysIntegrity::message),
    };
};

class HealthModel : public QObject
{
    Q_OBJECT
public:
    static inline const Setting<double> thresholdSetting { "diskWarningThresholdGb", 5.0 };
    static constexpr std::chrono::seconds integrityTimeout { 300 };

    // The warning line under the threshold; none while no answer came. A check that failed keeps
    // the last line and names its failure under it.
    struct WarningLine
    {
        bool exceeded = false;
        bool failed = false;
        ShownText text;
    };
    struct IntegrityLine
    {
        bool passed = false;
        ShownText text; // a failed check's answer isolated, its first lines wrapped anywhere
    };

    explicit HealthModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    double thresholdGb() const;
    // Stores the threshold as typed; the warning refresh brings it into range.
    void setThresholdGb(double gigabytes);

    const std::optional<double> &total() const { return m_total; }
    const QList<SysUsageItem> &breakdown() const { return m_breakdown; }
    const std::optional<SysDiskWarning> &warning() const { return m_warning; }
    const std::optional<SysHealth> &health() const { return m_health; }
    const std::optional<SysSchema> &schema() const { return m_schema; }
    const std::optional<SysIntegrity> &integrity() const { return m_integrity; }
    const std::optional<QDateTime> &loadedAt() const { return m_loadedAt; }

    std::optional<WarningLine> warningLine() const;
    std::optional<IntegrityLine> integrityLine() const;

    // Gigabytes with at most one fraction digit ("5", "7.5"); none: the threshold.
    QString fmtGb(std::optional<double> gigabytes) const;
    // The dot of a status text: green for ok, orange for degraded, red for anything unknown to it.
    static NamedColor color(const std::optional<Outside> &status);
    // Whether the pane names `status` in its own words (none is "Unknown"); any other status is
    // the runner's text.
    static bool hasWordFor(const std::optional<Outside> &status);
    // "Healthy", "Ok", "Unknown" without one; a status it has no word for shows its start.
    static ShownText statusText(const std::optional<Outside> &status);
    // The database row: its status, then `size` ("Degraded · 2 kB"), that status isolated when it
    // is the runner's own.
    static ShownText databaseText(const std::optional<Outside> &status, const QString &size);
    // The threshold as the warning check sends it: shortest exact form, always with a fraction.
    static QString thresholdQuery(double gigabytes);

    // The load, then the warning check whatever the load's outcome.
    QCoro::Task<> load(CancellationToken cancel = {});
    QCoro::Task<> refreshWarning();
    void runIntegrity();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> integrityOperation(RunnerClient client, CancellationToken cancel);

    AppModel &m_app;
    PaneState *m_state;
    std::optional<double> m_total;
    QList<SysUsageItem> m_breakdown;
    std::optional<SysDiskWarning> m_warning;
    std::optional<Outside> m_warningFailure; // the last check's failure, until one reads
    std::optional<SysHealth> m_health;
    std::optional<SysSchema> m_schema;
    std::optional<SysIntegrity> m_integrity;
    std::optional<QDateTime> m_loadedAt;
};

} // namespace Pelorin
