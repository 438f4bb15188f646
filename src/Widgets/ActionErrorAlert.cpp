/*
 * Keeps one message box in step with an ActionErrorSlot: a value opens or updates the box, an
 * emptied slot closes it, and closing the box empties the slot.
 */
#include "Widgets/ActionErrorAlert.h"

#include "Shared/ActionError.h"
#include "Widgets/PlainMessageBox.h"

namespace Pelorin {

ActionErrorAlert::ActionErrorAlert(ActionErrorSlot &slot, QWidget *page)
    : QObject(page)
    , m_slot(slot)
    , m_page(page)
{
    connect(&slot, &ActionErrorSlot::changed, this, &ActionErrorAlert::sync);
    sync();
}

void ActionErrorAlert::sync()
{
    const auto &value = m_slot.value();
    if (!value) {
        if (m_box) {
            // close() emits finished(), whose handler would set m_box to null before the next line
            // uses it.
            m_box->disconnect(this);
            m_box->close();
            m_box->deleteLater();
            m_box = nullptr;
        }
        return;
    }
    if (!m_box) {
        m_box = new QMessageBox(m_page);
        m_box->setWindowModality(Qt::WindowModal);
        m_box->setIcon(QMessageBox::Warning);
        m_box->setTextFormat(Qt::PlainText);
        m_box->setStandardButtons(QMessageBox::Ok);
        m_box->setEscapeButton(QMessageBox::Ok);
        connect(m_box, &QMessageBox::finished, this, [this] {
            m_box->deleteLater();
            // Forgotten before the slot is cleared, because clearing can lead back into sync(),
            // which would otherwise close this box again.
            m_box = nullptr;
            m_slot.clear();
        });
    }
    m_box->setText(value->title);
    if (value->whole)
        setPlainInformativeText(m_box, *value->whole);
    else
        setPlainInformativeText(m_box, value->message);
    m_box->open();
}

} // namespace Pelorin

#include "moc_ActionErrorAlert.cpp"
