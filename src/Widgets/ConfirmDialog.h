#pragma once
// The window-modal question before something that cannot be undone: a warning with `text`, an
// optional `detail` below it, the destructive `action` button and Cancel, which is the default.
// `done(true)` when the action was chosen, `done(false)` however else it closed; the box deletes
// itself once closed.
#include "Shared/ShownText.h"

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace Pelorin {

QMessageBox *askDestructive(QWidget *parent, const ShownText &text, const ShownText &detail,
    const ShownText &action, std::function<void(bool confirmed)> done);

} // namespace Pelorin
