/*
 * Builds the arena behind a JSON value: nodes, keys, hash buckets and UTF-8 text are appended to
 * flat vectors and refer to each other by index. A caller adds a root, then fills each slot once
 * its container has reserved it; objects nest through the m_open stack, so members go to the
 * innermost object until endObject(). Values from another arena are either copied in or referenced
 * through the bases list. The functions at the end drive the builder to assemble arrays and
 * objects or to drop members. Appending can move a vector, so indexes outlive such calls and
 * references do not.
 */
#include "Shared/JSONValueEdits.h"
#include "Shared/JSONValueStorage.h"

#include <QHashFunctions>

namespace Pelorin {

using Storage = JSONValue::Storage;

namespace Internal {

// The seed is fixed at 0, so the bucket of a key follows from its bytes alone and can be computed
// again after building.
size_t hashKeyBytes(std::string_view key) noexcept
{
    return qHashBits(key.data(), key.size(), 0);
}

// Compares texts by their NFC form, so "é" as the single code point U+00E9 equals "e" followed by
// U+0301, although their bytes differ.
bool canonicallyEqual(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    // Both sides must be ASCII for this shortcut: NFC leaves ASCII unchanged, but a non-ASCII text
    // can normalize to ASCII, as the Kelvin sign U+212A becomes a plain K.
    if (isAscii(a) && isAscii(b))
        return false;
    const auto nfc
        = [](std::string_view s) { return decodeUtf8(s).normalized(QString::NormalizationForm_C); };
    return nfc(a) == nfc(b);
}

// The first node of a new builder gets index 0, which removingMembers() uses to tell a whole
// document from a part of one.
quint32 JSONBuilder::addRoot()
{
    m_storage->nodes.push_back(Node::null());
    return quint32(m_storage->nodes.size() - 1);
}

void JSONBuilder::setBool(quint32 node, bool value)
{
    Node &n = m_storage->nodes[node];
    n.type = Type::Bool;
    n.boolean = value;
    n.flags = 0;
}

void JSONBuilder::setNumber(quint32 node, double value)
{
    Node &n = m_storage->nodes[node];
    n.type = Type::Number;
    n.flags = 0;
    n.number = value;
}

void JSONBuilder::setString(quint32 node, std::string_view utf8)
{
    const quint32 offset = addText(utf8);
    Node &n = m_storage->nodes[node];
    n.type = Type::String;
    n.flags = isAscii(utf8) ? 0 : Storage::NonAscii;
    // The size counts UTF-8 bytes, not characters.
    n.size = quint32(utf8.size());
    n.ref.first = offset;
}

// Reserves all element slots in one run at the end of the vector, so children of nested containers
// land behind it and siblings stay adjacent. With only the root present, a count of 3 gives first
// = 1 and elements at 1 to 3.
void JSONBuilder::beginArray(quint32 node, quint32 count)
{
    auto &nodes = m_storage->nodes;
    const auto first = quint32(nodes.size());
    nodes.resize(nodes.size() + count);
    // Taken only after the resize, which may have moved the nodes.
    Node &n = nodes[node];
    n.type = Type::Array;
    n.flags = 0;
    n.size = count;
    n.ref.first = first;
}

// The capacity is an upper bound: slots and keys are reserved for that many members, while the
// size starts at 0 and grows in member(). Adding more distinct keys than this would run into
// storage that belongs to other containers.
void JSONBuilder::beginObject(quint32 node, quint32 capacity)
{
    Storage &s = *m_storage;
    const auto first = quint32(s.nodes.size());
    s.nodes.resize(s.nodes.size() + capacity);
    quint8 flags = 0;
    if (capacity > Storage::LinearLimit) {
        // A power of two lets the hash be masked, and at least twice the capacity keeps half the
        // buckets empty, so a probe always ends. A capacity of 100 gives 256 buckets.
        quint32 slotCount = 1;
        while (slotCount < capacity * 2)
            slotCount <<= 1;
        // The table's offset and bucket count go directly before the object's own keys, where
        // member() reads them at ref.keys - 1. This entry must therefore be pushed before the
        // start of the keys is taken below.
        s.keys.push_back({ quint32(s.buckets.size()), slotCount });
        s.buckets.resize(s.buckets.size() + slotCount, 0);
        flags = Storage::Indexed;
    }
    const auto keys = quint32(s.keys.size());
    s.keys.resize(s.keys.size() + capacity);
    m_open.push_back({ node, 0 });
    Node &n = s.nodes[node];
    n.type = Type::Object;
    n.flags = flags;
    n.size = 0;
    n.ref.first = first;
    n.ref.keys = keys;
}

namespace {
// Multiplication carries differences only upwards, while the callers mask off the low bits, so the
// high half is folded down into them.
inline size_t internHash(quint64 head, quint64 tail, size_t size)
{
    quint64 h = (head * 0x9e3779b97f4a7c15ull) ^ (tail * 0xc2b2ae3d27d4eb4full) ^ size;
    h ^= h >> 32;
    return size_t(h);
}
} // namespace

void JSONBuilder::growInterned()
{
    // Entries move by their stored hash inputs; the arena's text is neither read nor appended
    // to, so a key being interned may still point into it. The first table is small: most
    // documents have few distinct keys, and a large zeroed table per small document costs more
    // than its parse when many documents are kept.
    std::vector<Interned> old(std::max<size_t>(32, m_interned.size() * 2));
    old.swap(m_interned);
    const size_t mask = m_interned.size() - 1;
    for (const Interned &entry : old) {
        // Size 0 marks a free entry, which works because empty keys are never put in this table.
        if (!entry.size)
            continue;
        size_t i = internHash(entry.head, entry.tail, entry.size) & mask;
        // The entries are already distinct, so the first free place will do without comparing
        // keys.
        while (m_interned[i].size)
            i = (i + 1) & mask;
        m_interned[i] = entry;
    }
}

// Returns the text offset of a key, storing repeated keys of moderate length once. Records of the
// same shape repeat a key at the same position and depth, so a small direct-mapped cache is tried
// before the table.
quint32 JSONBuilder::internKey(std::string_view key, quint32 position, size_t depth, bool &ascii)
{
    const size_t n = key.size();
    if (n == 0 || n > MaxInterned) {
        ascii = isAscii(key);
        return addText(key);
    }
    // The shift leaves 7 bits, slots 0 to 127: position 0, depth 1 and length 2 combine to 66,
    // which lands in slot 101. The slot is only a guess, confirmed by comparing the bytes.
    const auto slot = quint32(((position * 32 + depth) * 64 + n) * 0x9E3779B1u) >> 25;
    RecentKey &recent = m_recent[slot];
    if (recent.size == n && sameBytes(m_storage->text.data() + recent.offset, key.data(), n)) {
        ascii = recent.ascii;
        return recent.offset;
    }
    const quint32 offset = internKeyInTable(key, ascii);
    recent = { offset, quint32(n), ascii };
    return offset;
}

quint32 JSONBuilder::internKeyInTable(std::string_view key, bool &ascii)
{
    const size_t n = key.size();
    // Growing at half full keeps a free entry for the probe below to stop at; it also creates the
    // first table, since 0 >= 0 holds when there is none.
    if (m_internedCount * 2 >= m_interned.size())
        growInterned();
    // Fixed-size loads only; together with the length they determine keys of up to 16 bytes.
    const char *p = key.data();
    quint64 head = 0;
    quint64 tail = 0;
    // The two loads may overlap: a key of 10 bytes gives bytes 0 to 7 and 2 to 9, so none is
    // missed.
    if (n >= 8) {
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + n - 8, 8);
    } else if (n >= 4) {
        quint32 first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        head = first | (quint64(last) << 32);
    } else {
        // For 1 to 3 bytes these three positions cover the whole key; with length 2 the last byte
        // is simply taken twice.
        head = quint64(static_cast<unsigned char>(p[0])) | quint64(static_cast<unsigned char>(p[n / 2])) << 8
            | quint64(static_cast<unsigned char>(p[n - 1])) << 16;
    }
    const size_t mask = m_interned.size() - 1;
    for (size_t i = internHash(head, tail, n) & mask;; i = (i + 1) & mask) {
        Interned &entry = m_interned[i];
        if (entry.size == 0) {
            entry = { head, tail, 0, quint32(n), isAscii(key) };
            entry.offset = addText(key);
            ++m_internedCount;
            ascii = entry.ascii;
            return entry.offset;
        }
        // Beyond 16 bytes the middle of the key is in neither head nor tail, so the stored text
        // has to be compared too.
        if (entry.size == n && entry.head == head && entry.tail == tail
            && (n <= 16 || m_storage->keyText({ entry.offset, entry.size }) == key)) {
            ascii = entry.ascii;
            return entry.offset;
        }
    }
}

void JSONBuilder::reserve(size_t nodes, size_t keys, size_t textBytes)
{
    m_storage->nodes.reserve(nodes);
    m_storage->keys.reserve(keys);
    m_storage->text.reserve(textBytes);
}

// Returns the slot for the key's value. A repeated key gets its earlier slot back, reset to null:
// for "a", "b", "a" the object keeps two members and the last value takes the first place.
quint32 JSONBuilder::member(quint32 object, std::string_view key)
{
    Storage &s = *m_storage;
    Q_ASSERT(!m_open.empty() && m_open.back().node == object);
    quint64 &seen = m_open.back().seen;
    const quint64 bit = keyFilterBit(key);
    // A clear bit proves the key new and saves the search; a set bit may come from a different
    // key, so findKey() decides.
    const quint32 existing = (seen & bit) ? s.findKey(s.nodes[object], key) : Storage::NotFound;
    seen |= bit;
    if (existing != Storage::NotFound) {
        const quint32 slot = s.nodes[object].ref.first + existing;
        s.nodes[slot] = Node::null();
        return slot;
    }
    bool ascii;
    const quint32 offset = internKey(key, s.nodes[object].size, m_open.size(), ascii);
    Node &o = s.nodes[object];
    const quint32 index = o.size++;
    s.keys[o.ref.keys + index] = { offset, quint32(key.size()) };
    if (!ascii)
        o.flags |= Storage::NonAscii;
    if (o.flags & Storage::Indexed) {
        const Storage::Key table = s.keys[o.ref.keys - 1];
        const quint32 mask = table.size - 1;
        quint32 h = quint32(hashKeyBytes(key)) & mask;
        while (s.buckets[table.offset + h] != 0)
            h = (h + 1) & mask;
        // Stored as index + 1, because 0 means an empty bucket.
        s.buckets[table.offset + h] = index + 1;
    }
    return o.ref.first + index;
}

// Deep copy into an existing slot. The source must be another arena: src refers into its node
// vector, which appending to the same arena could move.
void JSONBuilder::copy(quint32 node, const Storage *from, quint32 fromNode)
{
    Q_ASSERT(from != m_storage.get());
    if (!from) {
        setNull(node);
        return;
    }
    // The arena changes along with the node, since the child indexes below count in the arena that
    // owns the container.
    std::tie(from, fromNode) = from->resolve(fromNode);
    const Node &src = from->nodes[fromNode];
    switch (src.type) {
    case Type::Null:
    case Type::Bool:
    case Type::Number:
        // These nodes hold no offsets and can be taken whole; a string's offset belongs to the
        // other text buffer, so its text is added anew.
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
        endObject();
        return;
    }
}

// Lists each referenced arena once. Up to 16 are scanned; beyond that a map is built on first need
// and kept up with later additions.
quint32 JSONBuilder::baseIndex(const std::shared_ptr<const Storage> &base)
{
    if (m_lastBase.first == base.get())
        return m_lastBase.second;
    auto &bases = m_storage->bases;
    constexpr size_t ScanLimit = 16;
    quint32 index = Storage::NotFound;
    if (bases.size() <= ScanLimit) {
        for (size_t i = 0; i < bases.size() && index == Storage::NotFound; ++i) {
            if (bases[i] == base)
                index = quint32(i);
        }
    } else {
        if (m_baseIndex.empty()) {
            for (size_t i = 0; i < bases.size(); ++i)
                m_baseIndex.emplace(bases[i].get(), quint32(i));
        }
        if (const auto found = m_baseIndex.find(base.get()); found != m_baseIndex.end())
            index = found->second;
    }
    if (index == Storage::NotFound) {
        index = quint32(bases.size());
        bases.push_back(base);
        if (!m_baseIndex.empty())
            m_baseIndex.emplace(base.get(), index);
        // One above the highest generation among the bases, so share() can limit how long a chain
        // of arenas grows.
        m_storage->generation = std::max(m_storage->generation, base->generation + 1);
    }
    m_lastBase = { base.get(), index };
    return index;
}

// Refers to a container in its own arena instead of copying it: ref.first then holds the node
// there and ref.keys the index in bases.
void JSONBuilder::share(quint32 node, const std::shared_ptr<const Storage> &from, quint32 fromNode)
{
    if (!from) {
        setNull(node);
        return;
    }
    const Node &slot = from->nodes[fromNode];
    // Goes on to the arena that owns the container, so a reference never points at another
    // reference.
    if (slot.flags & Storage::Shared) {
        share(node, from->bases[slot.ref.keys], slot.ref.first);
        return;
    }
    // Scalars, strings and empty containers are copied, which avoids keeping a whole document
    // alive for them.
    if ((slot.type != Type::Array && slot.type != Type::Object) || slot.size == 0) {
        copy(node, from.get(), fromNode);
        return;
    }
    if (from->generation < MaxGeneration) {
        const quint32 base = baseIndex(from);
        Node &n = m_storage->nodes[node];
        n.type = slot.type;
        n.boolean = false;
        n.flags = Storage::Shared;
        n.size = slot.size;
        n.ref.first = fromNode;
        n.ref.keys = base;
        return;
    }
    // At the generation limit only this level is rebuilt here. Each child is tried again, and one
    // that lives in an older arena below the limit can still be referenced.
    if (slot.type == Type::Array) {
        beginArray(node, slot.size);
        for (quint32 i = 0; i < slot.size; ++i)
            share(element(node, i), from, slot.ref.first + i);
        return;
    }
    beginObject(node, slot.size);
    for (quint32 i = 0; i < slot.size; ++i)
        share(member(node, from->keyAt(slot, i)), from, slot.ref.first + i);
    endObject();
}

void JSONBuilder::copyWithout(quint32 node, const Storage *from, quint32 fromNode, const KeyList &keys)
{
    std::tie(from, fromNode) = from->resolve(fromNode);
    const Node &src = from->nodes[fromNode];
    if (src.type == Type::Array) {
        beginArray(node, src.size);
        for (quint32 i = 0; i < src.size; ++i)
            copyWithout(element(node, i), from, src.ref.first + i, keys);
    } else if (src.type == Type::Object) {
        // The full member count is reserved although some may be dropped: with 2 of 5 removed, the
        // size ends at 3 and two slots stay unused.
        beginObject(node, src.size);
        for (quint32 i = 0; i < src.size; ++i) {
            const std::string_view key = from->keyAt(src, i);
            if (!contains(keys, key))
                copyWithout(member(node, key), from, src.ref.first + i, keys);
        }
        endObject();
    } else {
        copy(node, from, fromNode);
    }
}

// Stops at the first match at any depth, so a value without these keys costs a walk but no new
// arena.
bool holdsKey(const Storage &storage, quint32 node, const std::vector<std::string_view> &keys)
{
    const auto [owner, at] = storage.resolve(node);
    const Storage::Node &n = owner->nodes[at];
    if (n.type != JSONValue::Type::Array && n.type != JSONValue::Type::Object)
        return false;
    for (quint32 i = 0; i < n.size; ++i) {
        if (n.type == JSONValue::Type::Object && JSONBuilder::contains(keys, owner->keyAt(n, i)))
            return true;
        if (holdsKey(*owner, n.ref.first + i, keys))
            return true;
    }
    return false;
}

} // namespace Internal

JSONValue sharingArray(const QList<JSONValue> &elements)
{
    Internal::JSONBuilder builder;
    const quint32 node = builder.addRoot();
    builder.beginArray(node, quint32(elements.size()));
    for (quint32 i = 0; i < quint32(elements.size()); ++i) {
        const JSONValue &e = elements.at(i);
        builder.share(builder.element(node, i), JSONValueAccess::shared(e), JSONValueAccess::node(e));
    }
    return JSONValueAccess::make(builder.finish(), node);
}

JSONValue sharingObject(const QList<JSONValue::Member> &members)
{
    Internal::JSONBuilder builder;
    const quint32 node = builder.addRoot();
    builder.beginObject(node, quint32(members.size()));
    std::string key;
    for (const JSONValue::Member &m : members) {
        // The buffer can be reused for each member because member() has already placed the key's
        // bytes in the arena.
        key.clear();
        Internal::appendUtf8(key, m.first);
        builder.share(
            builder.member(node, key), JSONValueAccess::shared(m.second), JSONValueAccess::node(m.second));
    }
    builder.endObject();
    return JSONValueAccess::make(builder.finish(), node);
}

JSONValue removingMembers(const JSONValue &value, const QStringList &keys)
{
    const Storage *storage = JSONValueAccess::storage(value);
    if (!storage || keys.isEmpty())
        return value;
    std::vector<std::string> utf8(size_t(keys.size()));
    for (qsizetype i = 0; i < keys.size(); ++i)
        Internal::appendUtf8(utf8[size_t(i)], keys.at(i));
    // These views point into the strings of utf8, which must stay unchanged until copyWithout() is
    // done.
    const Internal::JSONBuilder::KeyList list(utf8.begin(), utf8.end());
    const quint32 root = JSONValueAccess::node(value);
    if (!Internal::holdsKey(*storage, root, list))
        return value;
    Internal::JSONBuilder builder;
    // A whole document's sizes bound the result's; a member of a large one reserves nothing.
    if (root == 0)
        builder.reserve(storage->nodes.size(), storage->keys.size(), storage->text.size());
    const quint32 node = builder.addRoot();
    builder.copyWithout(node, storage, root, list);
    return JSONValueAccess::make(builder.finish(), node);
}

} // namespace Pelorin
