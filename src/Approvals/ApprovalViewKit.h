#pragma once
// Small pieces both approval sheets draw: symbol tiles, caption labels, faint read-only text boxes.
#include "Shared/Clock.h"
#include "Shared/JSONValue.h"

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

// The most an approval's text box shows of a value: a megabyte laid out held the window for seconds
// at each resize, and wrapping one line without a break costs more than its length (10,000
// characters take about 15 ms, 20,000 about 50, so a sheet of three boxes stays under 100 ms).
inline constexpr qsizetype shownValueLimit = 10'000;

// The beginning of `shown` (a value as CommandConfirmation::shownText shows it) a text box shows: at
// most its first `limit` characters, then "…" when cut; never inside a surrogate pair or a character's
// code ("⟨U+202E⟩"), so every character shown stays the one it is.
QString shownValuePart(QStringView shown, qsizetype limit = shownValueLimit);
// As much of `value` as a box needs to show its first `limit` characters and to know it goes on
// (OutsideText::exactStart).
QString valueStart(const QString &value, qsizetype limit = shownValueLimit);
// `value` with each string and array cut as valueStart() cuts a text: written out in any form, it
// starts as the whole does for at least `limit` characters, and is longer when the whole is.
JSONValue valueStart(const JSONValue &value, qsizetype limit = shownValueLimit);

// An approved value in a read-only, selectable, monospaced box on a faint background, at most
// `maxHeight` tall: `shown` as shownValuePart() cuts it to `limit`. When cut, a plain line under the box says
// so and "Copy All" copies `whole`, the value as the runner sent it. `shown` may be the shown form of
// only the value's start (valueStart()): the line then counts only what is shown.
class TextBox : public QWidget
{
public:
    TextBox(const QString &shown, const QString &whole, int maxHeight, bool wrap, QWidget *parent,
        qsizetype limit = shownValueLimit);
    // `whole` made only when copied, where writing it out costs.
    TextBox(const QString &shown, std::function<QString()> whole, int maxHeight, bool wrap, QWidget *parent,
        qsizetype limit = shownValueLimit);

    QPlainTextEdit *edit() const { return m_edit; }
    // Null when the box shows the whole value.
    QLabel *shortened() const { return m_shortened; }
    QPushButton *copyAll() const { return m_copyAll; }

private:
    QPlainTextEdit *m_edit;
    QLabel *m_shortened = nullptr;
    QPushButton *m_copyAll = nullptr;
};
TextBox *textBox(const QString &shown, const QString &whole, int maxHeight, bool wrap, QWidget *parent,
    qsizetype limit = shownValueLimit);
TextBox *textBox(const QString &shown, std::function<QString()> whole, int maxHeight, bool wrap,
    QWidget *parent, qsizetype limit = shownValueLimit);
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
