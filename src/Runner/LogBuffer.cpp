#include "LogBuffer.h"

#include "Shared/Log.h"

#include <algorithm>

namespace Pelorin {

namespace {

// Blanks in the Unicode sense (space separators) and tabs; a lone carriage return is text.
bool isBlank(QChar c)
{
    if (c.unicode() < 0x80)
        return c == u' ' || c == u'\t';
    return c.category() == QChar::Separator_Space;
}

// The end of the control sequence starting at `at` (an ESC), or `at` when none starts there.
// Matches what ansi() matches: its parameter, intermediate and final bytes are disjoint ranges.
qsizetype sequenceEnd(QStringView text, qsizetype at)
{
    qsizetype i = at + 1;
    if (i == text.size() || text[i] != u'[')
        return at;
    ++i;
    const auto in = [&](char16_t low, char16_t high) {
        return i < text.size() && text[i].unicode() >= low && text[i].unicode() <= high;
    };
    while (in(u'0', u'9') || in(u';', u';') || in(u'?', u'?'))
        ++i;
    while (in(u' ', u'/'))
        ++i;
    return in(u'@', u'~') ? i + 1 : at;
}

// Whether anything but blanks is left once the control sequences are removed, without removing
// them: most lines answer at their first character.
bool keeps(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\x1b') {
            const qsizetype end = sequenceEnd(text, i);
            if (end == i)
                return true; // a lone ESC is text
            i = end - 1;
        } else if (!isBlank(text[i])) {
            return true;
        }
    }
    return false;
}

} // namespace

QString logStreamName(LogStream stream)
{
    switch (stream) {
    case LogStream::Stdout:
        return QStringLiteral("stdout");
    case LogStream::Stderr:
        return QStringLiteral("stderr");
    case LogStream::System:
        break;
    }
    return QStringLiteral("system");
}

LogBuffer::LogBuffer(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{ }

const QRegularExpression &LogBuffer::ansi()
{
    static const QRegularExpression expression(QStringLiteral(u"\u001b\\[[0-9;?]*[ -/]*[@-~]"));
    return expression;
}

QString LogBuffer::withoutControlSequences(const QString &text)
{
    if (!text.contains(QChar(0x1b)))
        return text;
    QString cleaned = text;
    cleaned.remove(ansi());
    return cleaned;
}

void LogBuffer::push(LogStream stream, QString text, const QDateTime &date)
{
    LogLine line { m_nextID++, date, stream, std::move(text) };
    if (qsizetype(m_lines.size()) < capacity) {
        m_lines.push_back(std::move(line));
        return;
    }
    m_lines[size_t(m_first)] = std::move(line);
    m_first = (m_first + 1) % capacity;
}

void LogBuffer::append(LogStream stream, const QString &text)
{
    if (!keeps(text))
        return;
    push(stream, withoutControlSequences(text), m_clock.now());
    Q_EMIT linesChanged();
}

void LogBuffer::append(std::span<const OutputLine> lines)
{
    // Only the newest `capacity` kept lines of the batch can still be in the ring after it; the
    // kept lines before them only use up their ids.
    const auto isKept = [](const OutputLine &line) { return line.plain || keeps(line.text); };
    auto from = lines.end();
    qsizetype kept = 0;
    while (from != lines.begin() && kept < capacity)
        kept += isKept(*--from);
    if (kept == 0)
        return;
    m_nextID += std::count_if(lines.begin(), from, isKept);
    const QDateTime now = m_clock.now();
    for (; from != lines.end(); ++from) {
        if (from->plain)
            push(from->stream, from->text, now);
        else if (keeps(from->text))
            push(from->stream, withoutControlSequences(from->text), now);
    }
    Q_EMIT linesChanged();
}

void LogBuffer::system(const QString &text)
{
    Log::runner().notice(text);
    append(LogStream::System, text);
}

void LogBuffer::clear()
{
    if (m_lines.empty())
        return;
    m_lines.clear();
    m_first = 0;
    Q_EMIT linesChanged();
}

QString LogBuffer::exportText() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) {
        const LogLine &line = at(i);
        out.append(line.date.toUTC().toString(Qt::ISODateWithMs) + QStringLiteral(" [")
            + logStreamName(line.stream) + QStringLiteral("] ") + line.text);
    }
    return out.join(u'\n');
}

QList<LogLine> LogBuffer::lines() const
{
    QList<LogLine> out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}

} // namespace Pelorin

#include "moc_LogBuffer.cpp"
