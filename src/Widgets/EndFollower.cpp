#include "Widgets/EndFollower.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace Pelorin {

EndFollower::EndFollower(QAbstractScrollArea *area)
    : QObject(area)
    , m_bar(area->verticalScrollBar())
{
    // The user's scrolling (and the view's own clamping) tells where the view is.
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_held && !m_moving)
            m_atEnd = value >= m_bar->maximum();
    });
    // The range moves when the layout catches up: a view at its end goes with it.
    connect(m_bar, &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (m_held || !m_atEnd)
            return;
        m_moving = true;
        m_bar->setValue(maximum);
        m_moving = false;
    });
}

void EndFollower::toEnd()
{
    m_atEnd = true;
    m_moving = true;
    m_bar->setValue(m_bar->maximum());
    m_moving = false;
}

EndFollower::Rewrite::Rewrite(EndFollower &follower)
    : m_follower(follower)
    , m_wasAtEnd(follower.m_atEnd)
{
    m_follower.m_held = true;
}

EndFollower::Rewrite::~Rewrite()
{
    m_follower.m_held = false;
    if (m_wasAtEnd)
        m_follower.toEnd();
    else
        m_follower.m_atEnd = m_follower.m_bar->value() >= m_follower.m_bar->maximum();
}

} // namespace Pelorin
