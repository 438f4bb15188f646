/*
 * Sends a sheet's save request and turns the reply into an error text or into a close and a call
 * to the opener; the closed and saving flags together decide when the model deletes itself.
 */
#include "BetaTesting/BetaSheetModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaRequests.h"
#include "Shared/TaskRunner.h"

#include <QPointer>

namespace Pelorin {

BetaSheetModel::BetaSheetModel(AppModel &app, std::function<void()> onSaved, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_onSaved(std::move(onSaved))
{ }

void BetaSheetModel::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT changed();
}

void BetaSheetModel::retry()
{
    clearError();
    detach(save());
}

void BetaSheetModel::sheetClosed()
{
    m_closed = true;
    if (!m_saving)
        deleteLater();
}

void BetaSheetModel::setSaving(bool saving)
{
    m_saving = saving;
    Q_EMIT changed();
    if (!saving && m_closed)
        deleteLater();
}

QCoro::Task<> BetaSheetModel::send(HttpRequest request)
{
    if (!canSave())
        co_return;
    // The model may be destroyed during the await, so members are touched again only after this
    // guard is checked.
    QPointer self(this);
    setSaving(true);
    const auto reply = co_await BetaRequests::act(m_app, std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        m_error = BetaRequests::failureText(reply.error());
        setSaving(false);
        co_return;
    }
    // A sheet that closes at this signal only sets m_closed, because m_saving is still true; the
    // deletion is scheduled by setSaving(false), after m_onSaved has run.
    Q_EMIT closeRequested();
    if (m_onSaved)
        m_onSaved();
    setSaving(false);
}

} // namespace Pelorin

#include "moc_BetaSheetModel.cpp"
