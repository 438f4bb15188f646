#include "Widgets/WrappedText.h"

#include "Shared/OutsideText.h"
#include "Widgets/StoredTextEdit.h"

namespace Pelorin {

WrappedText::WrappedText(const ShownText &text, QWidget *parent)
    : ChatText(parent)
{
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setText(text);
}

void WrappedText::setWhole(const QString &text)
{
    m_text = text;
    // Its start, bounded: a megabyte laid out at words held the window for minutes.
    const QString shown = OutsideText::shownPart(text, OutsideText::detailLimit, OutsideText::detailLines);
    setWordWrapMode(shownWrapMode(shown));
    setPlainText(shown);
    documentWritten();
}

} // namespace Pelorin

#include "moc_WrappedText.cpp"
