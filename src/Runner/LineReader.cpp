#include "LineReader.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Pelorin::Internal {

namespace {

constexpr qsizetype markerSize = std::size(LineReader::truncationMarker) - 1;

// Backs up over UTF-8 continuation bytes so a cut never splits a character.
qsizetype characterBoundary(QByteArrayView bytes, qsizetype at)
{
    qsizetype cut = at;
    while (cut > 0 && cut > at - 4 && (quint8(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return cut > 0 ? cut : at;
}

// Room for every line that `bytes` of input can complete, each with its terminating zero: UTF-8
// never takes fewer bytes than UTF-16 code units, a line's line feed pays for its zero, and only
// a cut line (one per maxLineBytes at most) adds its marker and may lack a line feed.
qsizetype blockRoom(qsizetype bytes)
{
    return bytes + 1 + (markerSize + 1) * (bytes / LineReader::maxLineBytes + 1);
}

bool isAscii(const char *data, qsizetype size)
{
    quint64 seen = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        seen |= word;
    }
    for (; i < size; ++i)
        seen |= quint8(data[i]);
    return (seen & 0x8080808080808080ULL) == 0;
}

// Not blank and no escape character, as far as the bytes tell: a non-ASCII character before the
// first visible ASCII one may be a Unicode space.
bool isPlain(QByteArrayView bytes, bool mayHoldEscape)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p == end || quint8(*p) >= 0x80)
        return false;
    return !mayHoldEscape || !std::memchr(p, 0x1b, size_t(end - p));
}

QString slice(const QString &block, qsizetype offset, qsizetype size)
{
    QString::DataPointer shared = block.data_ptr();
    shared.setBegin(shared.data() + offset);
    shared.size = size;
    return QString(std::move(shared));
}

} // namespace

qsizetype LineReader::emit(
    QByteArrayView bytes, bool truncated, Facts facts, qsizetype pendingBytes, std::vector<OutputLine> &out)
{
    if (bytes.size() > maxLineBytes) {
        bytes = bytes.first(characterBoundary(bytes, maxLineBytes));
        truncated = true;
    }
    const auto decode = [&](QChar *at) {
        QChar *end = (facts.ascii ? m_asciiDecoder : m_decoder).appendToBuffer(at, bytes);
        if (truncated) {
            std::copy_n(truncationMarker, markerSize, reinterpret_cast<char16_t *>(end));
            end += markerSize;
        }
        return end;
    };
    if (bytes.isEmpty() && !truncated) {
        out.push_back({ m_stream, QStringLiteral("") });
        return 0;
    }
    if (!isPlain(bytes, facts.mayHoldEscape)) {
        QString text(bytes.size() + markerSize, Qt::Uninitialized);
        text.truncate(decode(text.data()) - text.constData());
        if (text.size() < text.capacity() * 3 / 4)
            text.squeeze();
        out.push_back({ m_stream, std::move(text) });
        return bytes.size();
    }
    if (!m_next) {
        m_block = QString(blockRoom(pendingBytes), Qt::Uninitialized);
        m_next = m_block.data();
    }
    QChar *begin = m_next;
    QChar *end = decode(begin);
    *end = QChar(); // every QString ends in a zero, and this one is a slice of the block
    m_next = end + 1;
    out.push_back({ m_stream, slice(m_block, begin - m_block.constData(), end - begin), true });
    return bytes.size();
}

void LineReader::seal(std::vector<OutputLine> &out, size_t first)
{
    const qsizetype used = m_next ? m_next - m_block.constData() : 0;
    // Each kept line holds its whole block: when much of the room went unused (lines that took
    // their own string, text shorter than its UTF-8), the lines move to a block of their size.
    if (used > 0 && used < m_block.size() * 3 / 4) {
        QString exact(used, Qt::Uninitialized);
        std::copy_n(m_block.constData(), used, exact.data());
        for (auto line = out.begin() + qsizetype(first); line != out.end(); ++line)
            if (line->plain)
                line->text = slice(exact, line->text.constData() - m_block.constData(), line->text.size());
    }
    m_block = QString();
    m_next = nullptr;
}

qsizetype LineReader::consume(const char *data, qsizetype size, std::vector<OutputLine> &out)
{
    const qsizetype pendingBytes = m_buffer.size() + size;
    const size_t first = out.size();
    // Most reads hold neither non-ASCII bytes nor escapes: then no line needs looking at alone.
    const Facts facts { isAscii(data, size), std::memchr(data, 0x1b, size_t(size)) != nullptr };
    qsizetype emitted = 0;
    qsizetype pos = 0;
    while (pos < size) {
        const void *found = std::memchr(data + pos, '\n', size_t(size - pos));
        if (m_discarding) {
            if (!found)
                break;
            m_discarding = false;
            pos = static_cast<const char *>(found) - data + 1;
            continue;
        }
        if (!found) {
            m_buffer.append(data + pos, size - pos);
            if (m_buffer.size() >= maxLineBytes) {
                emitted += emit(m_buffer, true, {}, pendingBytes, out);
                m_buffer.clear();
                m_discarding = true;
            }
            break;
        }
        const qsizetype end = static_cast<const char *>(found) - data;
        if (m_buffer.isEmpty()) {
            emitted += emit(QByteArrayView(data + pos, end - pos), false, facts, pendingBytes, out);
        } else {
            m_buffer.append(data + pos, end - pos);
            emitted += emit(m_buffer, false, {}, pendingBytes, out);
            m_buffer.clear();
        }
        pos = end + 1;
    }
    seal(out, first);
    return emitted;
}

qsizetype LineReader::finish(std::vector<OutputLine> &out)
{
    m_discarding = false;
    if (m_buffer.isEmpty())
        return 0;
    const size_t first = out.size();
    const qsizetype emitted = emit(m_buffer, false, {}, m_buffer.size(), out);
    m_buffer.clear();
    seal(out, first);
    return emitted;
}

} // namespace Pelorin::Internal
