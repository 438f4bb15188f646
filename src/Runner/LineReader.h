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
// The lines completed by one consume() share one block: each string is a slice of it that ends in
// a zero like any QString, and the block is freed with its last line. So the reader thread makes
// ready strings without an allocation per line, and the thread that drops them frees one block per
// read. Lines the log ring may drop or store cleaned (blank ones, ones holding an escape character)
// take their own string, so a block is held only by lines the ring keeps as they are; those are
// marked `plain`.
//
// Not thread-safe; one per stream, used by the output reader thread.
#include "Runner/LogBuffer.h"

#include <QStringDecoder>
#include <vector>

namespace Pelorin::Internal {

class LineReader
{
public:
    static constexpr qsizetype maxLineBytes = 16 * 1024;
    static constexpr char16_t truncationMarker[] = u" \u2026 [line truncated]";

    explicit LineReader(LogStream stream)
        : m_stream(stream)
    { }

    // Appends the complete lines in `data` to `out`; returns the bytes of text emitted.
    qsizetype consume(const char *data, qsizetype size, std::vector<OutputLine> &out);
    // End of file: emits what remains after the last line feed as one more line.
    qsizetype finish(std::vector<OutputLine> &out);

private:
    // What is known of a line's bytes before looking at it alone.
    struct Facts
    {
        bool ascii = false; // else: decode as UTF-8
        bool mayHoldEscape = true;
    };

    qsizetype emit(QByteArrayView bytes, bool truncated, Facts facts, qsizetype pendingBytes,
        std::vector<OutputLine> &out);
    // Ends the block of one consume() call; its lines are out[first...].
    void seal(std::vector<OutputLine> &out, size_t first);

    LogStream m_stream;
    QByteArray m_buffer; // bytes after the last line feed
    bool m_discarding = false; // inside the dropped tail of a cut line
    // The block that this consume() call's lines share, and where its next line goes.
    QString m_block;
    QChar *m_next = nullptr;
    // Stateless: each line decodes alone, as QString::fromUtf8 does it (a sequence cut at its end
    // becomes U+FFFD, a leading byte order mark is dropped).
    QStringDecoder m_decoder { QStringDecoder::Utf8, QStringDecoder::Flag::Stateless };
    // ASCII is its own UTF-8 and Latin-1 alike; the Latin-1 decoder only widens the bytes.
    QStringDecoder m_asciiDecoder { QStringDecoder::Latin1, QStringDecoder::Flag::Stateless };
};

} // namespace Pelorin::Internal
