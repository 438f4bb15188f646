/*
 * Fetches an audit log from the runner and turns its entries into table cells. load() sets the
 * phase to loading and then to loaded or failed, with changed() after each step, while cells()
 * depends only on the entry it is given.
 */
#include "Settings/Connect/ConnAuditModel.h"

#include "AppModel/AppModel.h"
#include "Settings/System/SysRunner.h"
#include "Shared/JSONReply.h"

#include <QLocale>
#include <QPointer>

namespace Pelorin {

ConnAuditModel::ConnAuditModel(AppModel &app, ConnAuditTarget target, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_target(std::move(target))
{ }

namespace {

using ConnAuditLog = ListUnder<"auditLog", ConnAuditEntry>;

} // namespace

QStringList ConnAuditModel::cells(const ConnAuditEntry &entry)
{
    const QString none = QStringLiteral("—");
    QString when = none;
    // The time is converted to this computer's zone and written in the default locale's short
    // form.
    if (const std::optional<QDateTime> &at = entry.createdAt) {
        const QLocale locale;
        const QDateTime local = at->toLocalTime();
        when = locale.toString(local.date(), QLocale::ShortFormat) + u' '
            + locale.toString(local.time(), QLocale::ShortFormat);
    }
    return {
        when,
        entry.secretName ? entry.secretName->row() : none,
        entry.action ? SecretsModel::scopeText(*entry.action) : none,
        entry.actor ? entry.actor->row() : none,
        entry.workflowId ? entry.workflowId->row() : none,
    };
}

QCoro::Task<> ConnAuditModel::load(CancellationToken cancel)
{
    QPointer self(this);
    m_phase = LoadState::loading();
    Q_EMIT changed();
    // A runner-given id goes into the path as one segment.
    const UrlPath path = m_target.id
        ? UrlPath::segments({ QStringLiteral("secrets"), *m_target.id, QStringLiteral("audit") })
        : UrlPath("/secrets/audit");
    // Held apart from m_app because a failure is reported before self is tested, when the model
    // and its members may already be gone.
    AppModel &app = m_app;
    HttpRequest request = sysRequest("GET", path, std::nullopt, cancel);
    auto sent = sysClient(app).get<ConnAuditLog>(std::move(request));
    auto reply = co_await std::move(sent);
    if (!reply) {
        // A cancelled load leaves the phase at loading and emits nothing more.
        if (isCancellation(reply.error()))
            co_return;
        sysReport(app, reply.error());
        if (!self)
            co_return;
        m_phase = LoadState::failed(PaneState::message(PaneError(reply.error())));
        Q_EMIT changed();
        co_return;
    }
    if (!self)
        co_return;
    // Rows are replaced only here, so a failed reload keeps the earlier ones.
    m_rows = std::move(reply->items);
    m_phase = LoadState::loaded();
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_ConnAuditModel.cpp"
