/*
 * Builds a warning box, opens it without blocking and passes the answer to a callback once the box
 * finishes.
 */
#include "Widgets/ConfirmDialog.h"

#include "Widgets/PlainMessageBox.h"

#include <QPushButton>

namespace Pelorin {

QMessageBox *askDestructive(QWidget *parent, const ShownText &text, const ShownText &detail,
    const ShownText &action, std::function<void(bool confirmed)> done)
{
    QMessageBox *box = plainMessageBox(parent, QMessageBox::Warning, text, detail);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *confirm = box->addButton(action, QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    // Compares the button itself, not a result code: Escape counts as Cancel, so it yields false.
    // `done` is called unchecked and must not be empty.
    QObject::connect(box, &QMessageBox::finished, box,
        [box, confirm, done = std::move(done)] { done(box->clickedButton() == confirm); });
    // Returns at once, so the caller holds the pointer before any answer exists.
    box->open();
    return box;
}

} // namespace Pelorin
