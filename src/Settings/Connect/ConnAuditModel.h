#pragma once
// The audit log of the secrets vault, of one secret or of all: the runner's entries in its order and
// where the load stands. Only reads. Main thread.
#include "Settings/Connect/SecretsModel.h"
#include "Settings/System/SysRunner.h"
#include "Shared/LoadState.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

#include <QObject>

namespace Pelorin {

// One entry of a secret's audit log; what is left out shows as "—".
struct ConnAuditEntry
{
    std::optional<QDateTime> createdAt;
    std::optional<Outside> secretName;
    std::optional<Outside> action;
    std::optional<Outside> actor;
    std::optional<Outside> workflowId; // a text or a number
    PELORIN_JSON_READ_RECORD(ConnAuditEntry)
    static constexpr FieldTable fields {
        field("created_at", &ConnAuditEntry::createdAt, Wire::RunnerDate {}),
        field("secret_name", &ConnAuditEntry::secretName),
        field("action", &ConnAuditEntry::action),
        field("actor", &ConnAuditEntry::actor),
        field("workflow_id", &ConnAuditEntry::workflowId, SysScalarText {}),
    };
};

class ConnAuditModel : public QObject
{
    Q_OBJECT
public:
    ConnAuditModel(AppModel &app, ConnAuditTarget target, QObject *parent = nullptr);

    const ConnAuditTarget &target() const { return m_target; }
    ShownText title() const { return OutsideText::sentence(QStringLiteral("Audit log · %1"), m_target.name); }
    const QList<ConnAuditEntry> &rows() const { return m_rows; }
    const LoadState &phase() const { return m_phase; }

    // When, Secret, Action, By, Workflow; "—" for what cannot be read.
    static QStringList cells(const ConnAuditEntry &entry);

    QCoro::Task<> load(CancellationToken cancel = {});

Q_SIGNALS:
    void changed();

private:
    AppModel &m_app;
    ConnAuditTarget m_target;
    QList<ConnAuditEntry> m_rows;
    LoadState m_phase = LoadState::loading();
};

} // namespace Pelorin
