#pragma once
// The keys of a page's table: Delete (or Backspace) asks to delete the selection, Return opens it.
// Install it as an event filter of the table; it belongs to `parent`.
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <functional>

namespace Pelorin {

class TableKeys : public QObject
{
public:
    TableKeys(QObject *parent, std::function<void()> remove, std::function<void()> open)
        : QObject(parent)
        , m_remove(std::move(remove))
        , m_open(std::move(open))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
                m_remove();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_open();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_remove;
    std::function<void()> m_open;
};

} // namespace Pelorin
