#pragma once
// The one load task of a cloud page. Its identity joins the page's inputs, the application's cloud
// version and the page's refresh counter ("30d-0-0"); while the page is on screen, a new identity
// cancels the running load and starts another. Coming on screen starts a load, leaving the screen
// cancels it, so a page found again under a pushed page reloads at once.
//
// The page calls inputsChanged() after changing an input (filters, range); refresh() only raises
// the counter. Main thread only; the running load is cancelled when this object goes.
#include "Shared/Cancellation.h"
#include "Shared/TaskRunner.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace Pelorin {

class AppModel;

class CloudReloadTask : public QObject
{
    Q_OBJECT
public:
    using Load = std::function<QCoro::Task<>(CancellationToken)>;

    // `inputs` gives the page's part of the identity; empty for a page whose only inputs are the
    // version and the counter. `load` must return the task of a member coroutine.
    CloudReloadTask(
        AppModel &app, std::function<QString()> inputs, Load load, bool counted, QObject *parent = nullptr);

    QString identity() const;
    qint64 tick() const { return m_tick; }
    bool isOnScreen() const { return m_onScreen; }
    bool isRunning() const { return m_task.isRunning(); }

    void appeared();
    void disappeared();
    // Calls appeared() and disappeared() as `page` is shown and hidden.
    void follow(QObject *page);
    void inputsChanged() { sync(); }
    // Raises the counter by one (a page without a counter reloads directly).
    void refresh();

Q_SIGNALS:
    void tickChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();

    AppModel &m_app;
    std::function<QString()> m_inputs;
    Load m_load;
    bool m_counted;
    qint64 m_tick = 0;
    bool m_onScreen = false;
    QString m_running;
    TaskRunner m_task;
};

} // namespace Pelorin
