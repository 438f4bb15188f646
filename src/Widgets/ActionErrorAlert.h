#pragma once
// The alert of a page's failed action: shown, window-modal, while the page's ActionErrorSlot holds
// a value; "OK" (or Escape, Return) empties the slot; emptying the slot closes it. A new value while
// the alert is open replaces its texts. Attach once, at the root of the page.
#include <QObject>

class QMessageBox;
class QWidget;

namespace Pelorin {

class ActionErrorSlot;

class ActionErrorAlert : public QObject
{
    Q_OBJECT
public:
    ActionErrorAlert(ActionErrorSlot &slot, QWidget *page);
    QMessageBox *box() const { return m_box; }

private:
    void sync();

    ActionErrorSlot &m_slot;
    QWidget *m_page;
    QMessageBox *m_box = nullptr;
};

} // namespace Pelorin
