#pragma once
// Small pieces both approval sheets draw: symbol tiles, caption labels, faint read-only text boxes.
#include "Shared/Clock.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>

namespace Pelorin::ApprovalViewKit {

// A glyph for the designs' symbol names, until the shared icon registry lands.
QString glyph(const QString &symbol);
QLabel *symbolTile(const QString &symbol, int size, QWidget *parent);
QLabel *label(const QString &text, QWidget *parent, const QString &style = {});
// Read-only, selectable, monospaced, on a faint background, at most `maxHeight` tall.
QPlainTextEdit *textBox(const QString &text, int maxHeight, bool wrap, QWidget *parent);
// Never default, never auto-default: Return answers nothing.
QPushButton *button(const QString &text, QWidget *parent);
// Calls `tick` once a second on `clock` for as long as `owner` lives; `timer` (a member of `owner`) holds
// the running wait.
void everySecond(
    Clock &clock, QObject *owner, std::unique_ptr<Clock::Timer> &timer, std::function<void()> tick);

inline const QString orange = QStringLiteral("#d97706");
inline const QString red = QStringLiteral("#b3261e");
inline const QString secondary = QStringLiteral("palette(placeholder-text)");

} // namespace Pelorin::ApprovalViewKit
