#pragma once
// The one presenter of model-driven sheets in a window: approvals, the setup wizard, the recovery
// key. Sheets show one at a time, window-modal, in the order they were asked for; a sheet whose
// condition ends while it waits is dropped, one that is showing is closed without its dismissal.
// Main thread.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include <QDialog>
class QWidget;

namespace Pelorin {

class SheetPresenter : public QObject
{
    Q_OBJECT
public:
    struct Sheet
    {
        QString id; // one sheet per id at a time
        std::function<QDialog *(QWidget *parent)> make;
        // The user closed the sheet (any way): the model drops what it showed.
        std::function<void()> dismissed;
    };

    explicit SheetPresenter(QWidget *window);

    void present(Sheet sheet);
    // The condition ended: closes the sheet without calling `dismissed`, or drops it from the queue.
    void withdraw(const QString &id);
    bool isShowing(const QString &id) const;
    bool isQueued(const QString &id) const;
    QDialog *current() const { return m_dialog; }

Q_SIGNALS:
    void currentChanged();

private:
    void showNext();

    QWidget *m_window;
    QList<Sheet> m_queue;
    std::optional<Sheet> m_showing;
    QPointer<QDialog> m_dialog;
};

} // namespace Pelorin
