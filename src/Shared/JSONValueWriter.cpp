/*
 * Turns a JSON value into text by walking its nodes depth first and appending to one buffer.
 * serialize() builds a Writer and calls write(), which handles scalars itself and hands containers
 * to writeArray() and writeObject(); these call write() again for their children, one level
 * deeper. A number that cannot be written stops the walk, and the false passes up through the open
 * containers until serialize() returns nothing.
 */
#include "Shared/JSONValueStorage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Pelorin {

namespace {

using Storage = JSONValue::Storage;
using Node = Storage::Node;
using Type = JSONValue::Type;

class Writer
{
public:
    Writer(const Storage &storage, bool pretty, bool sorted, bool document)
        : m_storage(&storage)
        , m_pretty(pretty)
        , m_sorted(sorted)
        , m_document(document)
    {
        // Most documents written are small: one block to start with rather than a few regrowths.
        m_out.reserve(64);
    }

    // False when a number cannot be written.
    bool write(quint32 slot, int depth)
    {
        const auto [owner, at] = m_storage->resolve(slot);
        if (owner != m_storage) {
            // A shared container: written from its own storage.
            const Storage *outer = std::exchange(m_storage, owner);
            // The resolved slot counts in the owner's nodes, and children and keys are looked up
            // through m_storage, so the switch must last for the whole subtree. It is undone on
            // failure too. Without that step the outer container would look for its next child in
            // the wrong storage.
            const bool written = write(at, depth);
            m_storage = outer;
            return written;
        }
        const Node &node = m_storage->nodes[at];
        switch (node.type) {
        case Type::Null:
            m_out.append("null");
            return true;
        case Type::Bool:
            m_out.append(node.boolean ? "true" : "false");
            return true;
        case Type::Number: {
            // JSON has no form for NaN or infinity.
            if (!std::isfinite(node.number))
                return false;
            char buf[32];
            m_out.append(buf, Internal::numberChars(node.number, buf));
            return true;
        }
        case Type::String:
            writeString(m_storage->textOf(node));
            return true;
        case Type::Array:
            return writeArray(node, depth);
        case Type::Object:
            return writeObject(node, depth);
        }
        return false;
    }

    // Empties the buffer into the result, so it comes last, after write() has returned true.
    QByteArray take() { return std::move(m_out); }

private:
    void newline(int depth)
    {
        if (!m_pretty)
            return;
        m_out.append('\n');
        // Two spaces a level: depth 2 gives a line break and four spaces.
        m_out.append(QByteArray(qsizetype(depth) * 2, ' '));
    }

    void writeString(std::string_view text)
    {
        static constexpr char hex[] = "0123456789abcdef";
        m_out.append('"');
        const char *p = text.data();
        const char *end = p + text.size();
        const char *run = p; // bytes copied as they are
        for (; p < end; ++p) {
            // Unsigned, so the bytes of multi-byte UTF-8 (0x80 and up) pass the 0x20 test and are
            // copied. As negative signed chars they would be escaped like control characters.
            const auto c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c != '"' && c != '\\' && (c != '/' || !m_document))
                continue;
            // Flushes the plain bytes before the escaped one and starts the next run after it. In
            // a"b the run a goes out here, then the escaped quote, and b follows after the loop.
            m_out.append(run, p - run);
            run = p + 1;
            switch (c) {
            case '"':
                m_out.append("\\\"");
                break;
            case '\\':
                m_out.append("\\\\");
                break;
            case '/':
                m_out.append("\\/");
                break;
            case '\b':
                m_out.append("\\b");
                break;
            case '\f':
                m_out.append("\\f");
                break;
            case '\n':
                m_out.append("\\n");
                break;
            case '\r':
                m_out.append("\\r");
                break;
            case '\t':
                m_out.append("\\t");
                break;
            default: {
                const char escaped[] = { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF] };
                m_out.append(escaped, 6);
            }
            }
        }
        m_out.append(run, end - run);
        m_out.append('"');
    }

    bool writeArray(const Node &node, int depth)
    {
        m_out.append('[');
        for (quint32 i = 0; i < node.size; ++i) {
            if (i > 0)
                m_out.append(',');
            newline(depth + 1);
            if (!write(node.ref.first + i, depth + 1))
                return false;
        }
        // An empty array stays [] in pretty form too.
        if (node.size > 0)
            newline(depth);
        m_out.append(']');
        return true;
    }

    bool writeObject(const Node &node, int depth)
    {
        // Members in their own order need no list of it: small objects are written by the thousand.
        std::vector<quint32> order;
        if (m_sorted) {
            order.resize(node.size);
            // Positions are sorted, not nodes: keys b, a give the order 1, 0, so the member at
            // position 1 is written first and the storage stays as it was.
            for (quint32 i = 0; i < node.size; ++i)
                order[i] = i;
            // Byte order of UTF-8 is code point order.
            std::sort(order.begin(), order.end(),
                [&](quint32 a, quint32 b) { return m_storage->keyAt(node, a) < m_storage->keyAt(node, b); });
        }
        m_out.append('{');
        for (quint32 i = 0; i < node.size; ++i) {
            const quint32 member = m_sorted ? order[i] : i;
            if (i > 0)
                m_out.append(',');
            newline(depth + 1);
            writeString(m_storage->keyAt(node, member));
            m_out.append(m_pretty ? (m_document ? " : " : ": ") : ":");
            if (!write(node.ref.first + member, depth + 1))
                return false;
        }
        if (node.size > 0)
            newline(depth);
        m_out.append('}');
        return true;
    }

    const Storage *m_storage;
    const bool m_pretty;
    const bool m_sorted;
    const bool m_document;
    QByteArray m_out;
};

} // namespace

std::optional<QByteArray> JSONValue::serialize(Format format, KeyOrder order, Style style) const
{
    if (!m_storage)
        return QByteArray("null");
    Writer writer(*m_storage, format == Format::Pretty, order == KeyOrder::Sorted, style == Style::Document);
    // After a failure the buffer may hold half a document, which is dropped with the writer.
    if (!writer.write(m_node, 0))
        return std::nullopt;
    return writer.take();
}

} // namespace Pelorin
