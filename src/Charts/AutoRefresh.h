#pragma once
// Re-runs a page's reload at a fixed interval while the page is in front of the user, and catches
// up at once when the application becomes active again after the interval has passed.
//
// One owner-held timer on the injectable Clock, replaced on every state change and destroyed with
// this object. Each check asks isBusy() first, so loads never overlap. Widget-free: a thin adapter
// (AutoRefreshAdapter) feeds it the page's show and hide events. Main thread only.
#include "Shared/Clock.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

class QWindow;

namespace Pelorin {

// Where the application and its window stand. Read afresh at every check.
class ApplicationStateSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isActive() const = 0;
    // Minimised or hidden; also stands for the scene being in the background.
    virtual bool isHidden() const = 0;
    // Some part of the window is on screen (true where the compositor does not say).
    virtual bool isVisible() const = 0;

Q_SIGNALS:
    void becameActive();
    void phaseChanged(); // active or hidden changed
};

// QGuiApplication's state and one window's visibility and exposure.
class GuiApplicationState final : public ApplicationStateSource
{
    Q_OBJECT
public:
    explicit GuiApplicationState(QObject *parent = nullptr);
    void setWindow(QWindow *window);
    bool isActive() const override;
    bool isHidden() const override;
    bool isVisible() const override;

private:
    QPointer<QWindow> m_window;
    QMetaObject::Connection m_visibility;
};

class AutoRefresh : public QObject
{
    Q_OBJECT
public:
    AutoRefresh(Clock &clock, ApplicationStateSource &state, std::chrono::milliseconds interval,
        std::function<bool()> isBusy, std::function<void()> refresh, QObject *parent = nullptr);
    ~AutoRefresh() override;

    void appeared();
    void disappeared();
    bool isOnScreen() const { return m_onScreen; }
    bool isWaiting() const { return m_timer != nullptr; }

private:
    void restartLoop();
    void activated();
    void tick();

    Clock &m_clock;
    QPointer<ApplicationStateSource> m_state;
    std::chrono::milliseconds m_interval;
    std::function<bool()> m_isBusy;
    std::function<void()> m_refresh;
    qint64 m_lastRun;
    bool m_onScreen = false;
    std::unique_ptr<Clock::Timer> m_timer;
};

} // namespace Pelorin
