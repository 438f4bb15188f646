#include "Widgets/StoredTextEdit.h"

#include "Shared/Outside.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QVariant>

namespace Pelorin {

namespace {

// The stored text an editor shows the start of, read-only, kept on the editor itself (shared, not
// copied); none while it holds its whole text.
constexpr const char *startOfProperty = "pelorinStartOf";
// The text as given to setStoredText(), and what the editor read back just after: while it reads
// back the same, it holds the text unedited. While the text is being set (a reader of textChanged
// reads it then), it has no read-back yet and reads as the text given.
constexpr const char *storedProperty = "pelorinStored";
constexpr const char *asSetProperty = "pelorinAsSet";
constexpr const char *settingProperty = "pelorinSetting";
// Set once the editor holds a stored text's editable form: a text only ever set by hand reads as
// it holds it, a "⟨U+202E⟩" among it included.
constexpr const char *codedProperty = "pelorinCoded";

// The editor's characters as it holds them, each paragraph break "\n".
QString heldText(const QPlainTextEdit *editor)
{
    QString text = editor->document()->toRawText();
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator)
            c = u'\n';
    }
    return text;
}

// Whether `editor` shows `text` already: its start, or the whole as given or edited to.
bool showsAlready(const QObject *editor, const QString &text, const QString &held)
{
    const QVariant startOf = editor->property(startOfProperty);
    return startOf.isValid() ? startOf.toString() == text : held == text;
}

QString keptWholeNote()
{
    return QCoreApplication::translate(
        "StoredText", "Too long to edit here. Save keeps the whole text as it is.");
}

bool isDirectionControl(QChar c)
{
    return (c >= u'\u202A' && c <= u'\u202E') || (c >= u'\u2066' && c <= u'\u2069');
}

constexpr QChar codeOpen = u'⟨';

bool startsCode(QStringView text, qsizetype at)
{
    return text[at] == codeOpen && text.sliced(at + 1).startsWith(u"U+");
}

// The text as an editor holds it: each of its direction controls as its code ("⟨U+202E⟩"), so
// what the user types after an override shows in the order typed, and a "⟨" that would read as
// the start of a code as its own code ("⟨U+27E8⟩"), so the text reads back as it came.
QString editableForm(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isDirectionControl(text[i]) && !startsCode(text, i)) {
            if (!out.isNull())
                out += text[i];
            continue;
        }
        if (out.isNull()) {
            out.reserve(text.size() + 16);
            out += QStringView(text).first(i);
        }
        out += OutsideText::codeOf(text[i].unicode());
    }
    return out.isNull() ? text : out;
}

// What an editor holding editableForm() holds reads as: each of those codes as its character; any
// other text, a code of another character among it, as it is.
QString storedForm(const QString &held)
{
    if (!held.contains(codeOpen))
        return held;
    QString out;
    out.reserve(held.size());
    for (qsizetype i = 0; i < held.size(); ++i) {
        const qsizetype close = startsCode(held, i) ? held.indexOf(u'⟩', i) : -1;
        bool read = false;
        const uint code = close > i + 3 && close <= i + 7
            ? QStringView(held).sliced(i + 3, close - i - 3).toUInt(&read, 16)
            : 0;
        const QChar c { static_cast<char16_t>(code) };
        if (read && code <= 0xffff && (isDirectionControl(c) || c == codeOpen)
            && held.sliced(i, close + 1 - i) == OutsideText::codeOf(code)) {
            out += c;
            i = close;
        } else {
            out += held[i];
        }
    }
    return out;
}

struct Extent
{
    qsizetype longestLine = 0;
    qsizetype longestRun = 0;
};

Extent extentOf(QStringView text)
{
    Extent extent;
    qsizetype line = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        // A paragraph of the editor ends at "\n" and U+2029 only; any blank ends a run.
        if (c == u'\n' || c == QChar::ParagraphSeparator) {
            line = 0;
            run = 0;
            continue;
        }
        extent.longestLine = std::max(extent.longestLine, ++line);
        if (c.isSpace())
            run = 0;
        else
            extent.longestRun = std::max(extent.longestRun, ++run);
    }
    return extent;
}

QTextOption::WrapMode wrapFor(qsizetype longestRun)
{
    return longestRun > StoredText::unbrokenRunLimit ? QTextOption::WrapAnywhere
                                                     : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

} // namespace

bool setStoredText(QPlainTextEdit *editor, const Outside &stored)
{
    const QString &text = stored.wire();
    const Extent extent = extentOf(text);
    const bool whole
        = extent.longestLine <= StoredText::editableLineLimit && text.size() <= StoredText::editableLimit;
    editor->setWordWrapMode(whole ? wrapFor(extent.longestRun) : QTextOption::WrapAnywhere);
    editor->setReadOnly(!whole);
    editor->setToolTip(whole ? QString() : keptWholeNote());
    editor->setProperty(startOfProperty, whole ? QVariant() : QVariant(text));
    editor->setProperty(storedProperty, QVariant(text));
    editor->setProperty(settingProperty, true);
    editor->setProperty(codedProperty, true);
    const QString editable = whole ? editableForm(text) : QString();
    editor->setPlainText(whole ? editable : stored.shown(OutsideText::detailLimit, OutsideText::detailLines));
    editor->setProperty(settingProperty, QVariant());
    const QString asSet = heldText(editor);
    // The same string when nothing was changed, so most texts are held once.
    editor->setProperty(asSetProperty, QVariant(asSet == text ? text : asSet));
    return whole;
}

QString storedTextOf(const QPlainTextEdit *editor)
{
    if (editor->property(settingProperty).toBool())
        return editor->property(storedProperty).toString();
    QString held = heldText(editor);
    const QVariant asSet = editor->property(asSetProperty);
    if (asSet.isValid() && asSet.toString() == held)
        return editor->property(storedProperty).toString();
    return editor->property(codedProperty).toBool() ? storedForm(held) : held;
}

bool setStoredText(QLineEdit *field, const Outside &stored)
{
    const QString &text = stored.wire();
    // A field cuts what it is given at its maxLength() (32,767 unless set): an edit would then
    // send the cut text, so a text past it shows its start read-only too.
    const QString editable = editableForm(text);
    const bool whole
        = editable.size() <= std::min<qsizetype>(StoredText::editableLineLimit, field->maxLength());
    field->setReadOnly(!whole);
    field->setToolTip(whole ? QString() : keptWholeNote());
    field->setProperty(startOfProperty, whole ? QVariant() : QVariant(text));
    field->setProperty(codedProperty, true);
    field->setText(whole ? editable : stored.shown(OutsideText::shownLimit, 1));
    return whole;
}

QString storedTextOf(const QLineEdit *field)
{
    const QVariant startOf = field->property(startOfProperty);
    if (startOf.isValid())
        return startOf.toString();
    return field->property(codedProperty).toBool() ? storedForm(field->text()) : field->text();
}

bool setStoredText(QInputDialog *prompt, const Outside &text)
{
    prompt->setInputMode(QInputDialog::TextInput);
    auto *field = prompt->findChild<QLineEdit *>();
    return field && setStoredText(field, text);
}

QString storedTextOf(const QInputDialog *prompt)
{
    const auto *field = prompt->findChild<QLineEdit *>();
    return field ? storedTextOf(field) : prompt->textValue();
}

void keepStoredText(QPlainTextEdit *editor, const Outside &text)
{
    if (!showsAlready(editor, text.wire(), storedTextOf(editor)))
        setStoredText(editor, text);
}

void keepStoredText(QLineEdit *field, const Outside &text)
{
    if (!showsAlready(field, text.wire(), storedTextOf(field)))
        setStoredText(field, text);
}

void setShownText(QPlainTextEdit *viewer, const QString &shown)
{
    viewer->setReadOnly(true);
    viewer->setWordWrapMode(shownWrapMode(shown));
    viewer->setPlainText(shown);
}

QTextOption::WrapMode shownWrapMode(QStringView shown)
{
    return wrapFor(extentOf(shown).longestRun);
}

} // namespace Pelorin
