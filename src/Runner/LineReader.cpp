#include "LineReader.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Pelorin::Internal {

namespace {

// Backs up over UTF-8 continuation bytes so a cut never splits a character.
qsizetype characterBoundary(QByteArrayView bytes, qsizetype at)
{
    qsizetype cut = at;
    while (cut > 0 && cut > at - 4 && (quint8(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return cut > 0 ? cut : at;
}

} // namespace

void LineBatch::append(LineBatch &&other)
{
    if (lines.empty()) {
        *this = std::move(other);
        return;
    }
    const qsizetype base = text.size();
    text.append(other.text);
    lines.reserve(lines.size() + other.lines.size());
    for (const auto &entry : other.lines)
        lines.push_back({ entry.stream, entry.offset + base, entry.length });
}

void LineBatch::appendTo(std::vector<OutputLine> &out) const
{
    out.reserve(out.size() + lines.size());
    const QChar *base = text.constData();
    for (const auto &entry : lines)
        out.push_back({ entry.stream, QString(base + entry.offset, entry.length) });
}

qsizetype LineReader::emit(QByteArrayView bytes, bool truncated, LineBatch &out)
{
    if (bytes.size() > maxLineBytes) {
        bytes = bytes.first(characterBoundary(bytes, maxLineBytes));
        truncated = true;
    }
    constexpr qsizetype markerSize = std::size(truncationMarker) - 1;
    const qsizetype offset = out.text.size();
    // UTF-8 never takes fewer bytes than UTF-16 code units.
    const qsizetype room = offset + bytes.size() + markerSize;
    if (out.text.capacity() < room)
        out.text.reserve(std::max(room, 2 * out.text.capacity()));
    out.text.resize(room);
    QChar *begin = out.text.data() + offset;
    QChar *end = m_decoder.appendToBuffer(begin, bytes);
    if (truncated) {
        std::copy_n(truncationMarker, markerSize, reinterpret_cast<char16_t *>(end));
        end += markerSize;
    }
    out.text.resize(end - out.text.constData());
    out.lines.push_back({ m_stream, offset, qsizetype(end - begin) });
    return bytes.size();
}

qsizetype LineReader::consume(const char *data, qsizetype size, LineBatch &out)
{
    qsizetype emitted = 0;
    qsizetype pos = 0;
    while (pos < size) {
        const void *found = std::memchr(data + pos, '\n', size_t(size - pos));
        if (m_discarding) {
            if (!found)
                return emitted;
            m_discarding = false;
            pos = static_cast<const char *>(found) - data + 1;
            continue;
        }
        if (!found) {
            m_buffer.append(data + pos, size - pos);
            if (m_buffer.size() >= maxLineBytes) {
                emitted += emit(m_buffer, true, out);
                m_buffer.clear();
                m_discarding = true;
            }
            return emitted;
        }
        const qsizetype end = static_cast<const char *>(found) - data;
        if (m_buffer.isEmpty()) {
            emitted += emit(QByteArrayView(data + pos, end - pos), false, out);
        } else {
            m_buffer.append(data + pos, end - pos);
            emitted += emit(m_buffer, false, out);
            m_buffer.clear();
        }
        pos = end + 1;
    }
    return emitted;
}

qsizetype LineReader::finish(LineBatch &out)
{
    m_discarding = false;
    if (m_buffer.isEmpty())
        return 0;
    const qsizetype emitted = emit(m_buffer, false, out);
    m_buffer.clear();
    return emitted;
}

qsizetype LineReader::consume(const char *data, qsizetype size, std::vector<OutputLine> &out)
{
    LineBatch batch;
    const qsizetype emitted = consume(data, size, batch);
    batch.appendTo(out);
    return emitted;
}

qsizetype LineReader::finish(std::vector<OutputLine> &out)
{
    LineBatch batch;
    const qsizetype emitted = finish(batch);
    batch.appendTo(out);
    return emitted;
}

} // namespace Pelorin::Internal
