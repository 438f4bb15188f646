#include "Widgets/ChatText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

namespace Pelorin {

namespace {

// How much of a text's end keeps its shaped glyphs: more than a panel shows, bounded because the
// glyphs cost memory per character.
constexpr int chatTextShapedBlocks = 64;
constexpr int chatTextShapedChars = 32 * 1024;

} // namespace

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
    // The widget is as tall as its document and never scrolls, yet the text edit sets its hidden
    // scroll bars' ranges again (measuring them through the style) on every change of the
    // document's size: each write of a growing reply. A resize still sets them.
    for (QObject *control : findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->inherits("QWidgetTextControl")) {
            disconnect(control, SIGNAL(documentSizeChanged(QSizeF)), this, nullptr);
            m_control = control;
        }
    }
    connect(document(), &QTextDocument::contentsChange, this, [this](int from) { noteChange(from); });
    // The layout asks to repaint a changed block from its top, or from the text's top when one of
    // its checkpoints falls on the block; the lines above the change look as they did. Its requests
    // go through the text control from the first line that changed.
    const int repaint = m_control ? m_control->metaObject()->indexOfSignal("updateRequest(QRectF)") : -1;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    if (repaint >= 0 && disconnect(layout, SIGNAL(update(QRectF)), m_control, nullptr)) {
        m_repaint = m_control->metaObject()->method(repaint);
        connect(layout, &QAbstractTextDocumentLayout::update, this, &ChatText::repaintLaidOut);
        connect(document(), &QTextDocument::contentsChanged, this, [this] { m_change.reset(); });
    }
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

ChatText::LaidLine ChatText::laidLine(const QTextLayout &layout, int index)
{
    const QTextLine line = layout.lineAt(index);
    return { line.textStart(), line.textLength(), layout.position() + line.position() };
}

void ChatText::noteChange(int from)
{
    // Before the layout hears of the change: the blocks written keep their glyphs from their first
    // layout on, and the changed block's lines are still those laid out before.
    keepShapedTail();
    m_change.reset();
    const QTextBlock block = document()->findBlock(from);
    if (!block.isValid())
        return;
    Change change { block.position(), {} };
    const QTextLayout &layout = *block.layout();
    for (int index = 0; index < layout.lineCount(); ++index) {
        const LaidLine line = laidLine(layout, index);
        if (line.start > from - block.position())
            break;
        change.lines.append(line);
    }
    if (!change.lines.isEmpty())
        m_change = std::move(change);
}

void ChatText::repaintLaidOut(const QRectF &rect)
{
    QRectF dirty = rect;
    const std::optional<Change> change = std::exchange(m_change, std::nullopt);
    const QTextBlock block = change ? document()->findBlock(change->blockPosition) : QTextBlock();
    // In a plain flow of blocks only: a table's other cells or a float may move with the block.
    if (rect.isValid() && block.isValid() && block.position() == change->blockPosition
        && document()->rootFrame()->childFrames().isEmpty()) {
        const QTextLayout &layout = *block.layout();
        const int count = std::min(layout.lineCount(), int(change->lines.size()));
        // The line before the one the change starts in may take words of it or give its own; a
        // line that kept its text and place looks as it did.
        int first = 0;
        while (first < count - 1 && laidLine(layout, first) == change->lines[first])
            ++first;
        const qreal top = first < layout.lineCount() ? laidLine(layout, first).at.y() : rect.top();
        if (top > rect.top() && top < rect.bottom())
            dirty.setTop(top);
    }
    m_repaint.invoke(m_control, Qt::DirectConnection, Q_ARG(QRectF, dirty));
}

void ChatText::keepShapedTail()
{
    // A paint shapes the lines it draws again unless their block keeps its glyphs, and a growing
    // text repaints its last lines after every write: its last blocks keep them. Blocks that fall
    // behind free theirs at their next paint.
    QTextBlock block = document()->lastBlock();
    int blocks = 0;
    int chars = 0;
    for (; block.isValid() && blocks < chatTextShapedBlocks; block = block.previous(), ++blocks) {
        chars += block.length();
        if (chars > chatTextShapedChars)
            break;
        block.layout()->setCacheEnabled(true);
    }
    for (; block.isValid() && block.layout()->cacheEnabled(); block = block.previous())
        block.layout()->setCacheEnabled(false);
}

} // namespace Pelorin

#include "moc_ChatText.cpp"
