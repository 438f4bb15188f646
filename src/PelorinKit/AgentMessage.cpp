/*
 * Answers what the interface asks of a tool call (label, detail line, whether it waits, runs or
 * has failed) and turns messages into the JSON a request sends back. AgentMessage::wireJSON()
 * walks the parts in order and asks each tool part for its own form, which in turn uses
 * approvalJSON(); a tool part that returns nothing is left out of the message. answerApproval()
 * has to run before wireJSON() for an answer to be sent, since a call still in ApprovalRequested
 * goes out without its decision.
 */
#include "PelorinKit/AgentMessage.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using ToolState = AgentToolPart::State;

struct AgentToolStateName
{
    ToolState state;
    QLatin1StringView raw;
};

// Read in both directions, by rawValue() and stateFromRawValue(), so one row fixes a state's name
// for writing and parsing alike. A State added without a row would be written as an empty string
// and not be recognised when read.
constexpr AgentToolStateName agentToolStateNames[] = {
    { ToolState::InputStreaming, "input-streaming"_L1 },
    { ToolState::InputAvailable, "input-available"_L1 },
    { ToolState::ApprovalRequested, "approval-requested"_L1 },
    { ToolState::ApprovalResponded, "approval-responded"_L1 },
    { ToolState::OutputAvailable, "output-available"_L1 },
    { ToolState::OutputError, "output-error"_L1 },
    { ToolState::OutputDenied, "output-denied"_L1 },
};

AgentJSON agentText(const QString &text)
{
    return AgentJSON(text);
}

// Requests carry the wire() form of an Outside string, not the bounded one-line row() form that
// label() falls back to.
AgentJSON agentText(const Outside &text)
{
    return AgentJSON(text.wire());
}

} // namespace

QString AgentToolPart::rawValue(State state)
{
    for (const AgentToolStateName &entry : agentToolStateNames) {
        if (entry.state == state)
            return entry.raw;
    }
    return {};
}

std::optional<AgentToolPart::State> AgentToolPart::stateFromRawValue(QStringView text)
{
    for (const AgentToolStateName &entry : agentToolStateNames) {
        if (text == entry.raw)
            return entry.state;
    }
    return std::nullopt;
}

bool AgentToolPart::needsUserApproval() const
{
    // A requested approval with no stored details still counts as waiting for the user; an
    // automatic approval or a superseded call does not.
    return state == State::ApprovalRequested && !(approval && approval->isAutomatic) && !superseded;
}

bool AgentToolPart::isRunning() const
{
    // ApprovalResponded counts as running because the call has no outcome yet, while
    // ApprovalRequested is waiting for an answer instead. A superseded call is not running
    // whatever its state, so one that was abandoned halfway does not look busy.
    return !superseded
        && (state == State::InputStreaming || state == State::InputAvailable
            || state == State::ApprovalResponded);
}

bool AgentToolPart::isFailed() const
{
    if (state == State::OutputError)
        return true;
    // A call can finish normally and still report a failure in its result: an output with an
    // "error" member counts as failed even though the state is OutputAvailable.
    if (state != State::OutputAvailable || !output)
        return false;
    return (*output)[u"error"].has_value();
}

std::optional<QString> AgentToolPart::knownLabel() const
{
    // toolLabels() returns a reference to one shared table, which is why the iterator may be
    // compared with the constEnd() of a second call.
    const auto found = AgentChat::toolLabels().constFind(toolName.wire());
    if (found == AgentChat::toolLabels().constEnd())
        return std::nullopt;
    return *found;
}

QString AgentToolPart::label() const
{
    return knownLabel().value_or(toolName.row());
}

std::optional<QString> AgentToolPart::detail() const
{
    if (!input)
        return std::nullopt;
    QStringList items;
    // This list sets the order of the line, whatever the order in the input; members that are
    // missing or have no display form are skipped. The id is handled apart because it comes last
    // and gets a "#": status "resolved" with id 42 reads "resolved · #42".
    for (const QStringView key : { u"metric", u"range", u"status", u"q", u"href" }) {
        if (const std::optional<AgentJSON> member = (*input)[key]) {
            if (const std::optional<QString> text = member->display())
                items.append(*text);
        }
    }
    if (const std::optional<AgentJSON> id = (*input)[u"id"]) {
        if (const std::optional<QString> text = id->display())
            items.append(u'#' + *text);
    }
    if (items.isEmpty())
        return std::nullopt;
    return items.join(u" \u00B7 "_s);
}

std::optional<AgentJSON::Object> AgentToolPart::approvalJSON(bool includeDecision) const
{
    if (!approval)
        return std::nullopt;
    // Starting from the extras lets the members set below win over an extra of the same name.
    AgentJSON::Object object = approval->extras;
    object.insert(u"id"_s, agentText(approval->id));
    if (approval->isAutomatic)
        object.insert(u"isAutomatic"_s, AgentJSON(true));
    // The reason travels only with a decision; while approved is unset, a stored reason is held
    // back even if the caller asks for the decision.
    if (includeDecision && approval->approved) {
        object.insert(u"approved"_s, AgentJSON(*approval->approved));
        if (approval->reason)
            object.insert(u"reason"_s, agentText(*approval->reason));
    }
    return object;
}

// Members common to the sendable states are collected first, then the switch adds what the state
// needs, or gives the call up when something it requires is missing.
std::optional<AgentJSON> AgentToolPart::wireJSON() const
{
    AgentJSON::Object object;
    if (isDynamic) {
        object.insert(u"type"_s, agentText(u"dynamic-tool"_s));
        object.insert(u"toolName"_s, agentText(toolName));
    } else {
        object.insert(
            u"type"_s, agentText(u"tool-"_s + toolName.wire())); // not shown: the part type sent back
    }
    object.insert(u"toolCallId"_s, agentText(toolCallId));
    object.insert(u"state"_s, agentText(rawValue(state)));
    const bool withResult = state == State::OutputAvailable || state == State::OutputError;
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) {
        // Metadata about a result is sent only beside a result or an error; in the other states it
        // is dropped.
        if (it.key() == u"resultProviderMetadata" && !withResult)
            continue;
        object.insert(it.key(), it.value());
    }
    const AgentJSON emptyObject { AgentJSON::Object() };
    // False for a missing approval, an unanswered one and a refused one alike, so a finished call
    // mentions its approval only when it was granted.
    const bool approvedTrue = approval && approval->approved == true;
    switch (state) {
    case State::InputStreaming:
    case State::InputAvailable:
        // The call has neither a result nor an approval step to report yet, so it stays out of the
        // request.
        return std::nullopt;
    case State::ApprovalRequested:
        if (!input || !approval)
            return std::nullopt;
        object.insert(u"input"_s, *input);
        // Dereferencing is fine here because approvalJSON() returns nothing only without an
        // approval, which was ruled out above.
        object.insert(u"approval"_s, AgentJSON(*approvalJSON(false)));
        break;
    case State::ApprovalResponded:
        if (!input || !approval || !approval->approved)
            return std::nullopt;
        object.insert(u"input"_s, *input);
        object.insert(u"approval"_s, AgentJSON(*approvalJSON(true)));
        break;
    case State::OutputAvailable:
        // A preliminary output is not the final result, so the call is held back until that flag
        // is cleared.
        if (preliminary)
            return std::nullopt;
        // Both keys are written even when nothing was stored: input falls back to {} and output to
        // a default AgentJSON.
        object.insert(u"input"_s, input.value_or(emptyObject));
        object.insert(u"output"_s, output.value_or(AgentJSON()));
        if (approvedTrue)
            object.insert(u"approval"_s, AgentJSON(*approvalJSON(true)));
        break;
    case State::OutputError:
        if (input)
            object.insert(u"input"_s, *input);
        object.insert(u"errorText"_s, agentText(errorText ? errorText->wire() : u"Tool failed"_s));
        if (approvedTrue)
            object.insert(u"approval"_s, AgentJSON(*approvalJSON(true)));
        break;
    case State::OutputDenied: {
        if (!approval)
            return std::nullopt;
        object.insert(u"input"_s, input.value_or(emptyObject));
        AgentJSON::Object denied = *approvalJSON(true);
        // approvalJSON(true) omits the decision when none was stored, so it is set here
        // explicitly; a denied call is sent with approved false even if the stored value is unset
        // or true.
        denied.insert(u"approved"_s, AgentJSON(false));
        object.insert(u"approval"_s, AgentJSON(denied));
        break;
    }
    }
    return AgentJSON(object);
}

QString AgentMessage::text() const
{
    QStringList texts;
    for (const AgentPart &part : parts) {
        if (part.kind() == AgentPart::Kind::Text)
            texts.append(part.textPart()->text.toString());
    }
    return texts.join(u"\n\n"_s);
}

bool AgentMessage::hasVisibleContent() const
{
    for (const AgentPart &part : parts) {
        // A tool part counts whatever its state, while a message holding only reasoning, data
        // parts or step markers counts as having nothing to show.
        if (part.kind() == AgentPart::Kind::Tool)
            return true;
        if (part.kind() == AgentPart::Kind::Text && !part.textPart()->text.isEmpty())
            return true;
    }
    return false;
}

void AgentMessage::answerApproval(
    const Outside &approvalId, bool approved, const std::optional<Outside> &reason)
{
    for (qsizetype index = parts.size() - 1; index >= 0; --index) {
        AgentToolPart *tool = parts[index].toolPart();
        if (!tool || !tool->approval || tool->approval->id != approvalId)
            continue;
        // State and decision have to change together: wireJSON() drops a call in ApprovalResponded
        // that has no approved value. If no part carries the id, the message stays as it was.
        tool->state = AgentToolPart::State::ApprovalResponded;
        tool->approval->approved = approved;
        if (reason)
            tool->approval->reason = reason;
        return;
    }
}

std::optional<AgentJSON> AgentMessage::wireJSON() const
{
    AgentJSON::Array wireParts;
    // Stays true while nothing but step markers was collected. A step start followed by a call
    // still in InputStreaming yields one marker and no call, so the whole message is withheld
    // rather than sent empty.
    bool onlySteps = true;
    for (const AgentPart &part : parts) {
        switch (part.kind()) {
        case AgentPart::Kind::Text:
        case AgentPart::Kind::Reasoning: {
            const AgentTextPart &textPart = *part.textPart();
            const bool reasoning = part.kind() == AgentPart::Kind::Reasoning;
            AgentJSON::Object object;
            object.insert(u"type"_s, agentText(reasoning ? u"reasoning"_s : u"text"_s));
            object.insert(u"text"_s, agentText(textPart.text.toString()));
            // Written as done even if the part is still marked as streaming, for example after an
            // interrupted reply.
            object.insert(u"state"_s, agentText(u"done"_s));
            if (reasoning && textPart.id)
                object.insert(u"id"_s, agentText(*textPart.id));
            if (textPart.providerMetadata)
                object.insert(u"providerMetadata"_s, *textPart.providerMetadata);
            wireParts.append(AgentJSON(object));
            onlySteps = false;
            break;
        }
        case AgentPart::Kind::Tool:
            if (std::optional<AgentJSON> tool = part.toolPart()->wireJSON()) {
                wireParts.append(std::move(*tool));
                onlySteps = false;
            }
            break;
        case AgentPart::Kind::Other: {
            const AgentJSON &json = *part.json();
            wireParts.append(json);
            // A step marker can also arrive as uninterpreted JSON; it must not count as content
            // either.
            const std::optional<AgentJSON> type = json[u"type"];
            if (!(type && type->string() == u"step-start"_s))
                onlySteps = false;
            break;
        }
        case AgentPart::Kind::StepStart:
            wireParts.append(AgentJSON(AgentJSON::Object { { u"type"_s, agentText(u"step-start"_s) } }));
            break;
        }
    }
    if (wireParts.isEmpty() || onlySteps)
        return std::nullopt;
    AgentJSON::Object object;
    object.insert(u"id"_s, agentText(id));
    object.insert(u"role"_s, agentText(role == Role::User ? u"user"_s : u"assistant"_s));
    object.insert(u"parts"_s, AgentJSON(wireParts));
    if (metadata)
        object.insert(u"metadata"_s, *metadata);
    return AgentJSON(object);
}

const QHash<QString, QString> &AgentChat::toolLabels()
{
    // Built on the first call and shared from then on; initialisation of a local static is
    // thread-safe. Keys are matched against the tool's wire name, case included.
    static const QHash<QString, QString> labels {
        { u"listApps"_s, u"Listed apps"_s },
        { u"createApp"_s, u"Create app"_s },
        { u"getSetupGuide"_s, u"Read setup guide"_s },
        { u"getOverview"_s, u"Checked traffic overview"_s },
        { u"getBusinessInsights"_s, u"Pulled users & revenue"_s },
        { u"getCodeActivity"_s, u"Pulled GitHub activity"_s },
        { u"getPageAnalytics"_s, u"Pulled page analytics"_s },
        { u"listMetrics"_s, u"Listed metrics"_s },
        { u"queryMetric"_s, u"Queried metric"_s },
        { u"listErrors"_s, u"Scanned errors"_s },
        { u"getError"_s, u"Opened error"_s },
        { u"updateErrorStatus"_s, u"Update error status"_s },
        { u"searchUsers"_s, u"Searched users"_s },
        { u"listMacs"_s, u"Checked computers"_s },
        { u"getLiveActivity"_s, u"Checked live runs"_s },
        { u"listTestProjects"_s, u"Listed test projects"_s },
        { u"listTestRuns"_s, u"Listed test runs"_s },
        { u"getTestRun"_s, u"Opened test run"_s },
        { u"getTestAnalytics"_s, u"Pulled test trends"_s },
        { u"listFindings"_s, u"Listed findings"_s },
        { u"getFinding"_s, u"Opened finding"_s },
        { u"updateFinding"_s, u"Update finding"_s },
        { u"commentOnFinding"_s, u"Comment on finding"_s },
        { u"getReport"_s, u"Opened report"_s },
        { u"shareReport"_s, u"Create share link"_s },
        { u"runOnMac"_s, u"Send command to computer"_s },
        { u"getCommandStatus"_s, u"Checked command"_s },
        { u"getBilling"_s, u"Checked billing"_s },
        { u"navigate"_s, u"Opened page"_s },
    };
    return labels;
}

} // namespace Pelorin
