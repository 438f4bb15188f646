/*
 * Gives colours for series positions and hex texts, reading the highlight colour from the
 * application palette at each call.
 */
#include "ChartPalette.h"

#include "PelorinKit/PLFormat.h"

#include <QGuiApplication>
#include <QPalette>

namespace Pelorin::ChartPalette {

const QStringList series = {
    QStringLiteral("#3987e5"),
    QStringLiteral("#d95926"),
    QStringLiteral("#199e70"),
    QStringLiteral("#c98500"),
    QStringLiteral("#d55181"),
    QStringLiteral("#008300"),
    QStringLiteral("#9085e9"),
    QStringLiteral("#e66767"),
};

QColor fromHex(QStringView text)
{
    if (const auto rgb = hexRGB(text))
        return QColor::fromRgbF(float(rgb->red), float(rgb->green), float(rgb->blue), 1.0f);
    return accent();
}

QColor accent()
{
    return QGuiApplication::palette().color(QPalette::Highlight);
}

QColor color(int index)
{
    // The mask relies on the list having exactly eight entries: 9 gives 1 and -1 gives 7, where %
    // would give -1.
    return fromHex(series.at(index & 7));
}

} // namespace Pelorin::ChartPalette
