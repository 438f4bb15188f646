#pragma once
// Small pieces both agent chats draw: the agent's round avatar, the user's message bubble, a tinted
// symbol and the borderless icon buttons of the composers and headers.
#include "Shared/ShownText.h"

#include <QColor>
#include <QGradientStops>

class QLabel;
class QString;
class QToolButton;
class QWidget;

namespace Pelorin::ChatPieces {

// `symbol` in white, centred on a circle of `size` filled with a diagonal gradient of `stops`.
QWidget *avatar(int size, const QString &symbol, const QGradientStops &stops);
// The user's message as plain, selectable, wrapping text in white on the accent colour, `opacity`
// of it (a message still being sent is paler). The caller lays it out on the right of the row.
// `widest` above 0: it asks for its text's width on one line up to `widest`, and wraps past it.
QLabel *userBubble(const ShownText &text, qreal opacity = 1.0, int widest = 0);
// A symbol of `size` in `tint`, as a fixed-size label.
QLabel *symbol(const QString &name, const QColor &tint, int size);
// Borderless, with the pointing hand, named `name` for accessibility and explained by `tip`.
QToolButton *iconButton(const QString &symbol, const QString &name, const QString &tip);

} // namespace Pelorin::ChatPieces
