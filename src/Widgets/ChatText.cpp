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
    QTextDocument *doc = document();
    const qreal old = doc->textWidth();
    doc->setTextWidth(width);
    const int height = int(std::ceil(doc->size().height()));
    doc->setTextWidth(old);
    return height + 2;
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
    updateGeometry();
}

} // namespace Pelorin
