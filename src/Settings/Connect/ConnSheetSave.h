#pragma once
// The end of a sheet's save: the sheet hears how it went (to show a failure and stay open) and
// closes when it worked. The save goes on to its end when the sheet closes meanwhile.
#include "Shared/ShownText.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QDialog;

namespace Pelorin {

QCoro::Task<> connFinishSave(QDialog *sheet, QCoro::Task<std::optional<ShownText>> saving,
    std::function<void(const std::optional<ShownText> &failure)> landed);

} // namespace Pelorin
