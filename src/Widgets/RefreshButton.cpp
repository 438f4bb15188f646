#include "Widgets/RefreshButton.h"

#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"

#include <QPainter>
#include <QTransform>

namespace Pelorin {

RefreshButton::RefreshButton(QWidget *parent)
    : QToolButton(parent)
{
    setText(tr("Refresh"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    setPointer(this);
    refreshLook();
}

void RefreshButton::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    if (loading && !m_timer)
        m_timer = startTimer(40);
    if (!loading && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
        m_angle = 0;
    }
    refreshLook();
}

void RefreshButton::setLive(bool live)
{
    m_live = live;
    refreshLook();
}

void RefreshButton::timerEvent(QTimerEvent *)
{
    m_angle = (m_angle + 15) % 360;
    refreshLook();
}

void RefreshButton::refreshLook()
{
    if (m_angle == 0) {
        setIcon(Icons::get(QStringLiteral("arrow.clockwise")));
    } else {
        const QPixmap base = Icons::pixmap(QStringLiteral("arrow.clockwise"), 16,
            palette().color(QPalette::ButtonText), devicePixelRatioF());
        QPixmap turned(base.size());
        turned.setDevicePixelRatio(base.devicePixelRatio());
        turned.fill(Qt::transparent);
        QPainter p(&turned);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(8, 8);
        p.rotate(m_angle);
        p.translate(-8, -8);
        p.drawPixmap(0, 0, base);
        p.end();
        setIcon(QIcon(turned));
    }
    if (m_loading)
        setToolTip(tr("Refreshing…"));
    else if (m_live)
        setToolTip(tr("Refresh (Ctrl+R) · live, refreshes every minute"));
    else
        setToolTip(tr("Refresh (Ctrl+R)"));
    setAccessibleDescription(m_loading ? tr("Refreshing") : QString());
}

} // namespace Pelorin

#include "moc_RefreshButton.cpp"
