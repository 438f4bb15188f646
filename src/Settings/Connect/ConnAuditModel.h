#pragma once
// The audit log of the secrets vault, of one secret or of all: the runner's entries in its order and
// where the load stands. Only reads. Main thread.
#include "Settings/Connect/SecretsModel.h"
#include "Shared/LoadState.h"
#include "Shared/OutsideText.h"

#include <QObject>

namespace Pelorin {

class ConnAuditModel : public QObject
{
    Q_OBJECT
public:
    ConnAuditModel(AppModel &app, ConnAuditTarget target, QObject *parent = nullptr);

    const ConnAuditTarget &target() const { return m_target; }
    QString title() const { return OutsideText::sentence(QStringLiteral("Audit log · %1"), m_target.name); }
    const QList<JSONValue> &rows() const { return m_rows; }
    const LoadState &phase() const { return m_phase; }

    // When, Secret, Action, By, Workflow; "—" for what cannot be read.
    static QStringList cells(const JSONValue &entry);

    QCoro::Task<> load(CancellationToken cancel = {});

Q_SIGNALS:
    void changed();

private:
    AppModel &m_app;
    ConnAuditTarget m_target;
    QList<JSONValue> m_rows;
    LoadState m_phase = LoadState::loading();
};

} // namespace Pelorin
