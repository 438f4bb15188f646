#pragma once
// What a runner-backed pane saves: the settings object the runner sent, with the user's changes
// applied. read() takes the runner's object (a reply holding none of the pane's members is
// unreadable: the pane then shows and saves nothing of it); the pane decodes it into its fields,
// and its state (PaneState::track) notes what the fields showed. body() is then the runner's
// object with the user's changes put over it: a member the runner sent goes back as it came unless
// the user changed it, and one it did not send is not sent unless the user set it. Widget-free,
// main thread.
#include "Runner/RunnerError.h"
#include "Shared/JSONValue.h"

#include <QStringList>
#include <expected>

namespace Pelorin {

class PaneSettings
{
public:
    enum class Body {
        Whole, // the runner's whole object, members of no field as they came (a PUT of the pane's record)
        Members, // only the pane's members (a partial update of a record other panes share)
    };
    enum class Read { Unread, Read, Absent };
    enum class Echo {
        AsRead, // a member the user left goes back as the runner sent it
        AsShown, // as the field shows it: members that hold a stored secret's stand-in
    };

    // `optional`: a part of the pane whose read may fail while the rest saves (its members then
    // unsent); otherwise Save stays off while it is unread.
    explicit PaneSettings(
        QStringList members, Body body = Body::Members, bool optional = false, Echo echo = Echo::AsRead);
    bool blocksSave() const { return !m_optional && m_state == Read::Unread; }

    const QStringList &members() const { return m_members; }
    // The runner's settings object in `reply`, now the pane's read; unreadable when `reply` is no
    // object or holds none of the members, and then nothing changes.
    std::expected<JSONValue, RunnerError> read(const JSONValue &reply);
    // The runner has no such settings (a 404 where that is allowed): nothing to show or save.
    void setAbsent();
    // Nothing read any more (another account's, a read that failed for this one).
    void forget();
    Read state() const { return m_state; }
    bool isRead() const { return m_state == Read::Read; }

    // The fields as they show what was read or saved: what the user's changes are told from.
    void shown(const JSONValue &fields);
    // What Save sends for `fields` (an object of the members as the fields hold them).
    JSONValue body(const JSONValue &fields) const;
    // Whether Save would send something other than what was read.
    bool edited(const JSONValue &fields) const;
    // `fields` were saved: their body is what the runner holds now.
    void saved(const JSONValue &fields);

private:
    QStringList m_members;
    Body m_body;
    bool m_optional;
    Echo m_echo;
    Read m_state = Read::Unread;
    JSONValue m_read;
    JSONValue m_shown;
};

} // namespace Pelorin
