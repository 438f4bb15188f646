#pragma once
// Small pieces both approval sheets draw: symbol tiles, caption labels, faint read-only text boxes.
#include "Shared/Clock.h"
#include "Shared/JSONValue.h"
#include "Widgets/ApprovedTextBox.h"
#include "Widgets/CommandConfirmation.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <functional>

namespace Pelorin::ApprovalViewKit {

// A glyph for the designs' symbol names, until the shared icon registry lands.
QString glyph(const QString &symbol);
QLabel *symbolTile(const QString &symbol, int size, QWidget *parent);
QLabel *label(const QString &text, QWidget *parent, const QString &style = {});

// The most an approval's text box shows of a value (a sheet of three boxes stays under 100 ms).
inline constexpr qsizetype shownValueLimit = ApprovedTextBox::shownLimit;
// As much of `value` as a box needs to show its first `limit` characters and to know it goes on
// (OutsideText::exactStart).
QString valueStart(const QString &value, qsizetype limit = shownValueLimit);
// `value` with each string and array cut as valueStart() cuts a text: written out in any form, it
// starts as the whole does for at least `limit` characters, and is longer when the whole is.
JSONValue valueStart(const JSONValue &value, qsizetype limit = shownValueLimit);

// An approved value in the approvals' box (ApprovedTextBox), monospaced on a faint background, left
// to right, as tall as its wrapped lines up to `maxHeight`; "Copy All" copies `whole`, the value as
// the runner sent it.
class TextBox : public ApprovedTextBox
{
public:
    ApprovedTextView *view() const;

    TextBox(const QString &shown, const QString &whole, int maxHeight, bool wrap, QWidget *parent,
        qsizetype limit = shownValueLimit);
    // `whole` made only when copied, where writing it out costs.
    TextBox(const QString &shown, std::function<QString()> whole, int maxHeight, bool wrap, QWidget *parent,
        qsizetype limit = shownValueLimit);
};
TextBox *textBox(const QString &shown, const QString &whole, int maxHeight, bool wrap, QWidget *parent,
    qsizetype limit = shownValueLimit);
TextBox *textBox(const QString &shown, std::function<QString()> whole, int maxHeight, bool wrap,
    QWidget *parent, qsizetype limit = shownValueLimit);
// Never default, never auto-default: Return answers nothing.
QPushButton *button(const QString &text, QWidget *parent);
// The approvals' compact look of a button.
void compact(QPushButton *button);
// Calls `tick` once a second on `clock` for as long as `owner` lives; `timer` (a member of `owner`) holds
// the running wait.
void everySecond(
    Clock &clock, QObject *owner, std::unique_ptr<Clock::Timer> &timer, std::function<void()> tick);

inline const QString orange = QStringLiteral("#d97706");
inline const QString red = QStringLiteral("#b3261e");
inline const QString secondary = QStringLiteral("palette(placeholder-text)");

} // namespace Pelorin::ApprovalViewKit
