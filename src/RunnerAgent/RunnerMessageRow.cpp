#include "RunnerAgent/RunnerMessageRow.h"

#include "RunnerAgent/RunnerChatText.h"
#include "Shared/LocalTools.h"
#include "Widgets/ChatPieces.h"
#include "Widgets/ChatText.h"
#include "Widgets/Icons.h"
#include "Widgets/InlineText.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTransform>
#include <QVBoxLayout>

#include <span>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using Block = MarkdownBlocks::Block;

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

// A short message stays on one line; a long one wraps.
int runnerRowBubbleWidth(const QLabel &bubble, const QString &text)
{
    const QFontMetrics metrics(bubble.font());
    int natural = 0;
    for (const QStringView line : QStringView(text).split(u'\n'))
        natural = std::max(natural, metrics.horizontalAdvance(line.toString()));
    return std::min(natural + 26, 360);
}

QString runnerRowTime(const RunnerAgentMessage &message)
{
    return QLocale().toString(message.createdAt.toLocalTime().time(), QLocale::ShortFormat);
}

QLabel *runnerRowCaption(const QString &text, double scale = 0.85)
{
    QLabel *label = textLabel(text, scale, QFont::Normal, Theme::secondaryLabel());
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// ---- buttons ----

RunnerLinkButton::RunnerLinkButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

QSize RunnerLinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int icon = this->icon().isNull() ? 0 : iconSize().width() + 4;
    return { icon + metrics.horizontalAdvance(text()) + 2, metrics.height() + 2 };
}

void RunnerLinkButton::paintEvent(QPaintEvent *)
{
    // The link colour is read at paint time, so a change of scheme repaints it.
    QPainter p(this);
    const QColor link = palette().color(QPalette::Link);
    int x = 0;
    if (!icon().isNull()) {
        const QSize size = iconSize();
        icon().paint(&p, QRect(QPoint(0, (height() - size.height()) / 2), size));
        x = size.width() + 4;
    }
    p.setPen(isDown() ? link.darker(130) : link);
    p.drawText(rect().adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        p.setPen(QPen(Theme::withAlpha(link, 0.5), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

int RunnerCodeBlock::heightForWidth(int width) const
{
    // The label lays its text out anew on every call, and a layout asks each of a reply's blocks
    // whenever one of them changes.
    if (width != m_measuredWidth || text() != m_measuredText) {
        m_measuredHeight = QLabel::heightForWidth(width);
        m_measuredWidth = width;
        m_measuredText = text();
    }
    return m_measuredHeight;
}

void RunnerCodeBlock::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_measuredWidth = -1;
}

void RunnerCodeBlock::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(path, Theme::withAlpha(Theme::quaternaryFill(), 0.5));
    }
    QLabel::paintEvent(event);
}

RunnerCardHeader::RunnerCardHeader(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize RunnerCardHeader::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void RunnerCardHeader::paintEvent(QPaintEvent *)
{
    if (hasFocus()) {
        QPainter p(this);
        p.setPen(QPen(Theme::withAlpha(Theme::accent(), 0.6), 1));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

// ---- markdown ----

RunnerMarkdownView::RunnerMarkdownView(QWidget *parent)
    : QWidget(parent)
    , m_column(new RunnerBlockColumn(this))
{
    // Its blocks are laid out from the top: a text that grows paints only what it gained.
    setAttribute(Qt::WA_StaticContents);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
}

void RunnerMarkdownView::setText(const QString &text)
{
    if (text == m_text && !m_segments.isEmpty())
        return;
    const qsizetype kept
        = std::mismatch(m_text.cbegin(), m_text.cend(), text.cbegin(), text.cend()).first - m_text.cbegin();
    m_text = text;
    reread(kept);
}

void RunnerMarkdownView::replaceTail(qsizetype kept, QStringView tail)
{
    if (kept == m_text.size() && tail.isEmpty() && !m_segments.isEmpty())
        return;
    // Only this view holds the text: it grows in place.
    m_text.truncate(kept);
    m_text.append(tail);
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
    if (code) {
        auto *block = new RunnerCodeBlock(this);
        block->setTextFormat(Qt::PlainText);
        block->setWordWrap(true);
        block->setTextInteractionFlags(Qt::TextSelectableByMouse);
        block->setFont(Theme::callout(font(), true));
        block->setContentsMargins(8, 8, 8, 8);
        return block;
    }
    auto *text = new ChatText(this);
    connect(text, &ChatText::linkActivated, this, &RunnerMarkdownView::linkActivated);
    return text;
}

void RunnerMarkdownView::write(QWidget *widget, const Segment &segment, qsizetype from)
{
    if (segment.code) {
        static_cast<QLabel *>(widget)->setText(m_blocks[segment.first].text);
        return;
    }
    runnerRowWriteText(*static_cast<ChatText *>(widget),
        std::span<const Block>(m_blocks.cbegin() + segment.first, size_t(segment.count)), from);
}

QString RunnerMarkdownView::shownText() const
{
    QStringList parts;
    for (QWidget *widget : m_widgets) {
        if (auto *text = qobject_cast<ChatText *>(widget))
            parts.append(text->toPlainText().replace(QChar::LineSeparator, u'\n'));
        else
            parts.append(static_cast<QLabel *>(widget)->text());
    }
    return parts.join(u'\n');
}

// ---- shared pieces ----

QWidget *RunnerRows::avatar(int size)
{
    return ChatPieces::avatar(size, u"cursorarrow.rays"_s,
        { { 0, Theme::accent().lighter(125) }, { 1, Theme::accent().darker(115) } });
}

QPushButton *RunnerRows::linkButton(const QString &text, QWidget *parent)
{
    return new RunnerLinkButton(text, parent);
}

void RunnerRows::copy(const QString &text)
{
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(text);
}

// ---- tool card ----

RunnerToolCard::RunnerToolCard(
    const RunnerAgentMessage &message, bool expanded, RunnerRowActions actions, QWidget *parent)
    : QWidget(parent)
    , m_message(message)
    , m_actions(std::move(actions))
{
    setMaximumWidth(640);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new RunnerCardHeader(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(8);
    m_symbol = new QLabel;
    m_symbol->setFixedSize(14, 14);
    row->addWidget(m_symbol);
    m_name = new QLabel;
    m_name->setTextFormat(Qt::PlainText);
    QFont mono = Theme::callout(font(), true);
    mono.setWeight(QFont::Medium);
    m_name->setFont(mono);
    row->addWidget(m_name);
    m_subtitle = runnerRowCaption(QString());
    m_subtitle->setMinimumWidth(20);
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_subtitle, 1);
    m_chevron = new QLabel;
    m_chevron->setFixedSize(12, 12);
    row->addWidget(m_chevron);
    column->addWidget(m_header);

    // The body is built on first opening: a transcript holds many cards, few are opened.
    m_body = new QWidget(this);
    m_body->hide();
    column->addWidget(m_body);

    if (RunnerChat::openTarget(message)) {
        column->addWidget(separatorLine());
        m_open = RunnerRows::linkButton(QString());
        m_open->setFont(Theme::callout(font()));
        auto *openRow = new QHBoxLayout;
        openRow->setContentsMargins(10, 6, 10, 6);
        openRow->addWidget(m_open);
        openRow->addStretch();
        column->addLayout(openRow);
        connect(m_open, &QPushButton::clicked, this, [this] {
            if (m_actions.open && m_openItem)
                m_actions.open(*m_openItem);
        });
    }
    fill();
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        setExpanded(!m_expanded);
        if (m_actions.expandedChanged)
            m_actions.expandedChanged(m_message.id, m_expanded);
    });
    m_expanded = !expanded;
    setExpanded(expanded);
}

void RunnerToolCard::fill()
{
    const RunnerChat::ToolCardHeader head = RunnerChat::toolCardHeader(m_message);
    m_error = head.error.has_value();
    m_header->setAccessibleName(head.name);
    m_symbol->setPixmap(Icons::pixmap(m_error ? u"xmark.octagon.fill"_s : u"checkmark.circle.fill"_s, 14,
        Theme::color(m_error ? NamedColor::Red : NamedColor::Green), m_symbol->devicePixelRatioF()));
    m_name->setText(head.name);
    // One line: the header keeps its height whatever the error says.
    const QString subtitle = m_error ? *head.error : u"Completed"_s;
    m_subtitle->setText(subtitle.section(u'\n', 0, 0));
    m_subtitle->setToolTip(subtitle);
    m_openItem = RunnerChat::openTarget(m_message);
    if (m_open && m_openItem) {
        m_open->setText(u"Open "_s + SidebarItems::title(*m_openItem));
        m_open->setIcon(Icons::get(SidebarItems::symbol(*m_openItem), palette().color(QPalette::Link)));
    }
}

void RunnerToolCard::buildBody()
{
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(separatorLine());
    // A plain text view: a result of megabytes stays responsive.
    auto *result = new QPlainTextEdit(LocalTools::prettyJSON(m_message.content), m_body);
    result->setReadOnly(true);
    result->setFrameShape(QFrame::NoFrame);
    result->setFont(Theme::callout(font(), true));
    result->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    result->viewport()->setAutoFillBackground(false);
    result->document()->setDocumentMargin(10);
    const int lines = std::min(40, result->document()->blockCount());
    result->setFixedHeight(std::min(260,
        int(lines * result->fontMetrics().lineSpacing() + 2 * result->document()->documentMargin() + 4)));
    body->addWidget(result);
    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(10, 0, 10, 8);
    m_copy = RunnerRows::linkButton(u"Copy Result"_s);
    connect(
        m_copy, &QPushButton::clicked, this, [content = m_message.content] { RunnerRows::copy(content); });
    controls->addWidget(m_copy);
    controls->addStretch();
    body->addLayout(controls);
}

void RunnerToolCard::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    if (expanded && !m_copy)
        buildBody();
    m_body->setVisible(expanded);
    const QPixmap chevron
        = Icons::pixmap(u"chevron.right"_s, 12, Theme::secondaryLabel(), devicePixelRatioF());
    m_chevron->setPixmap(expanded ? chevron.transformed(QTransform().rotate(90)) : chevron);
    updateGeometry();
}

QString RunnerToolCard::subtitle() const
{
    return m_subtitle->text();
}

void RunnerToolCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
    p.fillPath(path, Theme::secondaryBackground());
    p.setPen(QPen(Theme::withAlpha(Theme::separator(), 0.7), 0.5));
    p.drawPath(path);
}

// ---- row ----

RunnerMessageRow::RunnerMessageRow(
    const RunnerAgentMessage &message, RunnerRowActions actions, bool expanded, QWidget *parent)
    : QWidget(parent)
    , m_message(message)
    , m_actions(std::move(actions))
    , m_expanded(expanded)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuild();
}

void RunnerMessageRow::setMessage(const RunnerAgentMessage &message)
{
    const bool sameForm = RunnerChat::formOf(message) == RunnerChat::formOf(m_message);
    const bool reply = RunnerChat::formOf(message) == RunnerChat::RowForm::Reply;
    m_message = message;
    if (sameForm && reply && m_reply) {
        m_reply->setText(message.content);
        const QString time = runnerRowTime(message);
        if (m_time->text() != time)
            m_time->setText(time);
        return;
    }
    if (m_card)
        m_expanded = m_card->isExpanded();
    rebuild();
}

void RunnerMessageRow::rebuild()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_bubble = nullptr;
    m_toolCall = nullptr;
    m_toolCallName = nullptr;
    m_reply = nullptr;
    m_copy = nullptr;
    m_retry = nullptr;
    m_time = nullptr;
    m_card = nullptr;

    switch (RunnerChat::formOf(m_message)) {
    case RunnerChat::RowForm::Nothing:
        return;
    case RunnerChat::RowForm::UserBubble: {
        auto *box = new QWidget(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addSpacing(60);
        row->addStretch();
        m_bubble = ChatPieces::userBubble(m_message.content, m_message.isPending ? 0.6 : 1.0);
        m_bubble->setMinimumWidth(runnerRowBubbleWidth(*m_bubble, m_message.content));
        row->addWidget(m_bubble);
        column->addWidget(box);
        return;
    }
    case RunnerChat::RowForm::ToolCall: {
        m_toolCall = new QWidget(this);
        auto *row = new QHBoxLayout(m_toolCall);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(ChatPieces::symbol(u"wrench.and.screwdriver"_s, Theme::secondaryLabel(), 14));
        QLabel *calling = textLabel(u"Calling "_s, 12.0 / 13.0, QFont::Normal, Theme::secondaryLabel());
        row->addWidget(calling);
        m_toolCallName = new QLabel(m_message.toolCall->tool);
        m_toolCallName->setTextFormat(Qt::PlainText);
        m_toolCallName->setFont(Theme::callout(font(), true));
        row->addWidget(m_toolCallName);
        row->addStretch();
        m_toolCall->setToolTip(RunnerChat::argumentsTooltip(m_message.toolCall->args));
        column->addWidget(m_toolCall);
        return;
    }
    case RunnerChat::RowForm::Reply: {
        auto *box = new QWidget(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 40, 0);
        row->setSpacing(10);
        row->addWidget(RunnerRows::avatar(24), 0, Qt::AlignTop);
        auto *stack = new QVBoxLayout;
        stack->setSpacing(4);
        m_reply = new RunnerMarkdownView(box);
        m_reply->setText(m_message.content);
        connect(m_reply, &RunnerMarkdownView::linkActivated, this, [this](const QString &href) {
            if (m_actions.openLink)
                m_actions.openLink(href);
        });
        stack->addWidget(m_reply);
        auto *meta = new QHBoxLayout;
        meta->setSpacing(10);
        m_time = runnerRowCaption(runnerRowTime(m_message), 0.8);
        meta->addWidget(m_time);
        m_copy = RunnerRows::linkButton(u"Copy"_s);
        m_retry = RunnerRows::linkButton(u"Retry"_s);
        for (QPushButton *button : { m_copy, m_retry }) {
            QFont small = button->font();
            small.setPointSizeF(small.pointSizeF() * 0.8);
            button->setFont(small);
            meta->addWidget(button);
        }
        meta->addStretch();
        stack->addLayout(meta);
        row->addLayout(stack, 1);
        connect(m_copy, &QPushButton::clicked, this, [this] { RunnerRows::copy(m_message.content); });
        connect(m_retry, &QPushButton::clicked, this, [this] {
            if (m_actions.retry)
                m_actions.retry();
        });
        column->addWidget(box);
        return;
    }
    case RunnerChat::RowForm::ToolCard: {
        auto *box = new QWidget(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        m_card = new RunnerToolCard(m_message, m_expanded, m_actions, box);
        row->addWidget(m_card, 1);
        row->addStretch(0);
        column->addWidget(box);
        return;
    }
    }
}

} // namespace Pelorin

#include "moc_RunnerMessageRow.cpp"
