#pragma once
// The window-modal question before a command from outside runs: `question` above the command shown
// whole, as written, in a read-only monospaced box with every line in sight (it scrolls past a dozen),
// the `action` button and Cancel, which is the default. Nothing in the command is read as markup; a
// line break of any kind starts a line, and a control or invisible formatting character shows as its
// code, so what runs is what the box shows. The dialog deletes itself once it has finished.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace Pelorin {

class CommandConfirmation : public QDialog
{
    Q_OBJECT
public:
    CommandConfirmation(const QString &title, const QString &question, const QString &command,
        const QString &action, QWidget *parent);

    QPlainTextEdit *commandView() const { return m_command; }
    QPushButton *actionButton() const { return m_action; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The command as the box shows it: one line per line break ("\r\n", "\r", "\n", U+0085, U+2028,
    // U+2029); tabs kept; any other control, bidirectional or zero-width character as "⟨U+202E⟩".
    static QString shownText(const QString &command);

private:
    QPlainTextEdit *m_command;
    QPushButton *m_action;
    QPushButton *m_cancel;
};

} // namespace Pelorin
