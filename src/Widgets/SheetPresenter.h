#pragma once
// The one presenter of model-driven sheets in a window: approvals, the setup wizard, the recovery
// key. Sheets show one at a time, window-modal, the most urgent first and in the order they were asked
// for within one urgency; a more urgent sheet puts the one showing back in line, so it returns after.
// An interrupted sheet is hidden (never closed) and built again by `make` when its turn comes back,
// so what it shows must live in a model. A sheet whose condition ends while it waits is dropped, one
// that is showing is hidden without its dismissal. A showing sheet that is deleted by someone else
// (its content, its owner) ends without its dismissal and the next one shows. An editing sheet
// (EditSheet) holds its edit with the window's edit guard for as long as it shows.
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
    // Lower is more urgent: a waiting approval is reachable whatever else the window shows.
    enum Rank { DesktopApproval = 0, WorkflowApproval = 1, Wizard = 2, RecoveryKey = 3, Other = 4 };

    struct Sheet
    {
        QString id; // one sheet per id at a time
        std::function<QDialog *(QWidget *parent)> make;
        // The user closed the sheet (any way): the model drops what it showed.
        std::function<void()> dismissed;
        int rank = Other;
        // What asked for the sheet (a page), when the sheet goes with it: an editing sheet's edit
        // is lost with it, so a way out that drops it asks the sheet too (EditSheet).
        QPointer<const QObject> place;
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
    void enqueue(Sheet sheet);
    void closeShowing();

    QWidget *m_window;
    QList<Sheet> m_queue;
    std::optional<Sheet> m_showing;
    QPointer<QDialog> m_dialog;
};

} // namespace Pelorin
