/*
 * Ties AutoRefresh to a widget through an event filter that turns show and hide events into
 * appeared() and disappeared(), with the filter, the state source and the refresher all children
 * of the page.
 */
#include "AutoRefreshAdapter.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace Pelorin {

namespace {

class PageWatcher final : public QObject
{
public:
    PageWatcher(QWidget *page, GuiApplicationState *state, AutoRefresh *refresh)
        : QObject(page)
        , m_page(page)
        , m_state(state)
        , m_refresh(refresh)
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page && event->type() == QEvent::Show) {
            // Looked up at each show, before appeared() reads the state: a widget has no window
            // handle until its native window exists, and the page may have moved to another
            // window.
            m_state->setWindow(m_page->window()->windowHandle());
            m_refresh->appeared();
        } else if (watched == m_page && event->type() == QEvent::Hide) {
            m_refresh->disappeared();
        }
        // The page still gets the event.
        return false;
    }

private:
    QWidget *m_page;
    GuiApplicationState *m_state;
    AutoRefresh *m_refresh;
};

} // namespace

AutoRefresh *installAutoRefresh(QWidget *page, std::chrono::milliseconds interval,
    std::function<bool()> isBusy, std::function<void()> refresh, Clock &clock)
{
    auto *state = new GuiApplicationState(page);
    auto *autoRefresh = new AutoRefresh(clock, *state, interval, std::move(isBusy), std::move(refresh), page);
    new PageWatcher(page, state, autoRefresh);
    // A page that is already visible gets no show event for this, so the same two steps run here.
    if (page->isVisible()) {
        state->setWindow(page->window()->windowHandle());
        autoRefresh->appeared();
    }
    return autoRefresh;
}

} // namespace Pelorin
