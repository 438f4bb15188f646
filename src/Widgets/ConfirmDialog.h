#pragma once
// The window-modal question before something that cannot be undone: a warning with `text`, an
// optional `detail` below it, the destructive `action` button and Cancel, which is the default.
// `done(true)` when the action was chosen, `done(false)` however else it closed; the box deletes
// itself once closed.
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace Pelorin {

QMessageBox *askDestructive(QWidget *parent, const QString &text, const QString &detail,
    const QString &action, std::function<void(bool confirmed)> done);

} // namespace Pelorin
