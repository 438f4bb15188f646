#pragma once
// Small widget helpers the editor's tabs share.
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QWidget;

namespace Pelorin::WFPaneWidgets {

// A wrapping note in the secondary colour.
QLabel *note(const QString &text, QWidget *parent);
// Sets the text only when it differs, without a change signal, so the caret stays.
void setText(QLineEdit *field, const QString &text);
// Chooses the entry holding `value`, without a change signal.
void setCombo(QComboBox *combo, const QString &value);
// `content` in a frameless scroll area that fills `owner`.
QScrollArea *scroll(QWidget *owner, QWidget *content);

} // namespace Pelorin::WFPaneWidgets
