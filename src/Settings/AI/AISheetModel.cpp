/*
 * Runs a sheet's save as a detached coroutine and publishes its state through changed(), asking to
 * close only after the settled state has gone out.
 */
#include "Settings/AI/AISheetModel.h"

#include "Shared/TaskRunner.h"

#include <QPointer>

namespace Pelorin {

void AISheetModel::runSave(QCoro::Task<std::optional<ShownText>> save)
{
    m_saving = true;
    Q_EMIT changed();
    detach(saveTask(std::move(save)));
}

QCoro::Task<> AISheetModel::saveTask(QCoro::Task<std::optional<ShownText>> save)
{
    // Destroying the model during the await clears this pointer, and no member may be touched
    // then.
    QPointer self(this);
    const std::optional<ShownText> error = co_await std::move(save);
    if (!self)
        co_return;
    m_error = error;
    m_saving = false;
    Q_EMIT changed();
    if (!m_error)
        Q_EMIT closeRequested();
}

} // namespace Pelorin

#include "moc_AISheetModel.cpp"
