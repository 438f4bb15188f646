/*
 * Turns the runner's JSON into log entries and entries into text for export, copying and the
 * detail pane. Decoding starts from an entry holding its defaults and overwrites what the reply
 * gives. The text functions use the wire text, not the bounded text meant for display, so nothing
 * is cut. They share isoTime for dates, and detailCopy is built on metaText.
 */
#include "Logs/AgentLogEntry.h"

#include "Shared/ISODate.h"
#include "Shared/OutsideText.h"

#include <limits>

namespace Pelorin {

namespace {

// Doubles the quotes inside and puts one at each end, as CSV asks: a"b becomes "a""b". Commas and
// line breaks can then stay in the field as they are.
QString logCsvQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A spreadsheet runs a cell that starts like a formula; the "'" makes it text.
QString logCsvNeutral(const QString &text)
{
    // Only the first character decides: =1+1 becomes '=1+1, while a=1 is left alone.
    static const QString starts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && starts.contains(text.front()))
        return u'\'' + text;
    return text;
}

QString logCsvLevel(const QString &level)
{
    // Neutralised first, so the quoting is decided on the text that is written: =x,y becomes '=x,y
    // and is quoted for its comma, while warn goes out bare.
    const QString text = logCsvNeutral(level);
    const bool needsQuotes
        = text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r');
    return needsQuotes ? logCsvQuoted(text) : text;
}

} // namespace

AgentLogEntry AgentLogEntry::decode(JSONDecoder &d)
{
    AgentLogEntry entry;
    d.readMember("id", entry.id, Wire::RowIdForm {});
    entry.sessionId = d.optional<Outside>("sessionId");
    // Falls back to the value the entry already holds, so the defaults stand in one place, the
    // struct's initialisers.
    entry.level = d.optional<Outside>("level").value_or(entry.level);
    entry.source = d.optional<Outside>("source").value_or(entry.source);
    entry.message = d.optional<Outside>("message").value_or(entry.message);
    entry.meta = d.optional<JSONValue>("meta").value_or(JSONValue());
    d.readMember("createdAt", entry.createdAt, Wire::RunnerDate {});
    return entry;
}

AgentLogSources AgentLogSources::decode(JSONDecoder &decoder)
{
    std::optional<QList<Outside>> items;
    decoder.readMember("sources", items);
    if (!items) {
        // The failure is reported through the decoder; the empty value below is only there to
        // return something.
        decoder.fail(DecodingError::Kind::KeyNotFound, QStringLiteral("No list of sources"));
        return {};
    }
    return { std::move(*items) };
}

qint64 AgentLogEntry::createdSortKey() const
{
    // The smallest value stays below dates before 1970 too, whose milliseconds are negative.
    return createdAt ? createdAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

ShownText AgentLogEntry::levelText(const Outside &level)
{
    // A badge is a word wide: a long level ends in an ellipsis instead of widening its row.
    return level.shown(40, 1).upper();
}

int AgentLogEntry::levelRank() const
{
    if (level == u"error")
        return 0;
    if (level == u"warn")
        return 1;
    if (level == u"info")
        return 2;
    if (level == u"debug")
        return 3;
    return 4;
}

bool AgentLogEntry::hasMeta() const
{
    return meta.count() > 0; // only an object or an array counts members
}

namespace AgentLogText {

QString isoTime(const std::optional<QDateTime> &date)
{
    return date ? ISODate::format(*date) : QString();
}

QByteArray jsonLines(const AgentLogList &entries)
{
    QByteArray text;
    for (size_t i = 0; i < entries.size(); ++i) {
        const AgentLogEntry &entry = entries[i];
        // An id made here is left out, so the export does not pass it off as one of the runner's.
        // A missing date is written as an empty string.
        const JSONValue line = JSONValue::object({
            { QStringLiteral("id"), entry.id.isMade() ? JSONValue() : JSONValue(entry.id.wire()) },
            { QStringLiteral("createdAt"), isoTime(entry.createdAt) },
            { QStringLiteral("level"), entry.level.wire() },
            { QStringLiteral("source"), entry.source.wire() },
            { QStringLiteral("sessionId"),
                entry.sessionId ? JSONValue(entry.sessionId->wire()) : JSONValue() },
            { QStringLiteral("message"), entry.message.wire() },
            { QStringLiteral("meta"), entry.meta },
        });
        if (i > 0)
            text += '\n';
        // JSON escapes the line breaks inside a message, so each entry takes one line. An entry
        // that fails still takes its own, which keeps line n belonging to entry n.
        text += line.serialize().value_or(QByteArray());
    }
    return text;
}

QByteArray csv(const AgentLogList &entries)
{
    QString text = QString::fromLatin1(csvHeader);
    for (const AgentLogEntry &entry : entries) {
        text += u'\n';
        // Neutralised before quoting: the other way round each field would start with a quote and
        // the check would never see a formula's first character.
        text += logCsvQuoted(logCsvNeutral(isoTime(entry.createdAt))) + u',' + logCsvLevel(entry.level.wire())
            + u',' + logCsvQuoted(logCsvNeutral(entry.source.wire())) + u','
            + logCsvQuoted(logCsvNeutral(entry.sessionId ? entry.sessionId->wire() : QString())) + u','
            + logCsvQuoted(logCsvNeutral(entry.message.wire()));
    }
    return text.toUtf8();
}

QString copyLines(const QList<AgentLogEntry> &entries)
{
    // Nothing is quoted or escaped here: a message with line breaks spans several lines, and an
    // undated entry starts with the space before its bracket.
    QStringList lines;
    lines.reserve(entries.size());
    for (const AgentLogEntry &entry : entries)
        lines.append(isoTime(entry.createdAt) + u" [" + entry.level.wire() + u"] " + entry.source.wire()
            + u": " + entry.message.wire()); // not shown: Copy's text
    return lines.join(u'\n');
}

Outside metaText(const JSONValue &meta)
{
    // Sorted keys give the same metadata the same text, whatever order its members arrived in.
    const std::optional<QByteArray> text
        = meta.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted);
    return text ? Outside(QString::fromUtf8(*text)) : Outside();
}

QString detailCopy(const AgentLogEntry &entry)
{
    // Copies the whole message, also when the pane shows only its start.
    if (!entry.hasMeta())
        return entry.message.wire();
    return entry.message.wire() + u'\n' + metaText(entry.meta).wire(); // not shown: Copy's text
}

} // namespace AgentLogText

} // namespace Pelorin
