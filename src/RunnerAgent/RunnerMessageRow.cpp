/*
 * Draws one message as a widget tree chosen by RunnerChat::formOf, hung as a single widget in the
 * row's column. rebuild() throws the old tree away and makes a new one; setMessage() avoids that
 * for a reply that stays a reply, so the new text goes into the view already there. The button and
 * link handlers read m_message and m_actions when they fire, so they follow a message replaced in
 * place. m_expanded carries a tool card's fold state over a rebuild.
 */
#include "RunnerAgent/RunnerMessageRow.h"

#include "RunnerAgent/RunnerChatText.h"
#include "Shared/OutsideText.h"
#include "Widgets/ChatPieces.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// A short message stays on one line; a long one wraps past this width, or the row's room.
constexpr int runnerBubbleWidest = 360;

// The clock time alone, in the user's zone and locale: a message made at 13:05 UTC reads 15:05 or
// 3:05 PM where the zone is two hours ahead.
QString runnerRowTime(const RunnerAgentMessage &message)
{
    return QLocale().toString(message.createdAt.toLocalTime().time(), QLocale::ShortFormat);
}

} // namespace

RunnerMessageRow::RunnerMessageRow(
    const RunnerAgentMessage &message, RunnerRowActions actions, bool expanded, QWidget *parent)
    : QWidget(parent)
    , m_message(message)
    , m_actions(std::move(actions))
    , m_expanded(expanded)
{
    // rebuild() gets this layout back through layout() and casts it, so it has to exist first and
    // stay a QVBoxLayout. Without margins or spacing, a row whose form is Nothing asks for no
    // height.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuild();
}

void RunnerMessageRow::setMessage(const RunnerAgentMessage &message)
{
    // Both forms are read before m_message is overwritten, as the old one cannot be told
    // afterwards.
    const bool sameForm = RunnerChat::formOf(message) == RunnerChat::formOf(m_message);
    const bool reply = RunnerChat::formOf(message) == RunnerChat::RowForm::Reply;
    m_message = message;
    if (sameForm && reply && m_reply) {
        m_reply->setText(message.content);
        // Compared as formatted text, so a change of createdAt too small for the short format
        // leaves the label alone.
        const QString time = runnerRowTime(message);
        if (m_time->text() != time)
            m_time->setText(time);
        return;
    }
    // The card is about to be deleted and may have been opened or folded since it was built, so
    // its state is read first and handed to the next card.
    if (m_card)
        m_expanded = m_card->isExpanded();
    rebuild();
}

void RunnerMessageRow::rebuild()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // takeAt() hands over the layout item, and deleting an item leaves its widget alive, so both
    // are deleted. Each form adds one top widget, which takes its children with it.
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointed into the deleted tree. The accessors promise null for a part the form lacks,
    // and setMessage() tests m_reply and m_card, so all are cleared before a form sets its own.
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
        // The stretch pushes the bubble to the far end; the fixed 60 keeps a gap before it even
        // when the text fills the row.
        row->addSpacing(60);
        row->addStretch();
        // Made once, as long as a message the composer sends and with places to wrap a long word: a
        // megabyte message held the window, and a long word widened the transcript past it.
        m_bubble = ChatPieces::userBubble(
            m_message.content.wrapped(RunnerAgentStore::messageLimit, OutsideText::detailLines),
            m_message.isPending ? 0.6 : 1.0, runnerBubbleWidest);
        row->addWidget(m_bubble);
        column->addWidget(box);
        return;
    }
    // toolCall is read here without a test, so this form must stand only for messages that have
    // one.
    case RunnerChat::RowForm::ToolCall: {
        m_toolCall = new QWidget(this);
        auto *row = new QHBoxLayout(m_toolCall);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(ChatPieces::symbol(u"wrench.and.screwdriver"_s, Theme::secondaryLabel(), 14));
        QLabel *calling
            = textLabel(ShownText::ours(u"Calling "_s), 12.0 / 13.0, QFont::Normal, Theme::secondaryLabel());
        row->addWidget(calling);
        // Ends in "…" where the row is narrow: a long name widened the transcript.
        m_toolCallName = new ElidedLabel(m_message.toolCall->tool.row());
        m_toolCallName->setTextFormat(Qt::PlainText);
        m_toolCallName->setFont(Theme::callout(font(), true));
        row->addWidget(m_toolCallName);
        row->addStretch();
        m_toolCall->setToolTip(OutsideText::toolTip(RunnerChat::argumentsTooltip(m_message.toolCall->args)));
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
        m_time = RunnerRows::caption(ShownText::ours(runnerRowTime(m_message)), 0.8);
        meta->addWidget(m_time);
        m_copy = RunnerRows::linkButton(u"Copy"_s);
        m_retry = RunnerRows::linkButton(u"Retry"_s);
        // The same 0.8 as the time caption beside them: a 13 point button font becomes 10.4.
        for (QPushButton *button : { m_copy, m_retry }) {
            QFont small = button->font();
            small.setPointSizeF(small.pointSizeF() * 0.8);
            button->setFont(small);
            meta->addWidget(button);
        }
        meta->addStretch();
        stack->addLayout(meta);
        // Stretch 1 gives the text all the width the avatar leaves.
        row->addLayout(stack, 1);
        // Takes the whole content, not the start that the view shows, and reads it at the click,
        // so a reply updated in place copies its latest text.
        connect(m_copy, &QPushButton::clicked, this, [this] { RunnerRows::copy(m_message.content.wire()); });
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
        // The card takes the width first, up to its own maximum; the stretch after it with factor
        // 0 gets only what is left over, which keeps the card at the leading edge.
        m_card = new RunnerToolCard(m_message, m_expanded, m_actions, box);
        row->addWidget(m_card, 1);
        row->addStretch(0);
        column->addWidget(box);
        return;
    }
    }
}

} // namespace Pelorin
