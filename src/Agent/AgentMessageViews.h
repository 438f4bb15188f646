#pragma once
// The pieces of the agent panel's list: one message's row (a user bubble, or an assistant's parts:
// markdown text, reasoning, tool chips, approval cards, the interruption note), the markdown text
// itself and the small header and list pieces. Views only: they read a message and report intent.
#include "PelorinKit/AgentMarkdown.h"
#include "PelorinKit/AgentMessage.h"
#include "Shared/MarkdownBlocks.h"

#include "Widgets/ChatText.h"
#include <QFrame>

class QLabel;

#include <functional>
#include <memory>

namespace Pelorin {

struct AgentTextFormats;

// A reply's text by blocks, read-only and selectable, as tall as its text. Links are reported, never
// opened here.
class AgentMarkdownText : public ChatText
{
    Q_OBJECT
public:
    explicit AgentMarkdownText(QWidget *parent = nullptr);
    // A text that goes on from the one shown (a copy of the same growing reply) is known to without
    // reading it again: only its tail is read and written.
    void setMarkdown(const AgentText &text);
    QString markdown() const { return m_text.toString(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Keeps the view as tall as its text at the width it was given.
    void fitHeight();

    AgentText m_text;
    QList<MarkdownBlocks::Block> m_blocks;
    MarkdownBlocks::Resume m_resume;
    // How many text blocks of the document each block took.
    QList<int> m_written;
    // The runs of the document's last line.
    QList<InlineRun> m_lastRuns;
    // Kept while the font and palette stay.
    std::shared_ptr<AgentTextFormats> m_formats;
};

struct AgentRowActions
{
    std::function<void(const QString &href)> openLink;
    std::function<void(const Outside &approvalId, bool approved)> respond;
};

// One message. `live` is true while the message streams or waits for its re-post: only then does a
// call that is still running spin; one left running by a stop or a failure shows a red cross.
class AgentMessageRow : public QWidget
{
    Q_OBJECT
public:
    AgentMessageRow(
        const AgentMessage &message, bool live, AgentRowActions actions, QWidget *parent = nullptr);
    void setMessage(const AgentMessage &message, bool live);
    // Shows another message in the widgets it has, when they are the ones that message needs (a user
    // bubble; text and chips in the same order); false: nothing changed.
    bool showInPlace(const AgentMessage &message, bool live);

private:
    void rebuild();
    QWidget *userBubble();
    QWidget *toolChip(const AgentToolPart &tool);
    // Writes the call's state and summary into a chip.
    void fillChip(QWidget *chip, const AgentToolPart &tool) const;
    QWidget *approvalCard(const AgentToolPart &tool);

    AgentMessage m_message;
    bool m_live = false;
    AgentRowActions m_actions;
    QLabel *m_bubble = nullptr;
};

namespace AgentViews {
// The chip's one line: label, detail, and what became of the call.
QString chipSummary(const AgentToolPart &tool);
// The approval question as markdown ("Allow **Create share link** · #r\_1?").
QString approvalQuestion(const AgentToolPart &tool);
QWidget *keyHint(const QString &keys, const QString &label);
QWidget *avatar(int size);
QWidget *thinking();
} // namespace AgentViews

} // namespace Pelorin
