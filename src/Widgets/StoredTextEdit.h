#pragma once
// A stored text from outside (a prompt, a rule, a request body the runner keeps) put into an editor
// that Save then reads back, so that it opens and resizes in time whatever the text's shape. Every
// editor that opens such a text takes it through here; setPlainText() or setText() of the whole
// text is the way that froze the window (an Outside does not convert to the QString they take, and
// scripts/check-wire-shown refuses its wire() form handed to them).
//
// Wrapping at words lays out a run it cannot break in quadratic time (a megabyte on one line held
// the window for 84 s, and 27 s at each resize), so past StoredText::unbrokenRunLimit characters of
// one run the editor wraps anywhere. A paragraph past StoredText::editableLineLimit characters is
// laid out whole at the opening and again at each keystroke, and a text past
// StoredText::editableLimit takes a second to open: the editor then shows its start, read-only,
// with a tooltip saying Save keeps the whole, and the set returns false. The caller then keeps the
// stored text as it is and sends that: it reads the editor back only while it is not read-only.
//
// An editor is read back through storedTextOf(), never toPlainText(), which turns a no-break space
// into a space and a line separator into a line break. The editor holds each direction control of
// the text (U+202A…U+202E, U+2066…U+2069) as its code ("⟨U+202E⟩"), which reads back as the
// character: an override the text left open reversed what the user typed after it. A "⟨U+" of
// the text is held as "⟨U+27E8⟩U+" so that it reads back as itself.
#include <QString>
#include <QTextOption>
#include <QtGlobal>

class QInputDialog;
class QLineEdit;
class QPlainTextEdit;

namespace Pelorin {

class Outside;

namespace StoredText {
inline constexpr qsizetype unbrokenRunLimit = 10'000;
inline constexpr qsizetype editableLineLimit = 100'000;
inline constexpr qsizetype editableLimit = 2'000'000;
} // namespace StoredText

// True when `editor` holds the whole text to edit.
bool setStoredText(QPlainTextEdit *editor, const Outside &text);
// The same for a one-line field, which lays out its whole text at the opening and at each
// keystroke (a megabyte's value: 0.5 s each): past StoredText::editableLineLimit characters, or past
// the field's maxLength(), it shows the text's start, read-only, and returns false.
bool setStoredText(QLineEdit *field, const Outside &text);

// What `editor` holds, to save: the stored text as it was given while the editor shows it as set
// (unedited, or edited back, or its start read-only), so an untouched text goes back as the same
// characters, CR LF and U+2029 among them. Once edited, every character as the editor holds it
// with each paragraph break read as "\n" (the editor keeps no other kind, so a CR, a CR LF and a
// U+2029 it was given come back as "\n"); a no-break space and a line separator stay as they are.
QString storedTextOf(const QPlainTextEdit *editor);

// For a form that puts its texts back into its editors at each change: sets `text` as
// setStoredText() does unless the editor shows it already (the start of it, read-only, or the
// whole as given or as the user edited it), so an edit keeps its cursor and a text too long to edit
// is not laid out again. The caller reads an editor back only while it is not read-only.
void keepStoredText(QPlainTextEdit *editor, const Outside &text);
void keepStoredText(QLineEdit *field, const Outside &text);

// What a one-line `field` holds, to save: the whole stored text while it shows its start
// read-only, else its text; for a form that reads every field back when any one is edited.
QString storedTextOf(const QLineEdit *field);

// A text prompt opened on a stored text (a name to rename): its field takes the text as
// setStoredText() does, so a text too long for the field shows its start, read-only. Its answer is
// storedTextOf(prompt) once accepted, never textValue(), which is what the field shows.
bool setStoredText(QInputDialog *prompt, const Outside &text);
QString storedTextOf(const QInputDialog *prompt);

// A text already bounded to its shown start, to read and not edit: set read-only, wrapped
// anywhere where one run is past StoredText::unbrokenRunLimit, as an editor would be.
void setShownText(QPlainTextEdit *viewer, const QString &shown);
// How a viewer of another kind wraps `shown`: at words, or anywhere where one run is past
// StoredText::unbrokenRunLimit.
QTextOption::WrapMode shownWrapMode(QStringView shown);

} // namespace Pelorin
