#pragma once
// One entry of the runner's agent log, decoded strictly from a reply or an event, with the keys the
// table sorts on; and the texts made of entries: the two export files, the copied lines and the
// detail pane's metadata. Plain values and pure functions; any thread.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <deque>
#include <optional>

namespace Pelorin {

struct AgentLogEntry
{
    RowId id; // one of ours when the runner gave none: no delete names it
    std::optional<Outside> sessionId;
    Outside level { QStringLiteral("info") };
    Outside source { QStringLiteral("system") };
    Outside message;
    JSONValue meta;
    std::optional<QDateTime> createdAt;

    // What is missing takes its default; a member of the wrong type fails the entry.
    static AgentLogEntry decode(JSONDecoder &decoder);

    // createdAt in ms since 1970; undated entries sort as the oldest.
    qint64 createdSortKey() const;
    // error 0, warn 1, info 2, debug 3, anything else (also "ERROR") 4.
    int levelRank() const;
    // What a level's badge shows of `level`: a level of the runner's own by its bounded start.
    static ShownText levelText(const Outside &level);
    // A non-empty object or array.
    bool hasMeta() const;

    friend bool operator==(const AgentLogEntry &, const AgentLogEntry &) = default;
};

// A page of the log, whole or not at all; "total" when the runner counted.
struct AgentLogPage
{
    QList<AgentLogEntry> logs;
    std::optional<qint64> total;
    PELORIN_JSON_READ_RECORD(AgentLogPage)
    static constexpr FieldTable fields {
        field("logs", &AgentLogPage::logs),
        field("total", &AgentLogPage::total),
    };
};

// {"sources": [...]}: texts, numbers and booleans as their text, other elements skipped; a reply
// without the list fails, so a failed read is never an empty list.
struct AgentLogSources
{
    QList<Outside> items;

    static AgentLogSources decode(JSONDecoder &decoder);
};

// The loaded entries: live ones go in front and older pages at the end, each without moving what
// is already held (a contiguous list of 100,000 entries costs a copy of all of them when it grows).
using AgentLogList = std::deque<AgentLogEntry>;

namespace AgentLogText {

inline constexpr char jsonLinesName[] = "pelorin-logs.jsonl";
inline constexpr char csvName[] = "pelorin-logs.csv";
inline constexpr char csvHeader[] = "time,level,source,session,message";

// UTC with whole seconds ("2025-03-10T08:05:09Z"); empty without a date.
QString isoTime(const std::optional<QDateTime> &date);
// One compact JSON object per entry (an entry that cannot be written gives an empty line), joined by
// line feeds with none after the last.
QByteArray jsonLines(const AgentLogList &entries);
// The header, then one row per entry, joined by line feeds with none after the last. Every field
// but the level is quoted; the level is quoted only when it holds a comma, a quote or a line break.
// A field that a spreadsheet would read as a formula gets a leading "'".
QByteArray csv(const AgentLogList &entries);
// "<time> [<level>] <source>: <message>" per entry, joined by line feeds.
QString copyLines(const QList<AgentLogEntry> &entries);
// The metadata as indented JSON with sorted keys; empty when it cannot be written.
Outside metaText(const JSONValue &meta);
// The message, then the metadata text on the next line when there is metadata.
QString detailCopy(const AgentLogEntry &entry);

} // namespace AgentLogText

} // namespace Pelorin

// Moved by memmove when a list of 100,000 entries grows at its front.
Q_DECLARE_TYPEINFO(Pelorin::AgentLogEntry, Q_RELOCATABLE_TYPE);
