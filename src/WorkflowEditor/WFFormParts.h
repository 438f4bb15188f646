#pragma once
// Small pieces the step form's widgets share: coloured and secondary labels, and setting an
// editor's text without it telling of an edit.
#include <QColor>
#include <QPalette>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace Pelorin {

inline constexpr QColor FormErrorColor(0xE0, 0x3E, 0x3E);

// Text of one colour: the palette's, not a style sheet's, which would be parsed and matched for each
// widget as the form is built and again at each paint.
void formTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color);
// A word-wrapped plain-text label: the form shows the runner's diagnostics and imported files' texts.
QLabel *formWrapLabel(const QString &text, QWidget *parent);
// A word-wrapped plain-text label in the secondary colour, a caption's size unless `caption` is false.
QLabel *formSecondary(const QString &text, QWidget *parent, bool caption = true);
// Keeps a field showing the document's `text` without moving its cursor needlessly; a text too long
// to edit shows its start, read-only (Widgets/StoredTextEdit.h), and no start is written back.
void formSetText(QLineEdit *field, const QString &text);
void formSetPlain(QPlainTextEdit *field, const QString &text);

} // namespace Pelorin
