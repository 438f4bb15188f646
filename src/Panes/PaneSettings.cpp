/*
 * Keeps two snapshots, the runner's object and the fields as they showed it, and merges field
 * values into the first by how they differ from the second. A successful read() drops the field
 * snapshot, so shown() has to follow before edits can be told. After that, saved() moves both
 * forward.
 */
#include "Panes/PaneSettings.h"

#include <algorithm>

namespace Pelorin {

PaneSettings::PaneSettings(QStringList members, Body body, bool optional, Echo echo)
    : m_members(std::move(members))
    , m_body(body)
    , m_optional(optional)
    , m_echo(echo)
{ }

std::expected<JSONValue, RunnerError> PaneSettings::read(const JSONValue &reply)
{
    if (!reply.isObject() || std::none_of(m_members.begin(), m_members.end(), [&](const QString &m) {
            return reply.contains(m);
        }))
        return std::unexpected(RunnerError::unreadable());
    m_read = reply;
    m_shown = JSONValue();
    m_state = Read::Read;
    return reply;
}

void PaneSettings::setAbsent()
{
    m_read = JSONValue();
    m_shown = JSONValue();
    m_state = Read::Absent;
}

void PaneSettings::forget()
{
    m_read = JSONValue();
    m_shown = JSONValue();
    m_state = Read::Unread;
}

void PaneSettings::shown(const JSONValue &fields)
{
    m_shown = fields;
}

JSONValue PaneSettings::body(const JSONValue &fields) const
{
    QList<JSONValue::Member> out;
    const auto changed
        = [&](const QString &member) { return fields.contains(member) && fields[member] != m_shown[member]; };
    const auto ours = [&](const QString &member) { return m_members.contains(member); };
    for (const auto &[member, value] : m_read.members()) {
        if (!ours(member)) {
            if (m_body == Body::Whole)
                out.append({ member, value });
            continue;
        }
        // With 5 read but shown as 0, an untouched field sends 5 under AsRead and 0 under AsShown.
        const bool asRead = !changed(member) && m_echo == Echo::AsRead;
        out.append({ member, asRead || !fields.contains(member) ? value : fields[member] });
    }
    for (const QString &member : m_members) {
        if (!m_read.contains(member) && changed(member))
            out.append({ member, fields[member] });
    }
    return JSONValue::object(std::move(out));
}

bool PaneSettings::edited(const JSONValue &fields) const
{
    // Both sides go through body(), since under AsShown even untouched fields can differ from
    // m_read.
    return isRead() && body(fields) != body(m_shown);
}

void PaneSettings::saved(const JSONValue &fields)
{
    if (!isRead())
        return;
    // Comes before m_shown is replaced: body() tells changes by the old m_shown, and under AsRead
    // would otherwise keep the values read earlier.
    m_read = body(fields);
    m_shown = fields;
}

} // namespace Pelorin
