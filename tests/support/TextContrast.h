#pragma once
// How far a window's texts stand out from what lies behind them, measured on a grab of the shown
// window. A plain label counts its strongest pixel against its commonest one (the background); a
// rich-text label also counts each coloured run by its colour, so one dark word among light ones is
// still found. Differences are in grey levels (0-255); the check-box frames keep 40 and so do texts.
#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Pelorin::Test {

inline QColor commonestColor(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

inline int greyDistance(const QColor &a, const QColor &b)
{
    return std::abs(qGray(a.rgb()) - qGray(b.rgb()));
}

// A colour of a run drawn over `background`, its transparency applied; an invalid colour draws black.
inline QColor drawnOver(const QColor &color, const QColor &background)
{
    if (!color.isValid())
        return Qt::black;
    const double a = color.alphaF();
    return QColor::fromRgbF(float(color.redF() * a + background.redF() * (1 - a)),
        float(color.greenF() * a + background.greenF() * (1 - a)),
        float(color.blueF() * a + background.blueF() * (1 - a)));
}

// The strongest pixel of `widget`, as drawn in `grab` (a grab of `window`), against its commonest
// one (the background); the background is handed back through `background` when asked for.
inline int widgetContrast(
    const QWidget *widget, const QWidget *window, const QImage &grab, QColor *background = nullptr)
{
    const qreal ratio = grab.devicePixelRatio();
    const QRect area(widget->mapTo(window, QPoint(0, 0)) * ratio, widget->size() * ratio);
    const QImage image = grab.copy(area);
    const QColor commonest = commonestColor(image);
    if (background)
        *background = commonest;
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, greyDistance(image.pixelColor(x, y), commonest));
    return strongest;
}

// The weakest contrast of `label` as drawn in `grab` (a grab of `window`).
inline int labelContrast(const QLabel *label, const QWidget *window, const QImage &grab)
{
    QColor background;
    int weakest = widgetContrast(label, window, grab, &background);
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (rich) {
        QTextDocument document;
        document.setHtml(label->text());
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.hasProperty(QTextFormat::ForegroundBrush)
                    || it.fragment().text().trimmed().isEmpty())
                    continue;
                const QColor drawn = drawnOver(format.foreground().color(), background);
                weakest = std::min(weakest, greyDistance(drawn, background));
            }
        }
    }
    return weakest;
}

// "<label>: <contrast>" for every visible text label of the shown `window` below `minimum`.
inline QStringList lowContrastTexts(QWidget &window, int minimum = 40)
{
    const QImage grab = window.grab().toImage();
    QStringList low;
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&window) || label->text().trimmed().isEmpty() || label->width() < 2
            || label->height() < 2)
            continue;
        const int contrast = labelContrast(label, &window, grab);
        if (contrast < minimum) {
            const QString name = label->objectName().isEmpty() ? label->text().left(40) : label->objectName();
            low.append(name + QStringLiteral(": ") + QString::number(contrast));
        }
    }
    return low;
}

} // namespace Pelorin::Test
