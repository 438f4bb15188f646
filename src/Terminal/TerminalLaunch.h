#pragma once
// The one list of terminal tabs of a runner account: the open sessions in tab order (oldest
// first), the selected tab and a pending command that another page leaves for the Terminal page to
// run in a new tab. It lives in the account's owner (RunnerAuth::account(), a read store), outside
// every view, so tabs, their shells and their scrollback survive leaving and re-entering the page,
// and go when another account signs in.
//
// Launch requests: a page that wants a command run sets pending() (a DeepLinks target, so it needs
// no Terminal header) and then selects the Terminal page, which clears pending() before it opens
// the tab; a request is so run exactly once.
//
// Main thread only. Signals fire only on change. Sessions are children of the list; close()
// removes one and deletes it later.
#include "Runner/RunnerEndpoint.h"
#include "Terminal/TerminalSession.h"

#include <QList>
#include <QObject>
#include <QUuid>
#include <optional>

namespace Pelorin {

class AppModel;
class DeepLinks;

class TerminalLaunch : public QObject
{
    Q_OBJECT
public:
    TerminalLaunch(DeepLinks &links, TerminalSession::TokenProvider token, QObject *parent = nullptr);

    // The signed-in runner account's list: made on first use.
    static TerminalLaunch &of(AppModel &app);

    const QList<TerminalSession *> &tabs() const { return m_tabs; }
    // May be none, and may name no tab.
    std::optional<QUuid> selected() const { return m_selected; }
    void setSelected(std::optional<QUuid> id);
    std::optional<QString> pending() const;
    void setPending(std::optional<QString> command);
    // The selected tab; the first when none is selected or the selection names no tab.
    TerminalSession *current() const;

    // Appends a session, selects it and connects it.
    TerminalSession *newTab(const RunnerEndpoint &endpoint, std::optional<QString> command = std::nullopt,
        std::optional<QString> directory = std::nullopt);
    // Closes the session and removes it; a removed selected tab passes the selection to its
    // right-hand neighbour, or the left-hand one when it was the last.
    void close(TerminalSession *session);

Q_SIGNALS:
    void tabsChanged();
    void selectedChanged();
    void pendingChanged();

private:
    DeepLinks &m_links;
    TerminalSession::TokenProvider m_token;
    QList<TerminalSession *> m_tabs;
    std::optional<QUuid> m_selected;
};

} // namespace Pelorin
