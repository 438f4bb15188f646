#pragma once
// What the desktop agent's chat shows, worked out without widgets: the send rule, the starter
// suggestions, the live turn's status, the composer's hint and counter, and what a message row
// draws (its form, a tool call's tooltip, a tool result's header and the page it may open). Pure;
// any thread.
#include "AppModel/SidebarItem.h"
#include "Runner/RunnerAgentRecords.h"
#include "Runner/RunnerAgentStore.h"

#include <QStringList>
#include <optional>

namespace Pelorin::RunnerChat {

// Send is enabled: not while a turn runs, not for blank text, and only up to the limit as typed.
bool canSend(const QString &draft, bool sending);

// The six starters for an hour of the day (0-23): a morning pair before noon, an afternoon pair
// from noon, then the four common ones.
QStringList suggestions(int hour);

// "Thinking…" until the runner reports a limit, then "Working… step N of up to M" (N counted from 1).
QString statusText(const std::optional<RunnerAgentStore::Progress> &progress);

// The line under the composer, with the stop key while a turn runs.
QString hint(bool sending);

// "9,001 / 10,000" in the locale's grouping, shown only past 9,000 characters.
std::optional<QString> counter(qsizetype length);
inline bool counterOverLimit(qsizetype length)
{
    return length > RunnerAgentStore::messageLimit;
}

enum class RowForm { UserBubble, ToolCall, Reply, Nothing, ToolCard };
RowForm formOf(const RunnerAgentMessage &message);

// A tool call's arguments as its tooltip: a string unchanged, anything else as sorted, indented JSON.
QString argumentsTooltip(const JSONValue &args);

struct ToolCardHeader
{
    Outside name; // "tool" when the message carries no result
    std::optional<Outside> error; // any error text, even empty, makes an error card
};
ToolCardHeader toolCardHeader(const RunnerAgentMessage &message);

// The page a tool result names with its "navigate" member, when the mapping knows it.
std::optional<SidebarItem> openTarget(const RunnerAgentMessage &message);

// What a streamed text changed: its first `kept` characters stay, and `tail` follows them.
struct StreamChange
{
    qsizetype kept = 0;
    QString tail;
};

// Reads the live reply from events that each carry it whole, as a JSON string: a newer text is
// compared with the one read before by their UTF-8, and only what follows the start they share
// is read.
class StreamReader
{
public:
    StreamChange read(const JSONValue &content);

private:
    JSONValue m_read;
    qsizetype m_length = 0; // m_read's text in UTF-16 code units
};

} // namespace Pelorin::RunnerChat
