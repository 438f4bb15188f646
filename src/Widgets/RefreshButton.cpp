#include "Widgets/RefreshButton.h"

#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"

#include <QHash>
#include <QPainter>
#include <QTransform>

namespace Pelorin {

namespace {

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

void RefreshButton::timerEvent(QTimerEvent *)
{
    m_angle = (m_angle + 15) % 360;
    refreshLook();
}

void RefreshButton::refreshLook()
{
    if (!m_loading)
        setIcon(Icons::get(QStringLiteral("arrow.clockwise")));
    else
        setIcon(turnedIcon(m_angle, palette().color(QPalette::ButtonText), devicePixelRatioF()));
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
