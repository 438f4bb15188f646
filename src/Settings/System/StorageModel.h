#pragma once
// The Screenshots & Storage pane's state: the runner's screenshot format and quality, the retention
// of finished runs and the artifacts folder (the form beside the values last loaded or saved), and
// the two maintenance jobs with their result lines. It reads the runner's shared /settings object
// and writes back only its own four keys, as the runner sent them with the user's changes applied
// (PaneSettings). Main thread.
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QObject>
#include <optional>

namespace Pelorin {

class AppModel;

// What a maintenance job answers.
struct StorageJobReply
{
    std::optional<Outside> message;
    std::optional<qint64> deleted;
    PELORIN_JSON_READ_RECORD(StorageJobReply)
    static constexpr FieldTable fields {
        field("message", &StorageJobReply::message),
        field("deleted", &StorageJobReply::deleted),
    };
};

class StorageModel : public QObject
{
    Q_OBJECT
public:
    struct Values
    {
        Outside screenshotFormat = Outside(QStringLiteral("png"));
        qint64 screenshotQuality = 80;
        qint64 retentionDays = 30; // 0: keep forever
        Outside artifactsPath; // empty: the runner's default folder

        static Values decode(JSONDecoder &decoder);
        // This pane's keys only, clamped to what the runner accepts; no folder key when empty.
        JSONValue body() const;
        friend bool operator==(const Values &, const Values &) = default;
    };

    static constexpr std::chrono::seconds maintenanceTimeout { 600 };

    explicit StorageModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const Values &values() const { return m_values; }
    const Values &saved() const { return m_saved; }
    void setValues(const Values &values);
    bool hasChanges() const { return m_values != m_saved; }
    bool maintenanceBusy() const;
    const std::optional<ShownText> &lastVacuum() const { return m_lastVacuum; }
    const std::optional<ShownText> &lastCleanup() const { return m_lastCleanup; }

    // The retention picker's values: the fixed list, plus `current` in order when it is not one of
    // them; "Forever" (0) stays last.
    static QList<qint64> retentionChoices(qint64 current);
    QList<qint64> retentionChoices() const { return retentionChoices(m_values.retentionDays); }
    // "1 day", "45 days", "Forever".
    static QString retentionText(qint64 days);
    // The clean-up row's second line while no clean-up ran, from the saved retention.
    ShownText cleanupDetail() const;

    QCoro::Task<> load(CancellationToken cancel = {});
    void save();
    void vacuum();
    void cleanup();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> saveOperation(RunnerClient client, CancellationToken cancel, Values values);
    QCoro::Task<PaneResult> vacuumOperation(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> cleanupOperation(RunnerClient client, CancellationToken cancel);

    AppModel &m_app;
    PaneSettings m_read; // this pane's keys of /settings as the runner sent them
    PaneState *m_state;
    Values m_values;
    Values m_saved;
    std::optional<ShownText> m_lastVacuum;
    std::optional<ShownText> m_lastCleanup;
};

} // namespace Pelorin
