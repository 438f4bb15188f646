/*
 * Awaits the save, then calls `landed` and, on success, accepts the sheet; the QPointer taken
 * before the wait skips both once it is destroyed.
 */
#include "Settings/Connect/ConnSheetSave.h"

#include <QDialog>
#include <QPointer>

namespace Pelorin {

QCoro::Task<> connFinishSave(QDialog *sheet, QCoro::Task<std::optional<ShownText>> saving,
    std::function<void(const std::optional<ShownText> &failure)> landed)
{
    const QPointer guard(sheet);
    const std::optional<ShownText> failure = co_await std::move(saving);
    if (!guard)
        co_return;
    landed(failure);
    if (!failure)
        sheet->accept();
}

} // namespace Pelorin
