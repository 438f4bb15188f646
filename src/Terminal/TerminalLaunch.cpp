/*
 * Keeps the tab list and the selection in step, and passes launch requests through to the deep
 * links, which hold the pending command. Opening a tab appends, announces, selects and then
 * connects; closing removes the tab and moves the selection before the list change is announced.
 */
#include "Terminal/TerminalLaunch.h"

#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "Runner/RunnerAuth.h"
#include "Shared/AssignIfChanged.h"

namespace Pelorin {

TerminalLaunch::TerminalLaunch(DeepLinks &links, TerminalSession::TokenProvider token, QObject *parent)
    : QObject(parent)
    , m_links(links)
    , m_token(std::move(token))
{
    connect(&links, &DeepLinks::changed, this, [this](DeepLinks::Target target) {
        if (target == DeepLinks::Target::TerminalCommand)
            Q_EMIT pendingChanged();
    });
}

TerminalLaunch &TerminalLaunch::of(AppModel &app)
{
    // The provider holds the box rather than a token, so each call reads the value the box has at
    // that time.
    TerminalSession::TokenProvider token = [box = app.auth().tokenBox()] { return box->value(); };
    return *app.auth().account().read<TerminalLaunch>(app.deepLinks(), std::move(token), nullptr);
}

void TerminalLaunch::setSelected(std::optional<QUuid> id)
{
    if (assignIfChanged(m_selected, id))
        Q_EMIT selectedChanged();
}

std::optional<QString> TerminalLaunch::pending() const
{
    return m_links.id(DeepLinks::Target::TerminalCommand);
}

void TerminalLaunch::setPending(std::optional<QString> command)
{
    m_links.setId(DeepLinks::Target::TerminalCommand, std::move(command));
}

TerminalSession *TerminalLaunch::current() const
{
    if (m_selected) {
        for (TerminalSession *session : m_tabs) {
            if (session->id() == *m_selected)
                return session;
        }
    }
    // Null when there are no tabs, so callers must check.
    return m_tabs.value(0);
}

TerminalSession *TerminalLaunch::newTab(
    const RunnerEndpoint &endpoint, std::optional<QString> command, std::optional<QString> directory)
{
    auto *session = new TerminalSession(std::move(command), std::move(directory), m_token, this);
    m_tabs.append(session);
    Q_EMIT tabsChanged();
    setSelected(session->id());
    session->connect(endpoint);
    return session;
}

void TerminalLaunch::close(TerminalSession *session)
{
    if (!session)
        return;
    session->close();
    const QUuid id = session->id();
    qsizetype position = 0;
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i]->id() == id) {
            position = i;
            break;
        }
    }
    const qsizetype removed = m_tabs.removeIf([&id](TerminalSession *tab) { return tab->id() == id; });
    if (m_selected == id) {
        // After the removal the right-hand neighbour has the closed tab's index. Of A, B, C,
        // closing B (1) selects C, now at 1; closing C (2) is capped to 1 and selects B.
        if (m_tabs.isEmpty())
            setSelected(std::nullopt);
        else
            setSelected(m_tabs.value(qMin(position, m_tabs.size() - 1))->id());
    }
    if (removed > 0) {
        Q_EMIT tabsChanged();
        // Deletion is deferred, so the pointer stays valid for code still running in this turn. A
        // session with another parent is left to that parent.
        if (session->parent() == this)
            session->deleteLater();
    }
}

} // namespace Pelorin

#include "moc_TerminalLaunch.cpp"
