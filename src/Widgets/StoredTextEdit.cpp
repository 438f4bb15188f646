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
    editor->setPlainText(whole ? text : stored.shown(OutsideText::detailLimit, OutsideText::detailLines));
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
    return held;
}

bool setStoredText(QLineEdit *field, const Outside &stored)
{
    const QString &text = stored.wire();
    // A field cuts what it is given at its maxLength() (32,767 unless set): an edit would then
    // send the cut text, so a text past it shows its start read-only too.
    const bool whole = text.size() <= std::min<qsizetype>(StoredText::editableLineLimit, field->maxLength());
    field->setReadOnly(!whole);
    field->setToolTip(whole ? QString() : keptWholeNote());
    field->setProperty(startOfProperty, whole ? QVariant() : QVariant(text));
    field->setText(whole ? text : stored.shown(OutsideText::shownLimit, 1));
    return whole;
}

QString storedTextOf(const QLineEdit *field)
{
    const QVariant startOf = field->property(startOfProperty);
    return startOf.isValid() ? startOf.toString() : field->text();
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
    if (!showsAlready(field, text.wire(), field->text()))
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
