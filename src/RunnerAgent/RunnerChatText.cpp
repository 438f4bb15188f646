#include "RunnerAgent/RunnerChatText.h"

#include "RunnerAgent/RunnerAgentRoutes.h"
#include "Shared/Graphemes.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace Pelorin {

bool RunnerChat::canSend(const QString &draft, bool sending)
{
    if (sending || draft.trimmed().isEmpty())
        return false;
    // Cheap bound first: a text of at most the limit in code units has at most that many characters.
    return draft.size() <= RunnerAgentStore::messageLimit
        || graphemeCount(draft) <= RunnerAgentStore::messageLimit;
}

QStringList RunnerChat::suggestions(int hour)
{
    QStringList list = hour < 12
        ? QStringList { u"Give me a morning standup summary"_s,
              u"Any overnight failures I should know about?"_s }
        : QStringList { u"Summarize today's test results so far"_s, u"Which projects need attention?"_s };
    list << u"List all my testing projects"_s << u"What failed in the latest run?"_s
         << u"Show me the pass rate trend"_s << u"Take a screenshot and describe what's on screen"_s;
    return list;
}

QString RunnerChat::statusText(const std::optional<RunnerAgentStore::Progress> &progress)
{
    if (!progress || progress->max <= 0)
        return u"Thinking…"_s;
    return u"Working… step %1 of up to %2"_s.arg(progress->iteration + 1).arg(progress->max);
}

QString RunnerChat::hint(bool sending)
{
    return sending ? u"⏎ send · Alt+⏎ new line · Ctrl+. stop"_s : u"⏎ send · Alt+⏎ new line"_s;
}

std::optional<QString> RunnerChat::counter(qsizetype length)
{
    if (length <= 9'000)
        return std::nullopt;
    const QLocale locale;
    return locale.toString(length) + u" / "_s + locale.toString(RunnerAgentStore::messageLimit);
}

RunnerChat::RowForm RunnerChat::formOf(const RunnerAgentMessage &message)
{
    switch (message.role) {
    case RunnerAgentMessage::Role::User:
        return RowForm::UserBubble;
    case RunnerAgentMessage::Role::ToolResult:
        return RowForm::ToolCard;
    case RunnerAgentMessage::Role::Assistant:
        break;
    }
    if (message.toolCall)
        return RowForm::ToolCall;
    return message.content.isEmpty() ? RowForm::Nothing : RowForm::Reply;
}

QString RunnerChat::argumentsTooltip(const JSONValue &args)
{
    if (args.isString())
        return *args.string();
    const std::optional<QByteArray> json
        = args.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted);
    return json ? QString::fromUtf8(*json) : QString();
}

RunnerChat::ToolCardHeader RunnerChat::toolCardHeader(const RunnerAgentMessage &message)
{
    if (!message.toolResult)
        return { Outside(u"tool"_s), std::nullopt };
    return { message.toolResult->tool, message.toolResult->error };
}

std::optional<SidebarItem> RunnerChat::openTarget(const RunnerAgentMessage &message)
{
    if (!message.toolResult || !message.toolResult->result.isObject())
        return std::nullopt;
    const std::optional<QString> path = message.toolResult->result["navigate"].string();
    if (!path)
        return std::nullopt;
    return RunnerAgentRoutes::section(*path);
}

RunnerChat::StreamChange RunnerChat::StreamReader::read(const JSONValue &content)
{
    const std::string_view was = m_read.utf8().value_or(std::string_view());
    const std::string_view now = content.utf8().value_or(std::string_view());
    StreamChange change;
    size_t same = 0;
    if (now.size() >= was.size() && (was.empty() || std::memcmp(now.data(), was.data(), was.size()) == 0)) {
        // The usual step: the reply went on from the text read before.
        same = was.size();
        change.kept = m_length;
    } else {
        same = size_t(std::mismatch(was.cbegin(), was.cend(), now.cbegin(), now.cend()).first - was.cbegin());
        // Back to the start of the character the two differ in.
        while (same > 0 && (static_cast<unsigned char>(was[same]) & 0xC0) == 0x80)
            --same;
        // Every byte but a continuation starts a character; four-byte ones take two code units.
        for (size_t i = 0; i < same; ++i) {
            const auto byte = static_cast<unsigned char>(was[i]);
            change.kept += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);
        }
    }
    change.tail = QString::fromUtf8(now.data() + same, qsizetype(now.size() - same));
    m_read = content;
    m_length = change.kept + change.tail.size();
    return change;
}

} // namespace Pelorin
