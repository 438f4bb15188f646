#pragma once
// One conversation with the desktop agent: the transcript (starter suggestions for an idle empty
// conversation, the messages, the running turn's live row, the error banner), a divider and the
// composer. Built anew for each selected conversation; all its state is the store's (the draft
// included) but the focus. Every action is one store call it does not wait for. The live row
// redraws its streamed text at most every 50 ms on the application's clock.
#include "RunnerAgent/RunnerChatText.h"
#include "Shared/Clock.h"
#include "Shared/JSONValue.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace Pelorin {

class AgentComposer;
class AppModel;
class BusyIndicator;
class LazyRowList;
class RunnerAgentStore;
class RunnerMarkdownView;
class RunnerTranscriptModel;

class RunnerChatView : public QWidget
{
    Q_OBJECT
public:
    RunnerChatView(AppModel &app, QString conversationId, RunnerAgentStore &store, QWidget *parent = nullptr);
    ~RunnerChatView() override;

    const QString &conversationId() const { return m_id; }
    // Whether Send is enabled for `draft` in this conversation's state.
    bool canSend(const QString &draft) const;

    RunnerTranscriptModel &transcript() const { return *m_transcript; }
    LazyRowList *list() const { return m_list; }
    AgentComposer *composer() const { return m_composer; }
    QToolButton *sendButton() const { return m_send; }
    QToolButton *stopButton() const { return m_stop; }
    QLabel *hintLabel() const { return m_hint; }
    QLabel *counterLabel() const { return m_counter; }
    BusyIndicator *loadingSpinner() const { return m_loading; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildComposer();
    QWidget *makeRow(int row, QWidget *parent);
    bool updateRow(QWidget *widget, int row);
    QWidget *suggestions(QWidget *parent);
    void sync();

    AppModel &m_app;
    QString m_id;
    RunnerAgentStore &m_store;
    std::unique_ptr<RunnerTranscriptModel> m_transcript;
    LazyRowList *m_list = nullptr;
    BusyIndicator *m_loading = nullptr;
    AgentComposer *m_composer = nullptr;
    QWidget *m_inputBox = nullptr;
    QToolButton *m_send = nullptr;
    QToolButton *m_stop = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_counter = nullptr;
    QSet<Outside> m_expandedCards;
};

// The running turn's row: the streamed reply (faded) above a spinner and the status text. Text
// arriving faster than every 50 ms is drawn at the next 50 ms mark, the latest text only: the row
// reads its state only when it draws.
class RunnerLiveRow : public QWidget
{
    Q_OBJECT
public:
    struct State
    {
        JSONValue streamed; // the reply so far, as the last event holds it (null: none)
        QString status;
    };
    RunnerLiveRow(Clock &clock, std::function<State()> state, QWidget *parent = nullptr);
    ~RunnerLiveRow() override;

    // The state changed: drawn now, or at the next mark.
    void changed();
    QString shownText() const;
    QString status() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void draw();
    void fade();

    Clock &m_clock;
    std::function<State()> m_state;
    RunnerChat::StreamReader m_reader;
    qint64 m_lastDraw = -1;
    std::unique_ptr<Clock::Timer> m_timer;
    RunnerMarkdownView *m_text;
    QLabel *m_statusLabel;
};

} // namespace Pelorin
