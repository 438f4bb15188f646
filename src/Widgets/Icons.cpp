#include "Widgets/Icons.h"

#include "Shared/Log.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QSet>
#include <QSvgRenderer>

namespace Pelorin::Icons {

namespace {

QString resourcePath(const QString &symbol)
{
    return u":/symbols/" + symbol + u".svg";
}

QImage renderAnew(const QString &symbol, QSize size, const QColor &tint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(symbol));
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    return image;
}

// A symbol drawn at a size (in device pixels) and tint; a pixmap also has its pixel ratio. Compared
// as values: the keys are asked for at every paint of a row or an icon.
struct SymbolKey
{
    QString symbol;
    QSize size;
    QRgb tint;
    qreal ratio = 0;
    friend bool operator==(const SymbolKey &, const SymbolKey &) = default;
    friend size_t qHash(const SymbolKey &key, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, key.symbol, key.size.width(), key.size.height(), key.tint, key.ratio);
    }
};

// Lists and forms paint the same few symbols over and over; parsing the SVG for each paint costs
// more than the rest of a row. The images are small, so a bounded table of them is cheap.
QImage render(const QString &symbol, QSize size, const QColor &tint)
{
    static QHash<SymbolKey, QImage> cache;
    const SymbolKey key { symbol, size, tint.rgba() };
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    if (cache.size() >= 512)
        cache.clear();
    const QImage image = renderAnew(symbol, size, tint);
    cache.insert(key, image);
    return image;
}

class TintedEngine final : public QIconEngine
{
public:
    TintedEngine(QString symbol, QColor tint)
        : m_symbol(std::move(symbol))
        , m_tint(std::move(tint))
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QSize size = rect.size() * dpr;
        painter->drawImage(rect, render(m_symbol, size, colorFor(mode)));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        return QPixmap::fromImage(render(m_symbol, size, colorFor(mode)));
    }

    QIconEngine *clone() const override { return new TintedEngine(m_symbol, m_tint); }
    QString key() const override { return QStringLiteral("PelorinTinted"); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        const QPalette palette = QApplication::palette();
        if (mode == QIcon::Disabled)
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        if (m_tint.isValid())
            return m_tint;
        if (mode == QIcon::Selected)
            return palette.color(QPalette::HighlightedText);
        return palette.color(QPalette::WindowText);
    }

    QString m_symbol;
    QColor m_tint;
};

} // namespace

// Asked for every list row and form header painted; a resource lookup builds a locale and walks
// the resource tree, and the compiled-in symbols never change.
bool has(const QString &symbol)
{
    static QHash<QString, bool> known;
    if (const auto found = known.constFind(symbol); found != known.cend())
        return *found;
    const bool exists = !symbol.isEmpty() && QFile::exists(resourcePath(symbol));
    known.insert(symbol, exists);
    return exists;
}

QIcon get(const QString &symbol, const QColor &tint)
{
    if (!has(symbol)) {
        static QSet<QString> warned;
        if (!warned.contains(symbol)) {
            warned.insert(symbol);
            Log::ui().debug(u"No icon for symbol " + symbol);
        }
        return QIcon();
    }
    return QIcon(new TintedEngine(symbol, tint));
}

// List rows ask for their symbols at each paint: the pixmaps are kept too, as converting a kept
// image copies it.
QPixmap pixmap(const QString &symbol, int size, const QColor &tint, qreal devicePixelRatio)
{
    static QHash<SymbolKey, QPixmap> cache;
    const SymbolKey key { symbol, QSize(size, size), tint.rgba(), devicePixelRatio };
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    if (cache.size() >= 512)
        cache.clear();
    QPixmap result = QPixmap::fromImage(render(symbol, QSize(size, size) * devicePixelRatio, tint));
    result.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, result);
    return result;
}

} // namespace Pelorin::Icons
