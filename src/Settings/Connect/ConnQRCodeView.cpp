/*
 * Encodes the text once in setText() and keeps the image, so a repaint or resize only scales it.
 * Without an image, painting falls back to a placeholder symbol.
 */
#include "Settings/Connect/ConnQRCodeView.h"

#include "Settings/Connect/ConnQRCode.h"
#include "Widgets/Icons.h"

#include <QPainter>
#include <QPainterPath>

namespace Pelorin {

ConnQRCodeView::ConnQRCodeView(QWidget *parent)
    : QWidget(parent)
{ }

void ConnQRCodeView::setText(const QString &text)
{
    m_image = ConnQRCode::render(text);
    update();
}

void ConnQRCodeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF frame = rect();
    if (!m_image) {
        // The symbol is a third of the shorter side, 100 in a 300 by 400 widget.
        const int size = int(std::min(frame.width(), frame.height()) / 3);
        const QColor tint = palette().color(QPalette::PlaceholderText);
        const QPixmap symbol = Icons::pixmap(QStringLiteral("qrcode"), size, tint, devicePixelRatioF());
        painter.drawPixmap(frame.center() - QPointF(size / 2.0, size / 2.0), symbol);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(frame.width(), frame.height());
    // The largest centred square, so the code is not stretched in an oblong widget.
    const QRectF square(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    QPainterPath rounded;
    rounded.addRoundedRect(square, 8, 8);
    painter.fillPath(rounded, Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The inset comes on top of the quiet zone already in the image: a square of 216 leaves 200
    // for the image.
    painter.drawImage(square.adjusted(8, 8, -8, -8), *m_image);
}

} // namespace Pelorin

#include "moc_ConnQRCodeView.cpp"
