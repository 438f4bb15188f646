#include "LineReader.h"

#include <cstring>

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

qsizetype LineReader::emit(QByteArrayView bytes, bool truncated, std::vector<OutputLine> &out)
{
    if (bytes.size() > maxLineBytes) {
        bytes = bytes.first(characterBoundary(bytes, maxLineBytes));
        truncated = true;
    }
    QString text = QString::fromUtf8(bytes);
    if (truncated)
        text += QStringView(truncationMarker);
    out.push_back({m_stream, std::move(text)});
    return bytes.size();
}

qsizetype LineReader::consume(const char *data, qsizetype size, std::vector<OutputLine> &out)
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

qsizetype LineReader::finish(std::vector<OutputLine> &out)
{
    m_discarding = false;
    if (m_buffer.isEmpty())
        return 0;
    const qsizetype emitted = emit(m_buffer, false, out);
    m_buffer.clear();
    return emitted;
}

} // namespace Pelorin::Internal
