#pragma once
// Cuts a pipe's byte stream into text lines: split at line feeds, decoded as UTF-8 with invalid
// bytes replaced by U+FFFD, nothing trimmed (a carriage return before the line feed stays, empty
// lines are lines).
//
// A line longer than maxLineBytes is cut there: its first maxLineBytes (at a character boundary)
// are emitted at once with truncationMarker appended, and the rest of it, up to the next line
// feed, is dropped. So a child writing megabytes without a line feed costs bounded memory and
// still shows what it started to say.
//
// Not thread-safe; one per stream, used by the output reader thread.
#include "Runner/LogBuffer.h"

#include <QStringDecoder>
#include <vector>

namespace Pelorin::Internal {

// Decoded lines packed into one text buffer. The reader thread fills it without an allocation per
// line; the main thread cuts it into strings, so every line's memory is allocated and freed by the
// same thread (a string made on one thread and freed on another costs an allocator lock each).
struct LineBatch
{
    struct Entry
    {
        LogStream stream;
        qsizetype offset;
        qsizetype length;
    };
    QString text;
    std::vector<Entry> lines;

    bool empty() const { return lines.empty(); }
    qsizetype size() const { return qsizetype(lines.size()); }
    void append(LineBatch &&other);
    void appendTo(std::vector<OutputLine> &out) const;
};

class LineReader
{
public:
    static constexpr qsizetype maxLineBytes = 16 * 1024;
    static constexpr char16_t truncationMarker[] = u" \u2026 [line truncated]";

    explicit LineReader(LogStream stream)
        : m_stream(stream)
    { }

    // Appends the complete lines in `data` to `out`; returns the bytes of text emitted.
    qsizetype consume(const char *data, qsizetype size, LineBatch &out);
    // End of file: emits what remains after the last line feed as one more line.
    qsizetype finish(LineBatch &out);

    // The same, as separate strings.
    qsizetype consume(const char *data, qsizetype size, std::vector<OutputLine> &out);
    qsizetype finish(std::vector<OutputLine> &out);

private:
    qsizetype emit(QByteArrayView bytes, bool truncated, LineBatch &out);

    LogStream m_stream;
    QByteArray m_buffer; // bytes after the last line feed
    bool m_discarding = false; // inside the dropped tail of a cut line
    // Stateless: each line decodes alone, as QString::fromUtf8 does it (a sequence cut at its end
    // becomes U+FFFD, a leading byte order mark is dropped).
    QStringDecoder m_decoder { QStringDecoder::Utf8, QStringDecoder::Flag::Stateless };
};

} // namespace Pelorin::Internal
