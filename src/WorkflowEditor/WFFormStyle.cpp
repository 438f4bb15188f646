#include "WFFormStyle.h"

#include "WFFormLabel.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

namespace Pelorin {

WFFormStyle::WFFormStyle(QStyle *base)
    : QProxyStyle(base)
{ }

WFFormStyle *WFFormStyle::instance()
{
    static QPointer<WFFormStyle> style;
    if (!style) {
        // The application's style is a proxy itself (or a plain style): this one wraps a fresh
        // instance of the style underneath, so owning it takes nothing from the application.
        QStyle *app = QApplication::style();
        while (auto *proxy = qobject_cast<QProxyStyle *>(app))
            app = proxy->baseStyle();
        style = new WFFormStyle(QStyleFactory::create(app->name()));
        style->setParent(qApp);
    }
    return style;
}

void WFFormStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The focused field (one at most) is drawn as it is: its ring's blended edge would come out a
    // level off from a copy.
    if (element != PE_PanelLineEdit || !frame || option->rect.isEmpty() || (option->state & State_HasFocus)
        || painter->transform().type() > QTransform::TxTranslate || ratio != std::floor(ratio)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QString key = QStringLiteral("pelorin-form-field:%1x%2@%3:%4:%5:%6:%7:%8")
                            .arg(option->rect.width())
                            .arg(option->rect.height())
                            .arg(ratio)
                            .arg(int(option->state))
                            .arg(option->palette.cacheKey())
                            .arg(frame->lineWidth)
                            .arg(frame->midLineWidth)
                            .arg(int(frame->features));
    QPixmap panel;
    if (!QPixmapCache::find(key, &panel)) {
        panel = QPixmap((QSizeF(option->rect.size()) * ratio).toSize());
        panel.setDevicePixelRatio(ratio);
        panel.fill(Qt::transparent);
        QPainter into(&panel);
        QStyleOptionFrame moved(*frame);
        moved.rect.moveTo(0, 0);
        QProxyStyle::drawPrimitive(element, &moved, &into, widget);
        into.end();
        QPixmapCache::insert(key, panel);
    }
    painter->drawPixmap(option->rect.topLeft(), panel);
}

// Drawn as the style underneath draws it (the pen of the role, drawText's lines), from lines kept per
// text, font, size and flags.
void WFFormStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
    bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    if (!WFTextLines::plain(text, flags) || painter->layoutDirection() == Qt::RightToLeft) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    TextKey key { text, painter->font(), painter->device()->logicalDpiY(), rect.size(), flags };
    const WFTextLines *lines = m_texts.object(key);
    if (!lines) {
        auto *made = new WFTextLines(text, key.font, rect.size(), flags);
        ++m_textsLaidOut;
        lines = made;
        m_texts.insert(std::move(key), made);
    }
    const QPen saved = painter->pen();
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), saved.widthF()));
    lines->draw(*painter, rect);
    painter->setPen(saved);
}

} // namespace Pelorin
