#include "Widgets/RefreshButton.h"

#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QTransform>

namespace Pelorin {

namespace {

constexpr char keyAreaProperty[] = "pelorinRefreshKeyArea";

struct FrameKey
{
    int angle;
    QRgb color;
    qreal ratio;
    friend bool operator==(const FrameKey &, const FrameKey &) = default;
    friend size_t qHash(const FrameKey &key, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, key.angle, key.color, key.ratio);
    }
};

// The arrow turned by `angle`, one icon per angle, colour and pixel ratio for every button: an icon
// made of a new pixmap at each frame would leave a copy of it in Qt's pixmap cache.
QIcon turnedIcon(int angle, const QColor &color, qreal ratio)
{
    static QHash<FrameKey, QIcon> frames;
    const FrameKey key { angle, color.rgba(), ratio };
    if (const auto found = frames.constFind(key); found != frames.cend())
        return *found;
    if (frames.size() >= 240)
        frames.clear();
    const QPixmap base = Icons::pixmap(QStringLiteral("arrow.clockwise"), 16, color, ratio);
    QPixmap turned(base.size());
    turned.setDevicePixelRatio(base.devicePixelRatio());
    turned.fill(Qt::transparent);
    QPainter p(&turned);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(8, 8);
    p.rotate(angle);
    p.translate(-8, -8);
    p.drawPixmap(0, 0, base);
    p.end();
    return *frames.insert(key, QIcon(turned));
}

} // namespace

RefreshButton::RefreshButton(QWidget *parent)
    : QToolButton(parent)
{
    setText(tr("Refresh"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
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

void RefreshButton::setKeyArea(QWidget *area)
{
    area->setProperty(keyAreaProperty, true);
}

RefreshButton *RefreshButton::keyTarget(QWidget *area)
{
    RefreshButton *top = nullptr;
    QPoint topAt;
    for (RefreshButton *button : area->findChildren<RefreshButton *>()) {
        if (!button->isVisible() || button->window() != area->window())
            continue; // a sheet's are out of the key's reach
        const QPoint at = button->mapTo(area, QPoint());
        if (!top || std::pair(at.y(), at.x()) < std::pair(topAt.y(), topAt.x())) {
            top = button;
            topAt = at;
        }
    }
    return top;
}

bool RefreshButton::isKeyTarget() const
{
    for (QWidget *area = parentWidget(); area; area = area->parentWidget()) {
        if (area->property(keyAreaProperty).toBool())
            return keyTarget(area) == this;
        if (area->isWindow())
            break;
    }
    return false;
}

bool RefreshButton::event(QEvent *event)
{
    // Which button the key presses changes with what shows, so the tooltip is worked out when asked.
    if (event->type() == QEvent::ToolTip)
        refreshTexts();
    return QToolButton::event(event);
}

void RefreshButton::timerEvent(QTimerEvent *)
{
    m_angle = (m_angle + 15) % 360;
    refreshIcon(); // a frame turns the arrow only: the texts change with the state
}

void RefreshButton::refreshLook()
{
    refreshIcon();
    refreshTexts();
}

void RefreshButton::refreshIcon()
{
    if (!m_loading)
        setIcon(Icons::get(QStringLiteral("arrow.clockwise")));
    else
        setIcon(turnedIcon(m_angle, palette().color(QPalette::ButtonText), devicePixelRatioF()));
}

void RefreshButton::refreshTexts()
{
    setAccessibleDescription(m_loading ? tr("Refreshing") : QString());
    if (m_loading) {
        setToolTip(tr("Refreshing…"));
        return;
    }
    const bool key = isKeyTarget();
    if (m_live)
        setToolTip(key ? tr("Refresh (Ctrl+R) · live, refreshes every minute")
                       : tr("Refresh · live, refreshes every minute"));
    else
        setToolTip(key ? tr("Refresh (Ctrl+R)") : tr("Refresh"));
}

} // namespace Pelorin

#include "moc_RefreshButton.cpp"
