#include "Widgets/ChatText.h"

#include <QTextDocument>

#include <cmath>

namespace Pelorin {

ChatText::ChatText(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    viewport()->setAutoFillBackground(false);
    // A text that grows at its end keeps its top left: a taller widget paints only what it gained.
    setAttribute(Qt::WA_StaticContents);
    viewport()->setAttribute(Qt::WA_StaticContents);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    // Written by the program only: an undo history would keep every write of a growing reply.
    document()->setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this,
        [this](const QUrl &url) { Q_EMIT linkActivated(url.toString(QUrl::PrettyDecoded)); });
}

int ChatText::heightForWidth(int width) const
{
    // Laying the document out is the costly part: once per width and revision.
    QTextDocument *doc = document();
    if (width == m_heightWidth && doc->revision() == m_heightRevision)
        return m_height;
    // Setting a width lays the whole document out again, even the same width: only a new one is
    // set. It stays: the widget is nearly always given the width it was measured at next; when it
    // is not, painting puts its own back.
    if (doc->textWidth() != width)
        doc->setTextWidth(width);
    m_height = int(std::ceil(doc->size().height())) + 2;
    m_heightWidth = width;
    m_heightRevision = doc->revision();
    return m_height;
}

int ChatText::hintWidth() const
{
    // The width the document is laid out at: another would lay it all out again.
    const qreal laid = document()->textWidth();
    return laid > 0 ? int(laid) : std::max(100, viewport()->width());
}

int ChatText::hintHeight() const
{
    // Before it is given a width, a layout asks for hints it replaces with the height for the
    // width it then gives: laying the whole document out at a guessed width would be wasted.
    if (document()->textWidth() <= 0)
        return fontMetrics().lineSpacing() * document()->blockCount();
    return heightForWidth(hintWidth());
}

QSize ChatText::sizeHint() const
{
    return { hintWidth(), hintHeight() };
}

QSize ChatText::minimumSizeHint() const
{
    return { 60, hintHeight() };
}

void ChatText::paintEvent(QPaintEvent *event)
{
    const int width = viewport()->width();
    if (document()->textWidth() != width)
        document()->setTextWidth(width);
    QTextBrowser::paintEvent(event);
}

void ChatText::documentWritten()
{
    m_heightWidth = -1;
    updateGeometry();
}

} // namespace Pelorin

#include "moc_ChatText.cpp"
