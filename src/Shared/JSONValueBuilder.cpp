#include "Shared/JSONValueStorage.h"

#include <QHashFunctions>

namespace Pelorin {

using Storage = JSONValue::Storage;

quint32 Storage::findKey(const Node &object, std::string_view key) const
{
    if (object.flags & Indexed) {
        const Key table = keys[object.ref.keys - 1];
        const quint32 mask = table.size - 1;
        for (quint32 h = quint32(Internal::hashKeyBytes(key)) & mask;; h = (h + 1) & mask) {
            const quint32 slot = slots[table.offset + h];
            if (slot == 0)
                return NotFound;
            if (keyAt(object, slot - 1) == key)
                return slot - 1;
        }
    }
    const Key *k = keys.data() + object.ref.keys;
    for (quint32 i = 0; i < object.size; ++i) {
        if (k[i].size == key.size() && std::memcmp(text.data() + k[i].offset, key.data(), key.size()) == 0)
            return i;
    }
    return NotFound;
}

quint32 Storage::findEquivalentKey(const Node &object, std::string_view key) const
{
    const quint32 exact = findKey(object, key);
    // Canonically equivalent keys differ in bytes only when one side holds non-ASCII text.
    if (exact != NotFound || (Internal::isAscii(key) && !(object.flags & NonAscii)))
        return exact;
    for (quint32 i = 0; i < object.size; ++i) {
        if (Internal::canonicallyEqual(keyAt(object, i), key))
            return i;
    }
    return NotFound;
}

namespace Internal {

size_t hashKeyBytes(std::string_view key) noexcept
{
    return qHashBits(key.data(), key.size(), 0);
}

bool isAscii(std::string_view text) noexcept
{
    const char *p = text.data();
    const char *end = p + text.size();
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; p < end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    if (isAscii(a) && isAscii(b))
        return false;
    const auto nfc = [](std::string_view s) {
        return QString::fromUtf8(s.data(), qsizetype(s.size())).normalized(QString::NormalizationForm_C);
    };
    return nfc(a) == nfc(b);
}

quint32 JSONBuilder::addRoot()
{
    m_storage->nodes.emplace_back();
    return quint32(m_storage->nodes.size() - 1);
}

void JSONBuilder::setBool(quint32 node, bool value)
{
    Node &n = m_storage->nodes[node];
    n = Node();
    n.type = Type::Bool;
    n.boolean = value;
}

void JSONBuilder::setNumber(quint32 node, double value)
{
    Node &n = m_storage->nodes[node];
    n = Node();
    n.type = Type::Number;
    n.number = value;
}

quint32 JSONBuilder::addText(std::string_view utf8)
{
    const auto offset = quint32(m_storage->text.size());
    m_storage->text.append(utf8);
    return offset;
}

void JSONBuilder::setString(quint32 node, std::string_view utf8)
{
    const quint32 offset = addText(utf8);
    Node &n = m_storage->nodes[node];
    n = Node();
    n.type = Type::String;
    n.size = quint32(utf8.size());
    n.ref.first = offset;
    if (!isAscii(utf8))
        n.flags = Storage::NonAscii;
}

void JSONBuilder::beginArray(quint32 node, quint32 count)
{
    auto &nodes = m_storage->nodes;
    const auto first = quint32(nodes.size());
    nodes.resize(nodes.size() + count);
    Node &n = nodes[node];
    n = Node();
    n.type = Type::Array;
    n.size = count;
    n.ref.first = first;
}

void JSONBuilder::beginObject(quint32 node, quint32 capacity)
{
    Storage &s = *m_storage;
    const auto first = quint32(s.nodes.size());
    s.nodes.resize(s.nodes.size() + capacity);
    quint8 flags = 0;
    if (capacity > Storage::LinearLimit) {
        quint32 slotCount = 1;
        while (slotCount < capacity * 2)
            slotCount <<= 1;
        s.keys.push_back({quint32(s.slots.size()), slotCount});
        s.slots.resize(s.slots.size() + slotCount, 0);
        flags = Storage::Indexed;
    }
    const auto keys = quint32(s.keys.size());
    s.keys.resize(s.keys.size() + capacity);
    Node &n = s.nodes[node];
    n = Node();
    n.type = Type::Object;
    n.flags = flags;
    n.ref.first = first;
    n.ref.keys = keys;
}

quint32 JSONBuilder::member(quint32 object, std::string_view key)
{
    Storage &s = *m_storage;
    const quint32 existing = s.findKey(s.nodes[object], key);
    if (existing != Storage::NotFound) {
        const quint32 slot = s.nodes[object].ref.first + existing;
        s.nodes[slot] = Node();
        return slot;
    }
    const quint32 offset = addText(key);
    Node &o = s.nodes[object];
    const quint32 index = o.size++;
    s.keys[o.ref.keys + index] = {offset, quint32(key.size())};
    if (!isAscii(key))
        o.flags |= Storage::NonAscii;
    if (o.flags & Storage::Indexed) {
        const Storage::Key table = s.keys[o.ref.keys - 1];
        const quint32 mask = table.size - 1;
        quint32 h = quint32(hashKeyBytes(key)) & mask;
        while (s.slots[table.offset + h] != 0)
            h = (h + 1) & mask;
        s.slots[table.offset + h] = index + 1;
    }
    return o.ref.first + index;
}

void JSONBuilder::copy(quint32 node, const Storage *from, quint32 fromNode)
{
    Q_ASSERT(from != m_storage.get());
    if (!from) {
        setNull(node);
        return;
    }
    const Node &src = from->nodes[fromNode];
    switch (src.type) {
    case Type::Null:
    case Type::Bool:
    case Type::Number:
        m_storage->nodes[node] = src;
        return;
    case Type::String:
        setString(node, from->textOf(src));
        return;
    case Type::Array:
        beginArray(node, src.size);
        for (quint32 i = 0; i < src.size; ++i)
            copy(element(node, i), from, src.ref.first + i);
        return;
    case Type::Object:
        beginObject(node, src.size);
        for (quint32 i = 0; i < src.size; ++i)
            copy(member(node, from->keyAt(src, i)), from, src.ref.first + i);
        return;
    }
}

} // namespace Internal
} // namespace Pelorin
