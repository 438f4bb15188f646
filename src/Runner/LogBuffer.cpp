#include "LogBuffer.h"

#include "Shared/Log.h"

namespace Pelorin {

namespace {

// Blanks in the Unicode sense (space separators) and tabs; a lone carriage return is text.
bool isBlank(const QString &text)
{
    for (const QChar c : text)
        if (c != u'\t' && c.category() != QChar::Separator_Space)
            return false;
    return true;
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

bool LogBuffer::add(LogStream stream, const QString &text, const QDateTime &date)
{
    QString cleaned = withoutControlSequences(text);
    if (isBlank(cleaned))
        return false;
    m_lines.push_back({ m_nextID++, date, stream, std::move(cleaned) });
    return true;
}

void LogBuffer::trim()
{
    while (qsizetype(m_lines.size()) > capacity)
        m_lines.pop_front();
}

void LogBuffer::append(LogStream stream, const QString &text)
{
    if (!add(stream, text, m_clock.now()))
        return;
    trim();
    Q_EMIT linesChanged();
}

void LogBuffer::append(std::span<const OutputLine> lines)
{
    const QDateTime now = m_clock.now();
    bool changed = false;
    for (const auto &line : lines) {
        changed |= add(line.stream, line.text, now);
        trim();
    }
    if (changed)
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
    Q_EMIT linesChanged();
}

QString LogBuffer::exportText() const
{
    QStringList out;
    out.reserve(size());
    for (const auto &line : m_lines)
        out.append(line.date.toUTC().toString(Qt::ISODateWithMs) + QStringLiteral(" [")
            + logStreamName(line.stream) + QStringLiteral("] ") + line.text);
    return out.join(u'\n');
}

QList<LogLine> LogBuffer::lines() const
{
    return QList<LogLine>(m_lines.begin(), m_lines.end());
}

} // namespace Pelorin
