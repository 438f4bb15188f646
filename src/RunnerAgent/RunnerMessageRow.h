#pragma once
// The desktop agent's message row: one message in its form (the user's bubble, a tool-call line, a
// reply with Copy and Retry, or a tool-result card, or nothing). Views only: they report intent
// through RunnerRowActions and never talk to the store.
#include "Runner/RunnerAgentRecords.h"
#include "RunnerAgent/RunnerMarkdownView.h"
#include "RunnerAgent/RunnerRowPieces.h"
#include "RunnerAgent/RunnerToolCard.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace Pelorin {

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

} // namespace Pelorin
