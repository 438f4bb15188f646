#include "PelorinKit/AgentChat.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

struct AgentSuggestionRow
{
    QList<QLatin1StringView> prefixes;
    QStringList prompts;
};

const QList<AgentSuggestionRow> &agentSuggestionRows()
{
    static const QList<AgentSuggestionRow> rows {
        { { "/errors"_L1 },
            { u"What are the top errors this week?"_s, u"Which errors are new in the last 24h?"_s,
                u"Summarize this error and suggest a fix"_s } },
        { { "/insights"_L1, "/users"_L1 },
            { u"How did revenue change vs last month?"_s, u"Who are my top spenders?"_s,
                u"Which app is growing fastest?"_s } },
        { { "/code"_L1 },
            { u"How much code did we ship this month?"_s, u"Which repos were most active?"_s,
                u"How does this week compare with last week?"_s } },
        { { "/explorer"_L1 },
            { u"Which routes have the worst p95 latency?"_s, u"What metrics am I collecting?"_s,
                u"Show request volume by app for 7d"_s } },
        { { "/runs"_L1, "/projects"_L1, "/desktop/runs"_L1, "/desktop/app-testing"_L1,
              "/desktop/beta-testing"_L1, "/desktop/load-testing"_L1, "/desktop/browser-testing"_L1,
              "/desktop/auto-testing"_L1, "/desktop/workflows"_L1, "/desktop/analytics"_L1,
              "/desktop/overview"_L1 },
            { u"What failed in my latest test runs?"_s, u"How is my pass rate trending this month?"_s,
                u"Rerun the failed scenarios from the last app test"_s } },
        { { "/findings"_L1 },
            { u"What should I triage first?"_s, u"Summarize the critical findings"_s,
                u"Which findings are regressions?"_s } },
        { { "/reports"_L1 },
            { u"Summarize this report"_s, u"Create a share link for the latest report"_s,
                u"Compare the last two beta test reports"_s } },
        { { "/macs"_L1 },
            { u"Which computers are online?"_s, u"Is anything running right now?"_s,
                u"Start my app test on staging"_s } },
        { { "/billing"_L1 },
            { u"How many credits do I have left?"_s, u"Which plan am I on?"_s,
                u"What used my credits recently?"_s } },
        { { "/developers"_L1, "/apps/"_L1 },
            { u"How do I add Pelorin to a Next.js app?"_s, u"Create a staging app for my site"_s,
                u"Which apps stopped sending data?"_s } },
    };
    return rows;
}

// The parts of the last message's last step, when that message is the assistant's.
QList<const AgentToolPart *> agentLastStepTools(const QList<AgentMessage> &messages)
{
    QList<const AgentToolPart *> tools;
    if (messages.isEmpty() || messages.last().role != AgentMessage::Role::Assistant)
        return tools;
    const QList<AgentPart> &parts = messages.last().parts;
    qsizetype start = 0;
    for (qsizetype index = parts.size() - 1; index >= 0; --index) {
        if (parts[index].kind() == AgentPart::Kind::StepStart) {
            start = index + 1;
            break;
        }
    }
    for (qsizetype index = start; index < parts.size(); ++index) {
        if (const AgentToolPart *tool = parts[index].toolPart())
            tools.append(tool);
    }
    return tools;
}

} // namespace

QStringList AgentChat::suggestions(QStringView path)
{
    for (const AgentSuggestionRow &row : agentSuggestionRows()) {
        for (const QLatin1StringView prefix : row.prefixes) {
            if (path.startsWith(prefix))
                return row.prompts;
        }
    }
    return { u"How are my apps doing today?"_s, u"What failed in my latest test runs?"_s,
        u"What should I fix first this week?"_s, u"Which findings need triage?"_s,
        u"How many credits do I have left?"_s, u"How do I add Pelorin to a Next.js app?"_s };
}

bool AgentChat::shouldResendForApprovals(const QList<AgentMessage> &messages)
{
    using State = AgentToolPart::State;
    bool answered = false;
    for (const AgentToolPart *tool : agentLastStepTools(messages)) {
        switch (tool->state) {
        case State::ApprovalResponded:
            answered = true;
            break;
        case State::OutputError:
        case State::OutputDenied:
            break;
        case State::OutputAvailable:
            if (tool->preliminary)
                return false;
            break;
        case State::InputStreaming:
        case State::InputAvailable:
        case State::ApprovalRequested:
            return false;
        }
    }
    return answered;
}

QSet<QString> AgentChat::answeredApprovalIds(const QList<AgentMessage> &messages)
{
    QSet<QString> ids;
    for (const AgentToolPart *tool : agentLastStepTools(messages)) {
        if (tool->state == AgentToolPart::State::ApprovalResponded && tool->approval)
            ids.insert(tool->approval->id.wire());
    }
    return ids;
}

QString AgentChat::makeId()
{
    static constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr quint32 size = 62;
    // The largest multiple of 62 below 256: bytes at or past it would favour the first characters.
    constexpr quint32 limit = 256 - 256 % size;
    QString id;
    id.reserve(16);
    while (id.size() < 16) {
        const quint32 byte = QRandomGenerator::system()->generate() & 0xFF;
        if (byte >= limit)
            continue;
        id.append(QLatin1Char(alphabet[byte % size]));
    }
    return id;
}

} // namespace Pelorin
