#pragma once
// Qt blends a translucent fill or line of a window's length on its thread pool, starting its threads
// for the first frame; an opaque one it fills in place. Lines drawn over a colour the widget knows
// are drawn in the colour they show there.
#include <QColor>

namespace Pelorin {

// `color` as it shows over the opaque `background`: opaque.
inline QColor opaqueOver(const QColor &color, const QColor &background)
{
    const float alpha = color.alphaF();
    const auto mix = [alpha](float top, float below) { return top * alpha + below * (1 - alpha); };
    return QColor::fromRgbF(mix(color.redF(), background.redF()), mix(color.greenF(), background.greenF()),
        mix(color.blueF(), background.blueF()));
}

} // namespace Pelorin
