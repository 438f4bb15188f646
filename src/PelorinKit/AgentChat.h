#pragma once
// The agent chat's static helpers: the prompts offered for a page, the approval re-post rule, the
// ids the client draws and the canned preview answer. Pure but for makeId()'s randomness; any
// thread.
#include "PelorinKit/AgentMessage.h"
#include "PelorinKit/AgentRequest.h"

#include <QSet>
#include <QStringList>

namespace Pelorin::AgentChat {

// Three or six prompts for the page at `path` (a web path such as "/errors/12").
QStringList suggestions(QStringView path);

// The agent's last step (the parts after the last step marker of the last message, when it is the
// assistant's): true when one of its tool calls was answered and every one of them is settled.
bool shouldResendForApprovals(const QList<AgentMessage> &messages);
// The approval ids of that step's answered calls.
QSet<QString> answeredApprovalIds(const QList<AgentMessage> &messages);

// 16 characters from 0-9, A-Z, a-z, drawn from the system's secure source without bias.
QString makeId();

// The event-stream lines a plausible agent would send for `request`, without any server: a tool
// call and a reply, an approval request, or the answer after an approval.
QStringList previewStream(const AgentRequest &request);

} // namespace Pelorin::AgentChat
