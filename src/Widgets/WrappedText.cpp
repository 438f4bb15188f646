#include "Widgets/WrappedText.h"

namespace Pelorin {

WrappedText::WrappedText(const QString &text, QWidget *parent)
    : ChatText(parent)
{
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setText(text);
}

void WrappedText::setText(const QString &text)
{
    m_text = text;
    setPlainText(text);
    documentWritten();
}

} // namespace Pelorin

#include "moc_WrappedText.cpp"
