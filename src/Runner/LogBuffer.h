#pragma once
// The ring of the newest runner output lines: what the runner child writes to its standard output
// and error, and the lines the supervisor writes about it (stream "system"). One per supervisor,
// living as long as the application; memory only.
//
// Main thread only. Lines arrive one by one (system lines) or in batches from the output readers;
// `linesChanged` fires once per call that changed the ring.
#include "Shared/Clock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <span>
#include <vector>

namespace Pelorin {

enum class LogStream { Stdout, Stderr, System };

// "stdout", "stderr", "system".
QString logStreamName(LogStream stream);

struct OutputLine
{
    LogStream stream = LogStream::Stdout;
    QString text;
    // Known to hold no escape character and not to be blank, so the ring stores it as it is without
    // looking. Set by the output readers, which find it out on the bytes.
    bool plain = false;
};

struct LogLine
{
    qint64 id = 0; // unique for the life of the ring, from 0 up
    QDateTime date; // when it was added, UTC
    LogStream stream = LogStream::System;
    QString text; // as received minus terminal control sequences; blanks kept

    friend bool operator==(const LogLine &, const LogLine &) = default;
};

class LogBuffer final : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype capacity = 2000;

    explicit LogBuffer(Clock &clock = Clock::system(), QObject *parent = nullptr);

    // One line of the runner child. Dropped when only blanks remain after removing control
    // sequences (no id is used then).
    void append(LogStream stream, const QString &text);
    // Many lines at once, in order, with one change notification.
    void append(std::span<const OutputLine> lines);
    // A line of ours about the runner: also written to the `runner` log.
    void system(const QString &text);
    // Empties the ring; ids keep counting.
    void clear();

    // "2026-12-15T18:04:05.123Z [stderr] boom", one line per entry, oldest first, no final line feed.
    QString exportText() const;
    QList<LogLine> lines() const;
    qsizetype size() const { return qsizetype(m_lines.size()); }
    // Valid until the next change.
    const LogLine &at(qsizetype index) const
    {
        const size_t slot = size_t(m_first + index);
        return m_lines[slot < m_lines.size() ? slot : slot - m_lines.size()];
    }

    // One terminal control sequence: ESC [ params intermediates final.
    static const QRegularExpression &ansi();
    // `text` without control sequences (unchanged when it holds no ESC).
    static QString withoutControlSequences(const QString &text);

Q_SIGNALS:
    void linesChanged();

private:
    void push(LogStream stream, QString text, const QDateTime &date);

    Clock &m_clock;
    // Once full, each new line takes the oldest one's slot: the oldest is at m_first.
    std::vector<LogLine> m_lines;
    qsizetype m_first = 0;
    qint64 m_nextID = 0;
};

} // namespace Pelorin
