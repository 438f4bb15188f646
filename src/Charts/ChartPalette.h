#pragma once
// The eight categorical series colours pages use when they colour series by position.
#include <QColor>
#include <QStringList>

namespace Pelorin::ChartPalette {

extern const QStringList series;
// Any index: taken modulo 8 with a non-negative result (-1 gives the last colour).
QColor color(int index);
// The application's accent colour (the palette's highlight).
QColor accent();
// A hex colour text as an opaque colour, or the accent colour when it does not parse.
QColor fromHex(QStringView text);

} // namespace Pelorin::ChartPalette
