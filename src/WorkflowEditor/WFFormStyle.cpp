#include "WFFormStyle.h"

#include "WFFormLabel.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>
#include <cstring>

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
    PanelKey key { option->rect.size(), ratio, int(option->state), option->palette.cacheKey(),
        frame->lineWidth, frame->midLineWidth, int(frame->features) };
    const QPixmap *kept = m_panels.object(key);
    if (!kept) {
        auto *panel = new QPixmap((QSizeF(option->rect.size()) * ratio).toSize());
        panel->setDevicePixelRatio(ratio);
        panel->fill(Qt::transparent);
        QPainter into(panel);
        QStyleOptionFrame moved(*frame);
        moved.rect.moveTo(0, 0);
        QProxyStyle::drawPrimitive(element, &moved, &into, widget);
        into.end();
        const qsizetype bytes = qsizetype(panel->width()) * panel->height() * panel->depth() / 8;
        // A panel larger than the whole cache would be deleted by the insertion itself.
        if (bytes > m_panels.maxCost()) {
            painter->drawPixmap(option->rect.topLeft(), *panel);
            delete panel;
            return;
        }
        kept = panel;
        m_panels.insert(std::move(key), panel, bytes);
    }
    painter->drawPixmap(option->rect.topLeft(), *kept);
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
        m_texts.insert(key, made);
    }
    const QPen saved = painter->pen();
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), saved.widthF()));
    drawLines(painter, rect, key, *lines);
    painter->setPen(saved);
}

namespace {

// The 32-bit image the painter draws straight into, with nothing but a whole-pixel shift between
// and nothing of its own (opacity, composition, clip, opaque background) on the text's pixels.
const QImage *directImage(const QPainter *painter, QPoint *shift)
{
    const QPaintEngine *engine = painter->paintEngine();
    const QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    const QTransform transform = painter->deviceTransform();
    if (!device || engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image
        || transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx())
        || transform.dy() != std::floor(transform.dy()) || painter->opacity() != 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->hasClipping()
        || painter->backgroundMode() != Qt::TransparentMode)
        return nullptr;
    const auto *image = static_cast<const QImage *>(device);
    if (image->depth() != 32)
        return nullptr;
    *shift = QPoint(int(transform.dx()), int(transform.dy()));
    return image;
}

bool samePixels(const QImage &image, const QRect &region, const QImage &kept)
{
    const qsizetype bytes = qsizetype(region.width()) * 4;
    const qsizetype offset = qsizetype(region.x()) * 4;
    for (int y = 0; y < region.height(); ++y) {
        if (std::memcmp(image.constScanLine(region.y() + y) + offset, kept.constScanLine(y), bytes) != 0)
            return false;
    }
    return true;
}

} // namespace

// Text comes out of the raster engine as a function of the pixels under it: drawn straight into an
// image, the pixels under the lines and the same pixels with the lines drawn are kept, and copied
// when the text is drawn again over the same pixels (a form shown again draws each of its texts
// over the ground it drew them over before). Pixels outside the engine's clip are drawn by neither
// way; a text whose pixels were not all in the clip is not kept.
void WFFormStyle::drawLines(
    QPainter *painter, const QRect &rect, const TextKey &key, const WFTextLines &lines) const
{
    QPoint shift;
    const QImage *image = directImage(painter, &shift);
    const QPen pen = painter->pen();
    if (!image || pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern) {
        lines.draw(*painter, rect);
        return;
    }
    const QPoint origin = rect.topLeft() + shift;
    const QRegion clip = painter->paintEngine()->systemClip(); // none: the whole image
    const QRect region = lines.ink().translated(origin) & image->rect()
        & (clip.isEmpty() ? image->rect() : clip.boundingRect());
    DrawnKey drawnKey { key, pen.color().rgba64(), int(painter->renderHints()), image->format(),
        region.translated(-origin) };
    if (const Drawn *kept = region.isEmpty() ? nullptr : m_drawn.object(drawnKey);
        kept && samePixels(*image, region, kept->ground)) {
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->drawImage(region.topLeft() - shift, kept->drawn);
        painter->restore();
        ++m_textsCopied;
        return;
    }
    const bool keeps = !region.isEmpty() && (clip.isEmpty() || (QRegion(region) - clip).isEmpty());
    QImage ground = keeps ? image->copy(region) : QImage();
    lines.draw(*painter, rect);
    if (keeps) {
        const qsizetype bytes = 2 * ground.sizeInBytes();
        m_drawn.insert(std::move(drawnKey), new Drawn { std::move(ground), image->copy(region) }, bytes);
    }
}

} // namespace Pelorin
