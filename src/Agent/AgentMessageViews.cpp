#include "Agent/AgentMessageViews.h"

#include "PelorinKit/AgentMarkdown.h"
#include "Shared/OutsideText.h"
#include "Widgets/ApprovedTextBox.h"
#include "Widgets/ChatPieces.h"
#include "Widgets/CommandConfirmation.h"
#include "Widgets/Icons.h"
#include "Widgets/InlineText.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

QLabel *styleCaption(QLabel *label)
{
    // Reasoning and tool text are the agent's words, never markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return inScheme(label, [](QLabel *label) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::secondaryLabel());
        label->setPalette(palette);
    });
}

QLabel *agentCaption(const QString &text, QWidget *parent = nullptr)
{
    return styleCaption(new QLabel(text, parent));
}

// The lines of one block as the document holds them: one text block per bullet item.
QStringList agentBlockLines(const MarkdownBlocks::Block &block)
{
    return block.kind == MarkdownBlocks::Block::Kind::List ? block.items : QStringList { block.text };
}

} // namespace

// The formats a reply is written with, made once for a font and palette.
struct AgentTextFormats
{
    AgentTextFormats(const QPalette &palette, const QFont &font)
        : palette(palette)
        , font(font)
        , body(bodyFormat(palette, font), palette)
        , heading(headingFormat(palette, font), palette)
    {
        mark = body.base();
        mark.setForeground(Theme::secondaryLabel());
        spaced.setTopMargin(6);
    }

    static QTextCharFormat bodyFormat(const QPalette &palette, const QFont &font)
    {
        QTextCharFormat format;
        format.setFont(font);
        format.setForeground(palette.color(QPalette::Text));
        return format;
    }
    static QTextCharFormat headingFormat(const QPalette &palette, const QFont &font)
    {
        QTextCharFormat format = bodyFormat(palette, font);
        format.setFontWeight(QFont::DemiBold);
        return format;
    }

    const QPalette palette;
    const QFont font;
    InlineText::RunFormats body;
    InlineText::RunFormats heading;
    QTextCharFormat mark;
    QTextBlockFormat spaced;
};

namespace {

// Writes reply blocks into a document with the reply's formats.
class AgentBlockWriter
{
public:
    AgentBlockWriter(QTextDocument &document, AgentTextFormats &formats)
        : m_document(document)
        , m_cursor(&document)
        , m_formats(formats)
    {
        // One edit: the layout hears of the change once, not after every run.
        m_cursor.beginEditBlock();
    }
    ~AgentBlockWriter()
    {
        // Nothing came after the kept blocks.
        if (m_emptyLast) {
            m_cursor.movePosition(QTextCursor::End);
            m_cursor.deletePreviousChar();
        }
        m_cursor.endEditBlock();
    }

    // Empties the document, or removes what follows its first `kept` text blocks.
    void keep(int kept)
    {
        if (kept == 0) {
            m_document.clear();
            m_document.setDefaultFont(m_formats.font);
            m_document.setDocumentMargin(0);
            m_first = true;
            return;
        }
        // The kept blocks stay as laid out and painted: the text of the blocks after them is removed,
        // and the first of those, left empty, takes the next line written.
        m_first = false;
        const QTextBlock next = m_document.findBlockByNumber(kept);
        if (!next.isValid()) {
            m_cursor.movePosition(QTextCursor::End);
            return;
        }
        m_cursor.setPosition(next.position());
        m_cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        m_cursor.removeSelectedText();
        m_emptyLast = true;
    }

    // Writes `block`; returns how many text blocks it took (a CR inside a line breaks the text block
    // as well: the count is the document's).
    int write(const MarkdownBlocks::Block &block)
    {
        const int before = m_first ? 0 : m_document.blockCount() - (m_emptyLast ? 1 : 0);
        const QStringList lines = agentBlockLines(block);
        for (qsizetype index = 0; index < lines.size(); ++index)
            writeLine(block.kind, index, AgentMarkdown::inlineRuns(lines[index]));
        return m_document.blockCount() - before;
    }

    // Grows the document's last block, `from`, into `to` when `to` only adds to its end what its
    // text and styles allow (more text in the last run, more runs, more items); false, writing
    // nothing, otherwise. `shown` are the runs of the block's last line as written. Returns the
    // block's text block count in `count`.
    bool extend(const MarkdownBlocks::Block &from, const MarkdownBlocks::Block &to,
        const QList<InlineRun> &shown, int &count)
    {
        if (from.kind != to.kind)
            return false;
        const QStringList old = agentBlockLines(from);
        const QStringList lines = agentBlockLines(to);
        const qsizetype last = old.size() - 1;
        if (last < 0 || lines.size() < old.size()
            || !std::equal(old.cbegin(), old.cend() - 1, lines.cbegin()))
            return false;
        QList<InlineRun> added = AgentMarkdown::inlineRuns(lines[last]);
        if (shown.size() > added.size())
            return false;
        for (qsizetype index = 0; index < shown.size(); ++index) {
            const InlineRun &was = shown[index];
            const InlineRun &now = added[index];
            const bool lastShown = index == shown.size() - 1;
            if (was.styles != now.styles || was.href != now.href
                || (lastShown ? !now.text.startsWith(was.text) : now.text != was.text))
                return false;
        }
        const int before = m_document.blockCount();
        m_first = false;
        lastRuns = added;
        if (!shown.isEmpty()) {
            added.remove(0, shown.size() - 1);
            added.first().text.remove(0, shown.last().text.size());
            if (added.first().text.isEmpty())
                added.removeFirst();
        }
        m_cursor.movePosition(QTextCursor::End);
        InlineText::insertRuns(m_cursor, added, lineFormats(to.kind));
        for (qsizetype index = old.size(); index < lines.size(); ++index)
            writeLine(to.kind, index, AgentMarkdown::inlineRuns(lines[index]));
        count += m_document.blockCount() - before;
        return true;
    }

    // The runs of the last line written, once one is.
    std::optional<QList<InlineRun>> lastRuns;

private:
    InlineText::RunFormats &lineFormats(MarkdownBlocks::Block::Kind kind)
    {
        return kind == MarkdownBlocks::Block::Kind::Heading ? m_formats.heading : m_formats.body;
    }

    void writeLine(MarkdownBlocks::Block::Kind kind, qsizetype index, const QList<InlineRun> &runs)
    {
        QTextBlockFormat format = m_first ? QTextBlockFormat() : m_formats.spaced;
        if (kind == MarkdownBlocks::Block::Kind::List) {
            format.setIndent(1);
            format.setTextIndent(-12);
            if (index > 0)
                format.setTopMargin(3);
        }
        if (m_first || m_emptyLast)
            m_cursor.setBlockFormat(format);
        else
            m_cursor.insertBlock(format);
        m_first = false;
        m_emptyLast = false;
        if (kind == MarkdownBlocks::Block::Kind::List)
            m_cursor.insertText(u"•  "_s, m_formats.mark);
        InlineText::insertRuns(m_cursor, runs, lineFormats(kind));
        lastRuns = runs;
    }

    QTextDocument &m_document;
    QTextCursor m_cursor;
    AgentTextFormats &m_formats;
    bool m_first = true;
    // The document's last block is an empty one kept for the next line.
    bool m_emptyLast = false;
};

} // namespace

AgentMarkdownText::AgentMarkdownText(QWidget *parent)
    : ChatText(parent)
{
    setStyleSheet(u"background: transparent"_s);
}

void AgentMarkdownText::setMarkdown(const AgentText &text)
{
    if (text == m_text && !document()->isEmpty())
        return;
    const bool shown = !document()->isEmpty();
    // A reply that grows is read on from its last resume point; the blocks before it stay.
    MarkdownBlocks::Resume resume;
    qsizetype settled = 0;
    QList<MarkdownBlocks::Block> tail;
    if (shown && m_resume.offset > 0 && text.startsWith(m_text, m_resume.offset)) {
        tail = MarkdownBlocks::blocks(
            text.view().sliced(m_resume.offset), MarkdownBlocks::Grammar::CloudAgent, resume);
        resume = resume.offset > 0
            ? MarkdownBlocks::Resume { m_resume.offset + resume.offset, m_resume.blocks + resume.blocks }
            : m_resume;
        settled = m_resume.blocks;
    } else {
        tail = MarkdownBlocks::blocks(text.view(), MarkdownBlocks::Grammar::CloudAgent, resume);
    }
    // Only the blocks from the first one that changed are written again; a last block that only
    // grew at its end is written on where it stands.
    int kept = 0;
    for (qsizetype index = 0; index < settled; ++index)
        kept += m_written[index];
    qsizetype same = 0;
    while (shown && same < tail.size() && settled + same < m_blocks.size()
        && tail[same] == m_blocks[settled + same])
        kept += m_written[settled + same++];
    if (!m_formats || m_formats->font != font() || m_formats->palette != palette())
        m_formats = std::make_shared<AgentTextFormats>(palette(), font());
    {
        AgentBlockWriter writer(*document(), *m_formats);
        const qsizetype at = settled + same;
        if (shown && same < tail.size() && at == m_blocks.size() - 1
            && writer.extend(m_blocks[at], tail[same], m_lastRuns, m_written[at])) {
            m_blocks[at] = tail[same++];
        } else {
            m_blocks.resize(at);
            m_written.resize(at);
            writer.keep(kept);
        }
        for (; same < tail.size(); ++same) {
            m_blocks.append(tail[same]);
            m_written.append(writer.write(tail[same]));
        }
        if (writer.lastRuns)
            m_lastRuns = std::move(*writer.lastRuns);
        else if (m_blocks.isEmpty())
            m_lastRuns.clear();
        else
            m_lastRuns = AgentMarkdown::inlineRuns(agentBlockLines(m_blocks.last()).constLast());
    }
    m_text = text;
    m_resume = resume;
    documentWritten();
    fitHeight();
}

void AgentMarkdownText::resizeEvent(QResizeEvent *event)
{
    ChatText::resizeEvent(event);
    fitHeight();
}

void AgentMarkdownText::fitHeight()
{
    // Before its first layout the text has no width to measure at; the layout's resize fits it.
    if (width() <= 0 || !testAttribute(Qt::WA_Resized))
        return;
    const int wanted = heightForWidth(width());
    if (height() != wanted || minimumHeight() != wanted || maximumHeight() != wanted)
        setFixedHeight(wanted);
}

QString AgentViews::chipSummary(const AgentToolPart &tool)
{
    // The tool's name (an unknown one is the call's own), its argument and its error are isolated:
    // a right-to-left argument moved "denied" to the front.
    const std::optional<QString> detail = tool.detail();
    QString summary = detail ? OutsideText::sentence(u"%1 \u00B7 %2"_s, tool.label(), *detail)
                             : OutsideText::sentence(u"%1"_s, tool.label());
    if (tool.state == AgentToolPart::State::OutputDenied)
        summary.append(u" — denied"_s);
    if (tool.superseded)
        summary.append(u" — skipped"_s);
    if (tool.state == AgentToolPart::State::OutputError && tool.errorText)
        summary.append(OutsideText::sentence(u" — %1"_s, *tool.errorText));
    return summary;
}

QString AgentViews::approvalQuestion(const AgentToolPart &tool)
{
    const std::optional<AgentJSON> id = tool.input ? (*tool.input)[u"id"] : std::nullopt;
    const std::optional<qint64> number = id ? id->integer() : std::nullopt;
    if (tool.toolName == u"updateErrorStatus" && number) {
        const std::optional<AgentJSON> status = (*tool.input)[u"status"];
        const QString statusText = status && status->string() ? *status->string() : u"updated"_s;
        const QString digits = QString::number(*number);
        // The number, ours, also makes the link; the status is the call's.
        return OutsideText::sentence(u"Mark error [#%1](/errors/%1) as **%2**?"_s.arg(digits),
            AgentMarkdown::escaped(CommandConfirmation::shownText(statusText)));
    }
    // The tool's name and argument as the one formatter shows what is approved.
    const QString label = AgentMarkdown::escaped(tool.knownLabel().value_or(tool.toolName.exactly()));
    if (const std::optional<QString> detail = tool.detail())
        return OutsideText::sentence(u"Allow **%1** \u00B7 %2?"_s, label,
            AgentMarkdown::escaped(CommandConfirmation::shownText(*detail)));
    return OutsideText::sentence(u"Allow **%1**?"_s, label);
}

QWidget *AgentViews::keyHint(const QString &keys, const QString &label)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    QLabel *cap = agentCaption(keys);
    cap->setContentsMargins(4, 1, 4, 1);
    cap->setAutoFillBackground(true);
    inScheme(cap, [](QLabel *cap) {
        QPalette palette = cap->palette();
        palette.setColor(QPalette::Window, Theme::quaternaryFill());
        cap->setPalette(palette);
    });
    row->addWidget(cap);
    row->addWidget(agentCaption(label));
    return box;
}

QWidget *AgentViews::avatar(int size)
{
    return ChatPieces::avatar(size, u"sparkles"_s,
        { { 0, QColor(u"#2563eb"_s) }, { 0.5, QColor(u"#8b5cf6"_s) }, { 1, QColor(u"#f472b6"_s) } });
}

QWidget *AgentViews::thinking()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(ChatPieces::symbol(u"arrow.triangle.2.circlepath"_s, Theme::secondaryLabel(), 12));
    row->addWidget(agentCaption(u"Thinking…"_s));
    row->addStretch();
    return box;
}

AgentMessageRow::AgentMessageRow(
    const AgentMessage &message, bool live, AgentRowActions actions, QWidget *parent)
    : QWidget(parent)
    , m_message(message)
    , m_live(live)
    , m_actions(std::move(actions))
{
    // Laid out from the top: a reply that grows paints only what it gained at the bottom.
    setAttribute(Qt::WA_StaticContents);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    rebuild();
}

void AgentMessageRow::setMessage(const AgentMessage &message, bool live)
{
    if (message == m_message && live == m_live)
        return;
    // A growing reply keeps its widgets and rewrites only what changed; any other change builds the
    // row as it would be built for the message.
    if (showInPlace(message, live))
        return;
    m_message = message;
    m_live = live;
    rebuild();
}

bool AgentMessageRow::showInPlace(const AgentMessage &message, bool live)
{
    if (message.role != m_message.role || message.interruption || m_message.interruption || message.errorText
        || m_message.errorText)
        return false;
    if (message.role == AgentMessage::Role::User) {
        if (!m_bubble)
            return false;
        m_bubble->setText(Outside(message.text()).detail());
        m_message = message;
        m_live = live;
        return true;
    }
    // The widgets the parts are drawn in, in order: a text view, a chip, or a reasoning toggle and
    // its body; an approval card is built.
    enum class Piece { Text, Chip, Reasoning };
    const auto shape = [](const AgentMessage &shown) {
        QList<Piece> pieces;
        for (const AgentPart &part : shown.parts) {
            switch (part.kind()) {
            case AgentPart::Kind::Text:
                if (!part.textPart()->text.isEmpty())
                    pieces.append(Piece::Text);
                break;
            case AgentPart::Kind::Tool:
                if (part.toolPart()->needsUserApproval())
                    return std::optional<QList<Piece>>();
                pieces.append(Piece::Chip);
                break;
            case AgentPart::Kind::Reasoning:
                if (!part.textPart()->text.isEmpty())
                    pieces.append(Piece::Reasoning);
                break;
            case AgentPart::Kind::Other:
            case AgentPart::Kind::StepStart:
                break;
            }
        }
        return std::optional(pieces);
    };
    const std::optional<QList<Piece>> next = shape(message);
    if (!next || next != shape(m_message)
        || layout()->count() != next->size() + next->count(Piece::Reasoning))
        return false;
    const bool other = message.id != m_message.id;
    m_message = message;
    m_live = live;
    int index = 0;
    for (const AgentPart &part : std::as_const(m_message.parts)) {
        const bool shown = part.kind() == AgentPart::Kind::Tool
            || ((part.kind() == AgentPart::Kind::Text || part.kind() == AgentPart::Kind::Reasoning)
                && !part.textPart()->text.isEmpty());
        if (!shown)
            continue;
        QWidget *widget = layout()->itemAt(index++)->widget();
        switch (part.kind()) {
        case AgentPart::Kind::Text:
            static_cast<AgentMarkdownText *>(widget)->setMarkdown(part.textPart()->text);
            break;
        case AgentPart::Kind::Tool:
            fillChip(widget, *part.toolPart());
            break;
        case AgentPart::Kind::Reasoning: {
            // Another message's reasoning opens closed, as in a row built for it.
            if (other)
                static_cast<QToolButton *>(widget)->setChecked(false);
            // Bounded as a row built for it is: growing reasoning was set whole at each update.
            static_cast<QLabel *>(layout()->itemAt(index++)->widget())
                ->setText(OutsideText::shownWrapped(part.textPart()->text.view()));
            break;
        }
        case AgentPart::Kind::Other:
        case AgentPart::Kind::StepStart:
            break;
        }
    }
    return true;
}

void AgentMessageRow::rebuild()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_bubble = nullptr;
    if (m_message.role == AgentMessage::Role::User) {
        column->addWidget(userBubble());
        return;
    }
    for (const AgentPart &part : m_message.parts) {
        switch (part.kind()) {
        case AgentPart::Kind::Text:
            if (!part.textPart()->text.isEmpty()) {
                auto *text = new AgentMarkdownText(this);
                text->setMarkdown(part.textPart()->text);
                connect(text, &AgentMarkdownText::linkActivated, this, [this](const QString &href) {
                    if (m_actions.openLink)
                        m_actions.openLink(href);
                });
                column->addWidget(text);
            }
            break;
        case AgentPart::Kind::Reasoning:
            if (!part.textPart()->text.isEmpty()) {
                auto *toggle = new QToolButton(this);
                toggle->setText(u"Reasoning"_s);
                toggle->setCheckable(true);
                toggle->setAutoRaise(true);
                toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                toggle->setArrowType(Qt::RightArrow);
                // Bounded as it is set, as a label of outside text is: a megabyte of reasoning
                // laid out took seconds, and twenty thousand characters still a fifth of one.
                QLabel *body = agentCaption(OutsideText::shownWrapped(part.textPart()->text.view()));
                body->setWordWrap(true);
                body->setTextInteractionFlags(Qt::TextSelectableByMouse);
                body->hide();
                connect(toggle, &QToolButton::toggled, body, [toggle, body](bool open) {
                    body->setVisible(open);
                    toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
                });
                column->addWidget(toggle);
                column->addWidget(body);
            }
            break;
        case AgentPart::Kind::Tool:
            column->addWidget(part.toolPart()->needsUserApproval() ? approvalCard(*part.toolPart())
                                                                   : toolChip(*part.toolPart()));
            break;
        case AgentPart::Kind::Other:
        case AgentPart::Kind::StepStart:
            break;
        }
    }
    if (m_message.errorText) {
        // The cloud's own words say why the reply ended, not the connection closing after them.
        auto *note = new QWidget(this);
        auto *row = new QHBoxLayout(note);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(ChatPieces::symbol(u"exclamationmark.triangle"_s, Theme::color(NamedColor::Red), 12),
            0, Qt::AlignTop);
        QLabel *text = agentCaption(m_message.errorText->wrapped());
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text, 1);
        column->addWidget(note);
    } else if (m_message.interruption) {
        const bool stopped = *m_message.interruption == AgentMessage::Interruption::Stopped;
        auto *note = new QWidget(this);
        auto *row = new QHBoxLayout(note);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(ChatPieces::symbol(
            stopped ? u"stop.circle.fill"_s : u"exclamationmark.triangle"_s, Theme::secondaryLabel(), 12));
        row->addWidget(agentCaption(stopped ? u"Stopped"_s : u"Interrupted — the connection dropped"_s));
        row->addStretch();
        column->addWidget(note);
    }
}

QWidget *AgentMessageRow::userBubble()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(40, 0, 0, 0);
    row->addStretch();
    // Its text parts as sent, to a long text's limits: a megabyte laid out in a label held the window.
    m_bubble = ChatPieces::userBubble(Outside(m_message.text()).detail());
    row->addWidget(m_bubble);
    return box;
}

QWidget *AgentMessageRow::toolChip(const AgentToolPart &tool)
{
    auto *box = new QWidget(this);
    auto *outer = new QHBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *chip = new QFrame(box);
    chip->setObjectName(u"agentChip"_s);
    chip->setStyleSheet(u"#agentChip { background: %1; border-radius: 10px; }"_s.arg(
        Theme::quaternaryFill().name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    auto *symbol = new QLabel;
    symbol->setFixedSize(12, 12);
    row->addWidget(symbol);
    // Ends in an ellipsis at the row's width: cut off, a long argument lost its end unmarked.
    auto *text = new ElidedLabel;
    styleCaption(text);
    text->setSizePolicy(
        QSizePolicy::Preferred, QSizePolicy::Preferred); // its text's width when there is room
    text->setMinimumWidth(40);
    row->addWidget(text);
    outer->addWidget(chip);
    outer->addStretch();
    fillChip(box, tool);
    return box;
}

void AgentMessageRow::fillChip(QWidget *box, const AgentToolPart &tool) const
{
    QLayout *row = box->findChild<QFrame *>(u"agentChip"_s)->layout();
    auto *symbol = static_cast<QLabel *>(row->itemAt(0)->widget());
    auto *text = static_cast<QLabel *>(row->itemAt(1)->widget());
    // A call spins only while its reply streams or waits for its re-post; a stop or failure leaves a cross.
    const bool spinning = tool.isRunning() && m_live;
    const bool bad = tool.isFailed() || tool.isDenied() || tool.superseded || (tool.isRunning() && !m_live);
    const qreal ratio = symbol->devicePixelRatioF();
    if (spinning)
        symbol->setPixmap(
            Icons::pixmap(u"arrow.triangle.2.circlepath"_s, 12, Theme::secondaryLabel(), ratio));
    else
        symbol->setPixmap(Icons::pixmap(bad ? u"xmark.circle.fill"_s : u"checkmark.circle.fill"_s, 12,
            Theme::color(bad ? NamedColor::Red : NamedColor::Green), ratio));
    const QString summary = AgentViews::chipSummary(tool);
    text->setText(summary);
    text->setToolTip(OutsideText::toolTip(summary));
}

QWidget *AgentMessageRow::approvalCard(const AgentToolPart &tool)
{
    auto *card = new QFrame(this);
    card->setObjectName(u"agentApproval"_s);
    const QColor orange = Theme::color(NamedColor::Orange);
    card->setStyleSheet(
        u"#agentApproval { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
            Theme::withAlpha(orange, 0.08).name(QColor::HexArgb),
            Theme::withAlpha(orange, 0.35).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->addWidget(ChatPieces::symbol(u"hand.raised"_s, orange, 12));
    QLabel *title = agentCaption(u"Approval needed"_s);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, orange);
    title->setPalette(palette);
    heading->addWidget(title);
    heading->addStretch();
    column->addLayout(heading);
    auto *question = new AgentMarkdownText(card);
    question->setMarkdown(AgentViews::approvalQuestion(tool));
    connect(question, &AgentMarkdownText::linkActivated, this, [this](const QString &href) {
        if (m_actions.openLink)
            m_actions.openLink(href);
    });
    column->addWidget(question);
    // What the call would do, so the user sees what they allow.
    // In the approvals' box: its start shown, and Copy All copying it whole. A megabyte whole in a
    // wrapping editor held the window for minutes.
    if (tool.input) {
        const std::optional<QByteArray> json
            = tool.input->toJSONValue().serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted);
        const QString pretty = json ? QString::fromUtf8(*json) : QString();
        auto *input = new ApprovedTextView(8);
        input->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        input->setFrameShape(QFrame::NoFrame);
        column->addWidget(new ApprovedTextBox(
            input,
            CommandConfirmation::shownText(OutsideText::exactStart(pretty, ApprovedTextBox::shownLimit)),
            [pretty] { return pretty; }, card));
    }
    auto *answers = new QHBoxLayout;
    answers->setSpacing(8);
    auto *approve = new QPushButton(u"Approve"_s, card);
    approve->setDefault(true);
    auto *deny = new QPushButton(u"Deny"_s, card);
    const std::optional<Outside> approvalId = tool.approval ? std::optional(tool.approval->id) : std::nullopt;
    connect(approve, &QPushButton::clicked, this, [this, approvalId] {
        if (approvalId && m_actions.respond)
            m_actions.respond(*approvalId, true);
    });
    connect(deny, &QPushButton::clicked, this, [this, approvalId] {
        if (approvalId && m_actions.respond)
            m_actions.respond(*approvalId, false);
    });
    answers->addWidget(approve);
    answers->addWidget(deny);
    answers->addStretch();
    column->addLayout(answers);
    return card;
}

} // namespace Pelorin

#include "moc_AgentMessageViews.cpp"
