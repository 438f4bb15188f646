#pragma once
// The cloud agent's side panel: header, the conversation, the composer. A thin view over the
// application model's one AgentChatStore; it keeps no chat state of its own. Hiding it stops a
// running reply (what arrived stays, marked stopped). The root view puts the conversation and the
// composer behind the cloud gate; the header, with its close button, stays over whatever the gate
// shows.
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace Pelorin {

class AgentChatStore;
class AgentComposer;
class AgentTranscriptModel;
class AppModel;
class LazyRowList;

class AgentPanel : public QWidget
{
    Q_OBJECT
public:
    // Wraps the conversation and the composer (the gate); none shows them as they are.
    using Gate = std::function<QWidget *(QWidget *conversation)>;

    explicit AgentPanel(AppModel &app, Gate gate = {}, QWidget *parent = nullptr);
    ~AgentPanel() override;

    LazyRowList *list() const { return m_list; }
    AgentTranscriptModel &transcript() const { return *m_transcript; }

    // The one link rule of the chat: in-app paths navigate, http(s) opens the browser, else nothing.
    void openLink(const QString &href);

protected:
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildComposer();
    QWidget *makeRow(int row, QWidget *parent);
    bool updateRow(QWidget *widget, int row);
    QWidget *intro(QWidget *parent);
    QWidget *errorCard(QWidget *parent);
    void syncStatus();

    AppModel &m_app;
    AgentChatStore &m_store;
    QLabel *m_status = nullptr;
    QToolButton *m_newChat = nullptr;
    std::unique_ptr<AgentTranscriptModel> m_transcript;
    LazyRowList *m_list = nullptr;
    AgentComposer *m_composer = nullptr;
    QToolButton *m_send = nullptr;
    QToolButton *m_stop = nullptr;
};

} // namespace Pelorin
