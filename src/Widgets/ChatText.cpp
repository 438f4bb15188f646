#include "Widgets/ChatText.h"

#include <QAbstractTextDocumentLayout>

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
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this,
        [this](const QUrl &url) { Q_EMIT linkActivated(url.toString(QUrl::PrettyDecoded)); });
}

int ChatText::heightForWidth(int width) const
{
    // Laying the document out is the costly part: once per width and revision.
    QTextDocument *doc = document();
    if (width == m_heightWidth && doc->revision() == m_heightRevision)
        return m_height;
    const qreal old = doc->textWidth();
    doc->setTextWidth(width);
    m_height = int(std::ceil(doc->size().height())) + 2;
    if (old != width)
        doc->setTextWidth(old);
    m_heightWidth = width;
    m_heightRevision = doc->revision();
    return m_height;
}

QSize ChatText::sizeHint() const
{
    const int width = std::max(100, viewport()->width());
    return { width, heightForWidth(width) };
}

QSize ChatText::minimumSizeHint() const
{
    return { 60, heightForWidth(std::max(100, width())) };
}

void ChatText::documentWritten()
{
    m_heightWidth = -1;
    updateGeometry();
}

} // namespace Pelorin

#include "moc_ChatText.cpp"
