#pragma once
// A value the user is asked to approve (a command, a path, parameters), in a read-only, selectable
// box: the start of its shown form (CommandConfirmation::shownText), at most `limit` characters. A
// megabyte laid out held the window for seconds at each resize, and wrapping one line without a
// break costs more than its length (10,000 characters take about 15 ms, 20,000 about 50). When cut,
// a plain line under the box says so and "Copy All" copies the value as it came.
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace Pelorin {

class ApprovedTextBox : public QWidget
{
public:
    static constexpr qsizetype shownLimit = 10'000;

    // The beginning of `shown` the box shows: at most its first `limit` characters, then "…" when
    // cut; never inside a surrogate pair or a character's code ("⟨U+202E⟩"), so every character
    // shown stays the one it is.
    static QString shownPart(QStringView shown, qsizetype limit = shownLimit);

    // `edit` shows the part; the box takes it. `shown` may be the shown form of only the value's
    // start (OutsideText::exactStart()): the line then counts only what is shown. `whole` is made
    // only when copied, where writing it out costs.
    ApprovedTextBox(QPlainTextEdit *edit, const QString &shown, std::function<QString()> whole,
        QWidget *parent, qsizetype limit = shownLimit);

    QPlainTextEdit *edit() const { return m_edit; }
    // Null when the box shows the whole value.
    QLabel *shortened() const { return m_shortened; }
    QPushButton *copyAll() const { return m_copyAll; }

private:
    QPlainTextEdit *m_edit;
    QLabel *m_shortened = nullptr;
    QPushButton *m_copyAll = nullptr;
};

} // namespace Pelorin
