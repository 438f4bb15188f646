#pragma once
// The cloud agent's side panel: header, the conversation, the composer. A thin view over the
// application model's one AgentChatStore; it keeps no chat state of its own. Hiding it stops a
// running reply (what arrived stays, marked stopped). The root view puts it behind the cloud gate.
#include <QHash>
#include <QWidget>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class AgentChatStore;
class AgentComposer;
class AgentMessageRow;
class AppModel;

class AgentPanel : public QWidget
{
    Q_OBJECT
public:
    explicit AgentPanel(AppModel &app, QWidget *parent = nullptr);

    // The one link rule of the chat: in-app paths navigate, http(s) opens the browser, else nothing.
    void openLink(const QString &href);

protected:
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildComposer();
    void rebuildList();
    void insertRow(qsizetype index);
    void updateRow(qsizetype index);
    void syncStatus();
    void syncError();
    void keepBottom();

    AppModel &m_app;
    AgentChatStore &m_store;
    QLabel *m_status = nullptr;
    QToolButton *m_newChat = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_intro = nullptr;
    QWidget *m_thinking = nullptr;
    QWidget *m_errorCard = nullptr;
    QList<AgentMessageRow *> m_rows;
    AgentComposer *m_composer = nullptr;
    QToolButton *m_send = nullptr;
    QToolButton *m_stop = nullptr;
    bool m_atEnd = true;
};

} // namespace Pelorin
