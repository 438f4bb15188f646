#pragma once
// A cloud agent that answers each turn at once: a tool call with its result, then a markdown reply
// with code. Fills a chat store with long conversations without a server.
#include "PelorinKit/AgentChatStore.h"
#include "PelorinKit/AgentStreaming.h"

#include <QCoreApplication>

namespace Pelorin::Test {

class InstantAgent : public AgentStreaming
{
public:
    QCoro::AsyncGenerator<AgentLine> agentStream(AgentRequest request, CancellationToken cancel) override
    {
        Q_UNUSED(request);
        Q_UNUSED(cancel);
        const QByteArray n = QByteArray::number(++m_turn);
        const QList<QByteArray> events {
            R"({"type":"start","messageId":"r)" + n + R"("})",
            R"({"type":"tool-input-available","toolCallId":"c)" + n
                + R"(","toolName":"list_errors","input":{"limit":5}})",
            R"({"type":"tool-output-available","toolCallId":"c)" + n + R"(","output":{"count":3}})",
            R"({"type":"text-start","id":"t)" + n + R"("})",
            R"({"type":"text-delta","id":"t)" + n + R"(","delta":"## Errors )" + n
                + R"(\n- **Checkout** failed *3* times\n\n```\ncurl -s /api/errors/)" + n
                + R"(\n```\nThe rest were quiet."})",
            R"({"type":"text-end","id":"t)" + n + R"("})",
            R"({"type":"finish"})",
        };
        for (const QByteArray &event : events) {
            AgentLine data(QString::fromUtf8("data: " + event));
            co_yield std::move(data);
            AgentLine blank(QString {});
            co_yield std::move(blank);
        }
        AgentLine done(QStringLiteral("data: [DONE]"));
        co_yield std::move(done);
    }

    // Sends questions through `store` until it holds `count` messages; false when a turn failed.
    static bool fill(AgentChatStore &store, qsizetype count)
    {
        auto agent = std::make_shared<InstantAgent>();
        store.api = [agent]() -> std::shared_ptr<AgentStreaming> { return agent; };
        store.publishInterval = std::chrono::milliseconds(0);
        while (store.messages().size() < count) {
            if (!store.send(
                    QStringLiteral("How many errors did build %1 have?").arg(store.messages().size())))
                return false;
            while (store.isBusy())
                QCoreApplication::processEvents();
            if (store.error())
                return false;
        }
        return true;
    }

private:
    int m_turn = 0;
};

} // namespace Pelorin::Test
