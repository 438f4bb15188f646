#pragma once
// The desktop agent's message views. RunnerMarkdownView draws a reply's text by blocks (text runs in
// selectable rich text, code on its own tinted panel); setting a longer text reads on from where
// the old one could resume and rewrites only the blocks from the first one that changed. RunnerMessageRow
// draws one message in its form (the user's bubble, a tool-call line, a reply with Copy and Retry, or a
// tool-result card, or nothing); RunnerToolCard is the collapsible card of a tool result with its Open row.
// Views only: they report intent through RunnerRowActions and never talk to the store.
#include "AppModel/SidebarItem.h"
#include "Runner/RunnerAgentRecords.h"
#include "Shared/MarkdownBlocks.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace Pelorin {

// A borderless button drawn in the link colour, with the pointing hand.
class RunnerLinkButton : public QPushButton
{
    Q_OBJECT
public:
    explicit RunnerLinkButton(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A reply's fenced code: plain monospaced text on a rounded tint.
class RunnerCodeBlock : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
    mutable QString m_measuredText;
};

// The tool card's header: its whole rectangle is one button over the row it holds.
class RunnerCardHeader : public QAbstractButton
{
    Q_OBJECT
public:
    explicit RunnerCardHeader(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class RunnerMarkdownView : public QWidget
{
    Q_OBJECT
public:
    explicit RunnerMarkdownView(QWidget *parent = nullptr);
    void setText(const QString &text);
    // The text keeps its first `kept` characters and goes on with `tail`: a streamed reply, whose
    // reader knows what stayed without comparing.
    void replaceTail(qsizetype kept, QStringView tail);
    const QString &text() const { return m_text; }
    // The text as drawn, one line per block line (for tests and accessibility).
    QString shownText() const;
    // How many block widgets were built anew by the last setText (a growing reply rewrites its tail).
    int rebuiltByLastUpdate() const { return m_rebuilt; }

Q_SIGNALS:
    void linkActivated(const QString &href);

private:
    // The blocks one widget shows: a code block alone, or the text blocks between two.
    struct Segment
    {
        bool code = false;
        qsizetype first = 0; // index of its first block
        qsizetype count = 0;
    };
    // Reads the text again past its first `kept` characters and rewrites what that changed.
    void reread(qsizetype kept);
    QWidget *build(bool code);
    // Writes `segment`'s blocks into its widget from its `from`th on (a text widget keeps the ones
    // before it).
    void write(QWidget *widget, const Segment &segment, qsizetype from);

    QString m_text;
    QList<MarkdownBlocks::Block> m_blocks;
    MarkdownBlocks::Resume m_resume;
    QList<Segment> m_segments;
    QList<QWidget *> m_widgets;
    QVBoxLayout *m_column;
    int m_rebuilt = 0;
};

struct RunnerRowActions
{
    std::function<void()> retry; // the reply's Retry
    std::function<void(SidebarItem)> open; // a tool card's Open row
    std::function<void(const QString &href)> openLink; // a link in a reply
    std::function<void(const QString &messageId, bool expanded)> expandedChanged;
};

class RunnerToolCard : public QWidget
{
    Q_OBJECT
public:
    RunnerToolCard(const RunnerAgentMessage &message, bool expanded, RunnerRowActions actions,
        QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QAbstractButton *header() const { return m_header; }
    // The Open row's button; null when the result names no page. Copy Result: null until first opened.
    QPushButton *openButton() const { return m_open; }
    QPushButton *copyButton() const { return m_copy; }
    QString subtitle() const;
    bool isError() const { return m_error; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildBody();
    // Writes the header and the Open row of m_message.
    void fill();

    RunnerAgentMessage m_message;
    RunnerRowActions m_actions;
    bool m_expanded = false;
    bool m_error = false;
    QAbstractButton *m_header = nullptr;
    QLabel *m_symbol = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_chevron = nullptr;
    QWidget *m_body = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_open = nullptr;
    std::optional<SidebarItem> m_openItem;
};

class RunnerMessageRow : public QWidget
{
    Q_OBJECT
public:
    RunnerMessageRow(const RunnerAgentMessage &message, RunnerRowActions actions, bool expanded = false,
        QWidget *parent = nullptr);

    const RunnerAgentMessage &message() const { return m_message; }
    // Redraws for a changed message; a reply keeps its text view and rewrites what changed.
    void setMessage(const RunnerAgentMessage &message);

    // The parts a form has, null when the form has none (tests and accessibility).
    QLabel *bubble() const { return m_bubble; }
    QWidget *toolCallLine() const { return m_toolCall; }
    RunnerMarkdownView *reply() const { return m_reply; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *retryButton() const { return m_retry; }
    RunnerToolCard *card() const { return m_card; }

private:
    void rebuild();

    RunnerAgentMessage m_message;
    RunnerRowActions m_actions;
    bool m_expanded;
    QLabel *m_bubble = nullptr;
    QWidget *m_toolCall = nullptr;
    QLabel *m_toolCallName = nullptr;
    RunnerMarkdownView *m_reply = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_retry = nullptr;
    QLabel *m_time = nullptr;
    RunnerToolCard *m_card = nullptr;
};

namespace RunnerRows {
// The reply's avatar: the agent's symbol in white on an accent gradient.
QWidget *avatar(int size);
// A borderless button in the link colour with the pointing hand.
QPushButton *linkButton(const QString &text, QWidget *parent = nullptr);
// Puts `text` on the clipboard in place of whatever was there.
void copy(const QString &text);
} // namespace RunnerRows

} // namespace Pelorin
