#include "RunnerAgent/RunnerMarkdownView.h"

#include "Shared/OutsideText.h"
#include "Widgets/ChatText.h"
#include "Widgets/InlineText.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>
#include <span>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using Block = MarkdownBlocks::Block;

// shownPart() reads no further than one character past its limit (and a CR LF's LF).
constexpr qsizetype runnerShownSource = OutsideText::detailLimit + 2;

// What a reply shows of its text: shownPart()'s start, cut again where a run of characters without
// a blank grows past a label's limit. The layout breaks such a run anywhere at a cost that grows
// faster than its length: twenty thousand characters of one token held the window for most of a
// second, and again at each resize.
QString runnerShownReply(QStringView source)
{
    QString shown = OutsideText::shownPart(source, OutsideText::detailLimit, OutsideText::detailLines);
    qsizetype run = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        run = shown[i].isSpace() ? 0 : run + 1;
        if (run <= OutsideText::shownLimit)
            continue;
        shown.truncate(i > 0 && shown[i - 1].isHighSurrogate() ? i - 1 : i);
        shown.append(u'…');
        break;
    }
    return shown;
}

// A reply's blocks top-down, each at its own height for the width. A block that grew asks its
// column for a new layout before the row is given its new height: a box layout would squeeze the
// biggest block into the old height meanwhile, moving and repainting every block below it, and a
// widget resized then keeps the list from moving the row's pixels when it scrolls. Here the last
// blocks are cut at the bottom until the new height comes, and the blocks above stay where they are.
class RunnerBlockColumn : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        const QRect area = contentsRect();
        int y = area.top();
        for (int index = 0; index < count(); ++index) {
            QLayoutItem *item = itemAt(index);
            if (item->isEmpty())
                continue;
            const int height
                = item->hasHeightForWidth() ? item->heightForWidth(area.width()) : item->sizeHint().height();
            const int room = std::max(0, area.bottom() + 1 - y);
            item->setGeometry(QRect(area.left(), y, area.width(), std::min(height, room)));
            y += height + spacing();
        }
    }
};

// A line feed inside a block breaks the line, not the block.
QList<InlineRun> runnerRowRuns(const QString &text)
{
    QList<InlineRun> runs = InlineMarkdown::parse(text);
    for (InlineRun &run : runs)
        run.text.replace(u'\n', QChar::LineSeparator);
    return runs;
}

// Writes `blocks` from `from` on, one text block each, over a document holding the first `from`.
void runnerRowWriteText(ChatText &view, std::span<const Block> blocks, qsizetype from)
{
    QTextDocument &document = *view.document();
    QTextCursor cursor(&document);
    // One edit: the layout hears of the change once, not after every run.
    cursor.beginEditBlock();
    if (from == 0) {
        document.clear();
        document.setDefaultFont(view.font());
    } else {
        // The kept blocks stay laid out: only what follows them is removed and written.
        const QTextBlock kept = document.findBlockByNumber(int(from - 1));
        cursor.setPosition(kept.position() + kept.length() - 1);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    QTextCharFormat base;
    base.setFont(view.font());
    for (qsizetype index = from; index < qsizetype(blocks.size()); ++index) {
        const Block &block = blocks[size_t(index)];
        const bool first = index == 0;
        QTextBlockFormat format;
        if (!first)
            format.setTopMargin(6);
        QTextCharFormat lineBase = base;
        if (block.kind == Block::Kind::Heading) {
            QFont headline = view.font();
            headline.setWeight(QFont::DemiBold);
            headline.setPointSizeF(headline.pointSizeF() * 1.08);
            lineBase.setFont(headline);
        }
        if (block.kind == Block::Kind::ListItem) {
            format.setLeftMargin(14);
            format.setTextIndent(-14);
        }
        if (first)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format);
        if (block.kind == Block::Kind::ListItem) {
            QTextCharFormat mark = base;
            mark.setForeground(Theme::secondaryLabel());
            cursor.insertText(u"•  "_s, mark);
        }
        InlineText::insertRuns(cursor, runnerRowRuns(block.text), lineBase, view.palette());
    }
    cursor.endEditBlock();
    view.documentWritten();
}

} // namespace

RunnerCodeBlock::RunnerCodeBlock(QWidget *parent)
    : ChatText(parent)
{
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFont(Theme::callout(font(), true));
    for (QTextDocument *document : { document(), &m_measure }) {
        document->setDocumentMargin(8);
        document->setUndoRedoEnabled(false);
    }
    QTextOption wrap = m_measure.defaultTextOption();
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_measure.setDefaultTextOption(wrap);
    m_measure.setDefaultFont(font());
}

void RunnerCodeBlock::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    // Its start, bounded: a megabyte of code is never laid out whole; code() keeps it all.
    const QString shown = OutsideText::shownPart(code, OutsideText::detailLimit, OutsideText::detailLines);
    if (shown == m_shown)
        return;
    const QTextOption::WrapMode wrap = shownWrapMode(shown);
    if (wordWrapMode() != wrap) {
        setWordWrapMode(wrap);
        QTextOption option = m_measure.defaultTextOption();
        option.setWrapMode(wrap);
        m_measure.setDefaultTextOption(option);
    }
    // A block that grows (a streamed reply's) gains its tail; the view's cursor stays out of it.
    for (QTextDocument *document : { document(), &m_measure }) {
        QTextCursor cursor(document);
        if (!m_shown.isEmpty() && shown.startsWith(m_shown)) {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringView(shown).sliced(m_shown.size()).toString());
        } else {
            document->setPlainText(shown);
        }
    }
    m_shown = shown;
    m_measuredWidth = -1;
    documentWritten();
}

int RunnerCodeBlock::heightForWidth(int width) const
{
    if (width != m_measuredWidth) {
        m_measure.setTextWidth(width);
        m_measuredHeight = int(std::ceil(m_measure.size().height())) + 2;
        m_measuredWidth = width;
    }
    return m_measuredHeight;
}

void RunnerCodeBlock::changeEvent(QEvent *event)
{
    ChatText::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_measure.setDefaultFont(font());
        m_measuredWidth = -1;
    }
}

void RunnerCodeBlock::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(viewport()->rect()), 6, 6);
        p.fillPath(path, Theme::withAlpha(Theme::quaternaryFill(), 0.5));
    }
    ChatText::paintEvent(event);
}

RunnerMarkdownView::RunnerMarkdownView(QWidget *parent)
    : QWidget(parent)
    , m_column(new RunnerBlockColumn(this))
{
    // Its blocks are laid out from the top: a text that grows paints only what it gained.
    setAttribute(Qt::WA_StaticContents);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
}

void RunnerMarkdownView::setText(const Outside &text)
{
    m_source = text.wire().first(std::min(text.wire().size(), runnerShownSource));
    showSource();
}

void RunnerMarkdownView::replaceTail(qsizetype kept, QStringView tail)
{
    // Past the start that is shown, a change shows nothing new.
    if (kept >= runnerShownSource && !m_segments.isEmpty())
        return;
    m_source.truncate(kept);
    m_source.append(tail.first(std::min(tail.size(), runnerShownSource - m_source.size())));
    showSource();
}

void RunnerMarkdownView::showSource()
{
    QString shown = runnerShownReply(m_source);
    if (shown == m_text && !m_segments.isEmpty())
        return;
    const qsizetype kept
        = std::mismatch(m_text.cbegin(), m_text.cend(), shown.cbegin(), shown.cend()).first - m_text.cbegin();
    m_text = std::move(shown);
    reread(kept);
}

void RunnerMarkdownView::reread(qsizetype kept)
{
    // A text that still holds its last resume point is read on from there; the blocks before stay.
    const MarkdownBlocks::Resume from
        = !m_segments.isEmpty() && kept >= m_resume.offset ? m_resume : MarkdownBlocks::Resume {};
    MarkdownBlocks::Resume resume;
    QList<Block> read = MarkdownBlocks::blocks(
        QStringView(m_text).sliced(from.offset), MarkdownBlocks::Grammar::DesktopAgent, resume);
    m_resume = resume.offset > 0
        ? MarkdownBlocks::Resume { from.offset + resume.offset, from.blocks + resume.blocks }
        : from;
    // The first block unlike the one shown; the blocks from it on are replaced.
    qsizetype changed = from.blocks;
    while (changed - from.blocks < read.size() && changed < m_blocks.size()
        && read[changed - from.blocks] == m_blocks[changed])
        ++changed;
    m_rebuilt = 0;
    if (changed == m_blocks.size() && changed - from.blocks == read.size() && !m_segments.isEmpty())
        return;
    // The blocks replaced, for the segments that show some of them again further on.
    QList<Block> replaced;
    replaced.reserve(m_blocks.size() - changed);
    for (qsizetype index = changed; index < m_blocks.size(); ++index)
        replaced.append(std::move(m_blocks[index]));
    m_blocks.resize(changed);
    for (qsizetype index = changed - from.blocks; index < read.size(); ++index)
        m_blocks.append(std::move(read[index]));
    const auto shownBlock = [&](qsizetype index) -> const Block & {
        return index < changed ? m_blocks[index] : replaced[index - changed];
    };

    // The segments from the one holding the block before the change are cut anew (a text segment
    // takes in the text blocks that follow it); those before it keep their widgets as they are.
    qsizetype first = 0;
    while (first < m_segments.size() && m_segments[first].first + m_segments[first].count < changed)
        ++first;
    const QList<Segment> shown = m_segments.sliced(first);
    m_segments.resize(first);
    for (qsizetype index = shown.isEmpty() ? 0 : shown.constFirst().first; index < m_blocks.size(); ++index) {
        const bool code = m_blocks[index].kind == Block::Kind::Code;
        if (m_segments.size() == first || code || m_segments.constLast().code)
            m_segments.append(Segment { code, index, 0 });
        ++m_segments.last().count;
    }
    for (qsizetype index = first; index < m_widgets.size(); ++index) {
        const Segment &was = shown[index - first];
        if (index >= m_segments.size() || m_segments[index].code != was.code) {
            for (qsizetype extra = m_widgets.size() - 1; extra >= index; --extra)
                delete m_widgets.takeAt(extra);
            break;
        }
        const Segment &next = m_segments[index];
        // The blocks it shows first stay: those before the change, when it still starts where it
        // did, and those it shows again.
        qsizetype same
            = next.first == was.first ? std::clamp(changed - next.first, qsizetype(0), was.count) : 0;
        while (same < next.count && same < was.count
            && m_blocks[next.first + same] == shownBlock(was.first + same))
            ++same;
        if (same == next.count && same == was.count)
            continue;
        // The document holds one text block per block shown, unless a text brought its own breaks.
        const bool oneEach
            = next.code || static_cast<ChatText *>(m_widgets[index])->document()->blockCount() == was.count;
        write(m_widgets[index], next, oneEach ? same : 0);
    }
    for (qsizetype index = m_widgets.size(); index < m_segments.size(); ++index) {
        QWidget *widget = build(m_segments[index].code);
        write(widget, m_segments[index], 0);
        m_column->addWidget(widget);
        m_widgets.append(widget);
        ++m_rebuilt;
    }
    updateGeometry();
}

QWidget *RunnerMarkdownView::build(bool code)
{
    if (code)
        return new RunnerCodeBlock(this);
    auto *text = new ChatText(this);
    connect(text, &ChatText::linkActivated, this, &RunnerMarkdownView::linkActivated);
    return text;
}

void RunnerMarkdownView::write(QWidget *widget, const Segment &segment, qsizetype from)
{
    if (segment.code) {
        static_cast<RunnerCodeBlock *>(widget)->setCode(m_blocks[segment.first].text);
        return;
    }
    runnerRowWriteText(*static_cast<ChatText *>(widget),
        std::span<const Block>(m_blocks.cbegin() + segment.first, size_t(segment.count)), from);
}

QString RunnerMarkdownView::shownText() const
{
    QStringList parts;
    for (QWidget *widget : m_widgets) {
        if (auto *code = qobject_cast<RunnerCodeBlock *>(widget))
            parts.append(code->code());
        else
            parts.append(static_cast<ChatText *>(widget)->toPlainText().replace(QChar::LineSeparator, u'\n'));
    }
    return parts.join(u'\n');
}

} // namespace Pelorin
