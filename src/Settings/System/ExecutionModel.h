#pragma once
// The Execution & Safety pane's state: how many runs execute at once (a key of the runner's
// /settings) and the runner's safety configuration (/config/safety: confirmation time-out, action
// rate, blocked and confirm-first domains), beside a snapshot of the values last loaded or saved.
// A runner without a safety configuration yet (404) keeps only the first. Each is saved as the
// runner sent it with the user's changes applied (PaneSettings): a reply holding none of its keys
// is unread, never defaults. Main thread.
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"
#include "Shared/KeptFor.h"
#include "Shared/Outside.h"

#include <QList>
#include <QObject>
#include <optional>

namespace Pelorin {

class AppModel;

// The key of /settings this pane edits.
struct ExecRuns
{
    std::optional<qint64> maxConcurrentRuns;
    PELORIN_JSON_READ_RECORD(ExecRuns)
    static constexpr FieldTable fields { field("maxConcurrentRuns", &ExecRuns::maxConcurrentRuns) };
};

// The runner's safety configuration; a key it left out shows the pane's default and is not sent.
struct ExecSafety
{
    std::optional<qint64> confirmationTimeoutMs;
    std::optional<qint64> maxActionsPerMinute;
    std::optional<QList<Outside>> blockedDomains;
    std::optional<QList<Outside>> requireConfirmationFor;
    PELORIN_JSON_READ_RECORD(ExecSafety)
    static constexpr FieldTable fields {
        field("confirmationTimeoutMs", &ExecSafety::confirmationTimeoutMs),
        field("maxActionsPerMinute", &ExecSafety::maxActionsPerMinute),
        field("blockedDomains", &ExecSafety::blockedDomains),
        field("requireConfirmationFor", &ExecSafety::requireConfirmationFor),
    };
};

class ExecutionModel : public QObject
{
    Q_OBJECT
public:
    struct Snapshot
    {
        qint64 runs = 3;
        qint64 timeout = 60; // seconds
        qint64 rate = 10;
        QList<Outside> blocked;
        QList<Outside> confirm;
        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };

    explicit ExecutionModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const Snapshot &values() const { return m_values; }
    void setValues(const Snapshot &values);
    const std::optional<Snapshot> &saved() const { return m_saved; }
    bool safetyAvailable() const { return m_safetyAvailable; }
    // Whether the safety keys were read for this account: while not (their request failed), they
    // are neither shown nor saved, and the banner names them.
    bool safetyKnown() const { return m_safetyKnown; }
    bool hasChanges() const { return !m_saved || *m_saved != m_values; }

    // The time-out in seconds from the runner's milliseconds: below 5 s reads as 5 s.
    static qint64 timeoutSeconds(qint64 milliseconds);
    // The safety fields as PUT /config/safety sends them: the four keys, empty list entries left out.
    static JSONValue safetyBody(const Snapshot &snapshot);
    static JSONValue runsBody(const Snapshot &snapshot);

    QCoro::Task<> load(CancellationToken cancel = {});
    void save();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<PaneResult> saveOperation(RunnerClient client, CancellationToken cancel, Snapshot snapshot);

    AppModel &m_app;
    PaneSettings m_runsRead;
    PaneSettings m_safetyRead;
    PaneState *m_state;
    Snapshot m_values;
    std::optional<Snapshot> m_saved;
    bool m_safetyAvailable = true;
    bool m_safetyKnown = false;
    KeptFor m_safetyFor; // whose safety keys m_saved holds
};

} // namespace Pelorin
