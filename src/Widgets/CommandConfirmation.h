#pragma once
// The window-modal question before a command from outside runs: `question` above the command as
// written, in the approvals' read-only monospaced box (ApprovedTextBox: a megabyte shows its start,
// says so, and copies whole) with every line in sight (it scrolls past a dozen), the `action` button
// and Cancel, which is the default. Nothing in the command is read as markup;
// "\n" starts a line, and every character that could draw nothing or pass for another shows as its
// code, so what runs is what the box shows. The dialog deletes itself once it has finished.
#include "Shared/ShownText.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>

class QPushButton;

namespace Pelorin {

class ApprovedTextBox;

// The approvals' read-only box of a value: selectable, wrapping anywhere, laid out left to right
// whatever its first letter (each line a paragraph of its own), and as tall as its lines wrapped
// at its width, up to `mostLines` of them and `mostHeight` pixels; past that it scrolls.
class ApprovedTextView : public QPlainTextEdit
{
public:
    explicit ApprovedTextView(int mostLines, int mostHeight = QWIDGETSIZE_MAX, QWidget *parent = nullptr);

    void setMostLines(int lines);

    // Every paragraph of `box` left to right: one that took its direction from a Hebrew first
    // letter put the command's words in another order, with `rm` read as an argument.
    static void showLeftToRight(QPlainTextEdit *box);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    qreal linesHeight() const;
    void fit();

    int m_mostLines;
    int m_mostHeight;
};

class CommandConfirmation : public QDialog
{
    Q_OBJECT
public:
    CommandConfirmation(const ShownText &title, const ShownText &question, const QString &command,
        const ShownText &action, QWidget *parent);

    QPlainTextEdit *commandView() const { return m_command; }
    ApprovedTextBox *commandBox() const { return m_box; }
    QPushButton *actionButton() const { return m_action; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The command as the box shows it: "\n" and tabs kept; every other break ("\r", U+0085, U+2028,
    // U+2029), control, format, default-ignorable, unassigned, private-use or lone surrogate code
    // point, every space but U+0020, and "⟨" itself as its code ("⟨U+202E⟩"); each line laid out in
    // the order its characters run, right-to-left letters too. Two different commands never show alike. The
    // one formatter of what the user approves (OutsideText::shownExactly): every command, path, URL or
    // argument shown for approval.
    static QString shownText(const QString &command);

private:
    QPlainTextEdit *m_command;
    ApprovedTextBox *m_box;
    QPushButton *m_action;
    QPushButton *m_cancel;
};

// A command from outside on at most `lines` lines at the label's width, shown as
// CommandConfirmation::shownText() shows it: plain, selectable, wrapping anywhere, each line laid
// out in the order its characters run (OutsideText::inRunOrder), and cut in the middle with "…" when it needs
// more lines, so its start and its end stay in sight. command() is the command as set.
class CommandLineLabel : public QLabel
{
public:
    explicit CommandLineLabel(int lines, QWidget *parent = nullptr);

    void setCommand(const QString &command);
    // A line already in the form the formatter shows (a command after "$ ", a text in quotes),
    // laid out and cut as a command is; a code ("⟨U+202E⟩") is kept or cut whole.
    void setShown(const QString &shown);
    const QString &command() const { return m_command; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();
    void format(qsizetype room);

    int m_lines;
    QString m_command;
    // The command as shown, or of a long one its two ends, as far as `room` characters could show.
    QString m_shown;
    QList<qsizetype> m_starts; // where each of those characters starts in m_shown
    static constexpr qsizetype shownAsSet = -2;
    // Code units formatted from each end; the whole command when -1, shown as set when shownAsSet.
    qsizetype m_formatted = 0;
    int m_fittedWidth = -1;
};

} // namespace Pelorin
