#include "Widgets/ConfirmDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace Pelorin {

QMessageBox *askDestructive(QWidget *parent, const QString &text, const QString &detail,
    const QString &action, std::function<void(bool confirmed)> done)
{
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    if (!detail.isEmpty())
        box->setInformativeText(detail);
    QPushButton *confirm = box->addButton(action, QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    QObject::connect(box, &QMessageBox::finished, box,
        [box, confirm, done = std::move(done)] { done(box->clickedButton() == confirm); });
    box->open();
    return box;
}

} // namespace Pelorin
