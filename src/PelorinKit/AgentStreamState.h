#pragma once
// Folds the chunks of one agent reply, in arrival order, into one assistant message. A plain value
// with no thread, timer or error of its own: every chunk either changes the message or is dropped.
// One state per request; the chat store keeps only `message` once the stream is over.
//
// Invariant: every index in the open-part maps is that of a text or reasoning part of
// message.parts; parts are only appended, replaced in place, or (reset step) cut from the end, and
// that cut empties the maps.
#include "PelorinKit/AgentChunk.h"
#include "PelorinKit/AgentMessage.h"

#include <QHash>

#include <functional>

namespace Pelorin {

class AgentStreamState
{
public:
    // Continues `continuing` when it is an assistant message (its interruption and error cleared), else
    // starts a new assistant message with `newId`.
    AgentStreamState(const std::optional<AgentMessage> &continuing, const QString &newId);

    // A copy of a tool part whose final output has just arrived; nothing for every other chunk.
    std::optional<AgentToolPart> apply(const AgentChunk &chunk);
    // Ends the streaming of every open text and reasoning part; tool parts stay as they are.
    void closeOpenParts();

    AgentMessage message;
    bool finished = false;
    bool aborted = false;
    std::optional<Outside> errorText;

private:
    qsizetype currentStepStart() const;
    std::optional<qsizetype> toolIndex(const Outside &toolCallId) const;
    void upsertTool(const AgentChunk &chunk, const std::function<void(AgentToolPart &)> &update);
    void openText(AgentPart::Kind kind, const Outside &id, const std::optional<AgentJSON> &metadata);
    void appendDelta(AgentPart::Kind kind, const Outside &id, const QString &delta);
    void endText(AgentPart::Kind kind, const Outside &id, const std::optional<AgentJSON> &metadata);
    void applyDataPart(const AgentJSON &object);
    static void merge(const AgentJSON::Object &chunk, AgentJSON::Object &extras, bool result);

    QHash<Outside, qsizetype> m_activeText;
    QHash<Outside, qsizetype> m_activeReasoning;
    QHash<Outside, QString> m_partialInput;
};

} // namespace Pelorin
