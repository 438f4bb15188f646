/*
 * Runs a refresh callback on a repeating timer that exists only while the page is on screen and
 * its window is not hidden. Phase signals from the state source restart the wait through
 * restartLoop(), and tick() decides at the end of each wait whether the callback may run.
 * Activation takes a second path into tick(), judged by the time since m_lastRun.
 */
#include "AutoRefresh.h"

#include <QGuiApplication>
#include <QWindow>

namespace Pelorin {

GuiApplicationState::GuiApplicationState(QObject *parent)
    : ApplicationStateSource(parent)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The phase goes first, so AutoRefresh has restarted its wait before activated() may tick.
        Q_EMIT phaseChanged();
        if (state == Qt::ApplicationActive)
            Q_EMIT becameActive();
    });
}

void GuiApplicationState::setWindow(QWindow *window)
{
    if (window == m_window)
        return;
    disconnect(m_visibility);
    m_window = window;
    if (window)
        m_visibility
            = connect(window, &QWindow::visibilityChanged, this, &ApplicationStateSource::phaseChanged);
    Q_EMIT phaseChanged();
}

bool GuiApplicationState::isActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool GuiApplicationState::isHidden() const
{
    // Without a window this answers false and isVisible() true, so the application state alone
    // decides.
    if (!m_window)
        return false;
    const auto visibility = m_window->visibility();
    return visibility == QWindow::Hidden || visibility == QWindow::Minimized;
}

bool GuiApplicationState::isVisible() const
{
    return !m_window || m_window->isExposed();
}

AutoRefresh::AutoRefresh(Clock &clock, ApplicationStateSource &state, std::chrono::milliseconds interval,
    std::function<bool()> isBusy, std::function<void()> refresh, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_state(&state)
    , m_interval(interval)
    , m_isBusy(std::move(isBusy))
    , m_refresh(std::move(refresh))
    , m_lastRun(clock.monotonicMs())
{
    connect(&state, &ApplicationStateSource::phaseChanged, this, &AutoRefresh::restartLoop);
    connect(&state, &ApplicationStateSource::becameActive, this, &AutoRefresh::activated);
}

AutoRefresh::~AutoRefresh() = default;

void AutoRefresh::appeared()
{
    // Showing the page counts as a run: the first refresh comes an interval later, not at once.
    m_lastRun = m_clock.monotonicMs();
    m_onScreen = true;
    restartLoop();
}

void AutoRefresh::disappeared()
{
    m_onScreen = false;
    m_timer.reset();
}

void AutoRefresh::restartLoop()
{
    // A phase change always starts the wait from zero; no loop in the background or off screen.
    m_timer.reset();
    if (!m_onScreen || !m_state || m_state->isHidden())
        return;
    // The timer must not be destroyed inside its own callback: check and re-arm on the next turn.
    m_timer = m_clock.startTimer(m_interval, [this] {
        // Qt drops the queued call if this object dies first; after disappeared() both steps
        // return early.
        QMetaObject::invokeMethod(
            this,
            [this] {
                tick();
                restartLoop();
            },
            Qt::QueuedConnection);
    });
}

void AutoRefresh::activated()
{
    // Both sides are cut to whole seconds: an interval of 90500 ms counts as 90, so 90000 ms since
    // the last run is enough and 89999 ms is not.
    const qint64 wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(m_interval).count();
    if ((m_clock.monotonicMs() - m_lastRun) / 1000 >= wholeSeconds)
        tick();
}

void AutoRefresh::tick()
{
    if (!m_onScreen || !m_state || m_state->isHidden() || !m_state->isActive() || !m_state->isVisible())
        return;
    // A skipped check leaves m_lastRun alone, so a later activation can still catch up.
    if (m_isBusy && m_isBusy())
        return;
    m_lastRun = m_clock.monotonicMs();
    if (m_refresh)
        m_refresh();
}

} // namespace Pelorin

#include "moc_AutoRefresh.cpp"
