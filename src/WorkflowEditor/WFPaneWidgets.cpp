/*
 * Builds and fills the small widgets of the tabs, with setters that stay silent so that showing a
 * document is not taken for an edit by the user.
 */
#include "WFPaneWidgets.h"

#include "Shared/Outside.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Pelorin {

QLabel *WFPaneWidgets::note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel otherwise guesses the format, and a text holding tags would be drawn as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
    return label;
}

// A stored text too long to edit shows its start read-only, and the document keeps it whole.
void WFPaneWidgets::setText(QLineEdit *field, const QString &text)
{
    const QSignalBlocker block(field);
    keepStoredText(field, Outside(text));
}

void WFPaneWidgets::setCombo(QComboBox *combo, const QString &value)
{
    const QSignalBlocker block(combo);
    // findData() gives -1 for a value no entry holds, which leaves the combo with nothing chosen.
    combo->setCurrentIndex(combo->findData(value));
}

// The scroll area takes ownership of `content`. `owner` must not have a layout yet, since a widget
// keeps its first one.
QScrollArea *WFPaneWidgets::scroll(QWidget *owner, QWidget *content)
{
    auto *scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    return scroll;
}

} // namespace Pelorin
