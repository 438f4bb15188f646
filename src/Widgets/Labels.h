#pragma once
// Small label and separator pieces the pages build their cards and sheets from.
#include <QColor>
#include <QFont>

class QFrame;
class QLabel;
class QString;

namespace Pelorin {

// A plain-text label in the body font scaled by `scale`, of `weight`, in `color` when one is given.
QLabel *textLabel(
    const QString &text, double scale = 1.0, QFont::Weight weight = QFont::Normal, const QColor &color = {});
// A one-pixel horizontal rule in the palette's mid colour.
QFrame *separatorLine();

} // namespace Pelorin
