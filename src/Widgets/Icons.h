#pragma once
// One registry from the designs' symbol names ("gearshape", "play.fill", …) to the bundled icons,
// drawn as monochrome shapes in one colour. The table is icons/symbols.txt. Main thread.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Pelorin::Icons {

// Whether a symbol has an icon.
bool has(const QString &symbol);
// The symbol drawn in `tint`; without a tint, in the palette's text colour at paint time (the
// highlighted-text colour for a selected item, the disabled colour when disabled), so it follows
// the colour scheme. An unknown symbol gives an empty icon (and one warning per symbol).
QIcon get(const QString &symbol, const QColor &tint = QColor());
// A pixmap of `size` device-independent pixels for `devicePixelRatio`.
QPixmap pixmap(const QString &symbol, int size, const QColor &tint, qreal devicePixelRatio = 1.0);

} // namespace Pelorin::Icons
