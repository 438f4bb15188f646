/*
 * Paints a circle with initials on a gradient, or with a picture once one has loaded. The widget
 * and initialsAvatar() share paintInitials(), which relies on the caller's clip. The constructor
 * starts at most one load; its end either sets m_image and repaints or leaves the initials
 * standing, and is told by loadFinished(). An invalid address starts nothing and emits nothing.
 */
#include "Widgets/Avatar.h"

#include "Shared/Network.h"
#include "Widgets/Initials.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

namespace Pelorin {

const QLinearGradient &brandGradient()
{
    // Built at the first call and kept, so the returned reference stays valid. QColor ignores the
    // alpha of a QRgb, which makes these colours opaque.
    static const QLinearGradient gradient = [] {
        QLinearGradient g(0, 0, 1, 1);
        g.setCoordinateMode(QGradient::ObjectMode);
        g.setColorAt(0, QColor(QRgb(0x2563eb)));
        g.setColorAt(0.5, QColor(QRgb(0x8b5cf6)));
        g.setColorAt(1, QColor(QRgb(0xf472b6)));
        return g;
    }();
    return gradient;
}

namespace {

// Expects the painter clipped to the circle.
void paintInitials(QPainter &painter, const QRectF &rect, const QString &initials, QFont font)
{
    painter.fillRect(rect, brandGradient());
    // Qt takes no pixel size of 0, hence the minimum; a circle of 32 gives 12.
    font.setPixelSize(std::max(1, int(rect.width() * 0.4)));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect, Qt::AlignCenter, initials);
}

} // namespace

QPixmap initialsAvatar(const QString &name, int size, qreal devicePixelRatio)
{
    // Allocated in device pixels, 64 by 64 for size 32 at ratio 2. With the ratio set before the
    // painter starts, the drawing below still works in 0 to 32.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    painter.setClipPath(circle);
    paintInitials(painter, QRectF(0, 0, size, size), initials(name), QFont());
    return pixmap;
}

Avatar::Avatar(
    const QString &name, int size, const QUrl &imageUrl, QWidget *parent, QNetworkAccessManager *network)
    : QWidget(parent)
    , m_initials(initials(name))
    , m_size(size)
{
    setFixedSize(size, size);
    if (imageUrl.isValid())
        load(imageUrl, network);
}

void Avatar::load(const QUrl &url, QNetworkAccessManager *network)
{
    // Server data names the picture: never read local files or other schemes.
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        // Queued because load() runs in the constructor, before a caller can connect to
        // loadFinished().
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT loadFinished(false); }, Qt::QueuedConnection);
        return;
    }
    // The process's session: a manager of its own per avatar would make each avatar's destruction
    // wait for that manager's thread, seconds when a page of them goes at a sign-in.
    if (!network)
        network = &sharedNetwork();
    auto *reply = network->get(QNetworkRequest(url));
    reply->setParent(this); // destroying the avatar aborts the load
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        QPixmap image;
        // Bytes that are no image fail here just as a network error does.
        const bool loaded = reply->error() == QNetworkReply::NoError && image.loadFromData(reply->readAll());
        if (loaded) {
            // Scaled once here, not at every paint.
            const qreal ratio = devicePixelRatioF();
            // Expanding fills the whole square: at ratio 1 and size 32, a picture of 200 by 100
            // becomes 64 by 32.
            m_image = image.scaled(
                QSize(m_size, m_size) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            m_image.setDevicePixelRatio(ratio);
            update();
        }
        Q_EMIT loadFinished(loaded);
    });
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, m_size, m_size));
    painter.setClipPath(circle);
    if (!m_image.isNull()) {
        const QSizeF shown = m_image.deviceIndependentSize();
        // What overhangs is shared between both sides and cut by the clip: the 64 wide picture
        // starts at (32 - 64) / 2 = -16.
        painter.drawPixmap(QPointF((m_size - shown.width()) / 2, (m_size - shown.height()) / 2), m_image);
        return;
    }
    paintInitials(painter, QRectF(0, 0, m_size, m_size), m_initials, font());
}

} // namespace Pelorin

#include "moc_Avatar.cpp"
