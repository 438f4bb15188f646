#pragma once
// Private arena behind JSONValue. One document is one Storage: a flat node vector in which the
// children of every container sit next to each other (so at(i) is first + i), the keys of every
// object in a parallel key vector, and one UTF-8 buffer that holds every text. Nothing in here is
// exported; only the JSONValue sources include it.
#include "Shared/JSONValue.h"
#include "Shared/JSONValueMemory.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Pelorin {

namespace Internal {

// A block of trivial values: the nodes, keys and text of a document, in arena blocks (large ones
// are reused across documents, see JSONValueMemory.h). A parse appends to them for every value
// it reads: growing is a size bump, with no per-element construction and no call while there is
// room. Slots added by grow() or resize() are left for the caller to write, so pages about to
// be written are not zero-filled first.
template<typename T> class ArenaBuffer
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ArenaBuffer() noexcept = default;
    ~ArenaBuffer()
    {
        if (m_data)
            freeBlock(m_data);
    }
    ArenaBuffer(const ArenaBuffer &) = delete;
    ArenaBuffer &operator=(const ArenaBuffer &) = delete;

    T *data() noexcept { return m_data; }
    const T *data() const noexcept { return m_data; }
    size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    size_t capacity() const noexcept { return m_capacity; }
    T &operator[](size_t i) noexcept { return m_data[i]; }
    const T &operator[](size_t i) const noexcept { return m_data[i]; }
    void reserve(size_t count)
    {
        if (count > m_capacity)
            reallocate(count);
    }
    // Room for `count` more at the end; the index where it starts.
    [[gnu::always_inline]] size_t grow(size_t count)
    {
        if (m_capacity - m_size < count) [[unlikely]]
            reallocate(std::max(m_size + count, m_capacity * 2));
        return std::exchange(m_size, m_size + count);
    }
    void resize(size_t count)
    {
        if (count > m_size)
            grow(count - m_size);
        else
            m_size = count;
    }
    void resize(size_t count, const T &value)
    {
        const size_t old = m_size;
        resize(count);
        for (size_t i = old; i < count; ++i)
            m_data[i] = value;
    }
    void push_back(const T &value)
    {
        const T copy = value; // may live in this buffer
        const size_t at = grow(1); // may move m_data
        m_data[at] = copy;
    }

private:
    void reallocate(size_t count)
    {
        auto *data = static_cast<T *>(allocateBlock(count * sizeof(T)));
        if (m_size)
            std::memcpy(static_cast<void *>(data), m_data, m_size * sizeof(T));
        if (m_data)
            freeBlock(m_data);
        m_data = data;
        m_capacity = count;
    }
    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

} // namespace Internal

struct JSONValue::Storage
{
    // Trivial, so that reserved slots are not filled twice; null() is the value of an empty slot.
    struct Node
    {
        Type type;
        bool boolean;
        quint8 flags;
        quint32 size; // text bytes, or element / member count
        union {
            double number;
            struct
            {
                quint32 first; // text offset, or index of the first child node
                quint32 keys; // objects: index of the first key
            } ref;
        };
        static constexpr Node null() noexcept
        {
            Node n {};
            n.type = Type::Null;
            return n;
        }
    };
    enum Flag : quint8 {
        Indexed = 1, // object: a hash index of its keys exists
        NonAscii = 2, // string: holds non-ASCII text; object: some key does
        // A child slot that stands for an array or object of another storage: node ref.first of
        // bases[ref.keys]. Its type and size are the target's; nothing else of it is read.
        Shared = 4,
    };
    struct Key
    {
        quint32 offset;
        quint32 size;
    };

    // Objects with more members than this carry a hash index; below it a scan is faster.
    static constexpr quint32 LinearLimit = 32;
    static constexpr quint32 NotFound = 0xFFFFFFFFu;

    Internal::ArenaBuffer<Node> nodes;
    Internal::ArenaBuffer<Key>
        keys; // an indexed object has one extra entry before its keys: {bucket offset, bucket count}
    Internal::ArenaBuffer<quint32> buckets; // member index + 1, 0 for an empty bucket
    Internal::ArenaBuffer<char> text;
    // The storages whose containers this one shares; a shared slot never leads to another one.
    std::vector<std::shared_ptr<const Storage>> bases;
    // 0 without bases, else one more than the deepest base: bounds how long a chain of storages
    // an edited document keeps alive.
    quint32 generation = 0;

    // The storage and node a child slot holds.
    std::pair<const Storage *, quint32> resolve(quint32 slot) const noexcept
    {
        const Node &n = nodes[slot];
        if (n.flags & Shared) [[unlikely]]
            return { bases[n.ref.keys].get(), n.ref.first };
        return { this, slot };
    }

    std::string_view textOf(const Node &node) const { return { text.data() + node.ref.first, node.size }; }
    std::string_view keyText(const Key &key) const { return { text.data() + key.offset, key.size }; }
    std::string_view keyAt(const Node &object, quint32 i) const { return keyText(keys[object.ref.keys + i]); }

    // Index of the member with exactly this key (byte for byte), or NotFound.
    quint32 findKey(const Node &object, std::string_view key) const;
    quint32 findKeyAnywhere(const Node &object, std::string_view key) const;
    static quint32 &lookupGuess() noexcept;
    // Same, but also accepts a canonically equivalent key when no exact one exists.
    quint32 findEquivalentKey(const Node &object, std::string_view key) const;
};

namespace Internal {

size_t hashKeyBytes(std::string_view key) noexcept;

// Keys are short: two overlapping loads per side beat a call to memcmp.
[[gnu::always_inline]] inline bool sameBytes(const char *a, const char *b, size_t n) noexcept
{
    const auto load64 = [](const char *p) {
        quint64 v;
        std::memcpy(&v, p, 8);
        return v;
    };
    const auto load32 = [](const char *p) {
        quint32 v;
        std::memcpy(&v, p, 4);
        return v;
    };
    if (n >= 8 && n <= 16)
        return load64(a) == load64(b) && load64(a + n - 8) == load64(b + n - 8);
    if (n >= 4 && n < 8)
        return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
    if (n < 4) {
        for (size_t i = 0; i < n; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    return std::memcmp(a, b, n) == 0;
}

// Most texts of a document are short: overlapping fixed-size moves beat a call to memcpy.
inline void copyBytes(char *to, const char *from, size_t n) noexcept
{
    if (n >= 8 && n <= 16) {
        quint64 head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4 && n < 8) {
        quint32 head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            to[i] = from[i];
    } else if (n <= 32) {
        char head[16], tail[16];
        std::memcpy(head, from, 16);
        std::memcpy(tail, from + n - 16, 16);
        std::memcpy(to, head, 16);
        std::memcpy(to + n - 16, tail, 16);
    } else {
        std::memcpy(to, from, n);
    }
}

// The text of valid UTF-8. QString::fromUtf8 drops a leading byte-order mark, which a JSON
// string or key keeps as its first character.
inline QString decodeUtf8(std::string_view utf8)
{
    if (utf8.starts_with("\xEF\xBB\xBF")) {
        QStringDecoder decoder(
            QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    }
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

inline bool isAscii(std::string_view text) noexcept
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

// Equal as Unicode text: byte-equal, or the same after NFC normalisation.
bool canonicallyEqual(std::string_view a, std::string_view b);
// Appends UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
template<typename Out> void appendUtf8(Out &out, QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            const bool pair = c < 0xDC00 && i + 1 < n && text[i + 1].isLowSurrogate();
            c = pair ? QChar::surrogateToUcs4(char16_t(c), text[++i].unicode()) : 0xFFFD;
        }
        if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}
// Shortest round-trip text of a double, into buf (at least 32 bytes); returns the length.
int numberChars(double value, char *buf) noexcept;
// The number of a numeric text from outside: a finite decimal, whole (see numericText).
std::optional<double> numericUtf8(std::string_view text);
// The whole text as strtod reads it in the C locale, for a JSON number already read as one.
std::optional<double> decimalUtf8(std::string_view text);
std::optional<QDateTime> isoDateUtf8(std::string_view text);

// Builds one Storage. Containers first reserve their block of child nodes, then each child is
// written into its slot; a repeated object key reuses the earlier slot, so the later value wins.
class JSONBuilder
{
public:
    using Storage = JSONValue::Storage;
    using Node = Storage::Node;
    using Type = JSONValue::Type;

    JSONBuilder() { m_storage = std::make_shared<Storage>(); }
    Storage &storage() { return *m_storage; }

    quint32 addRoot();
    void setNull(quint32 node) { m_storage->nodes[node] = Node::null(); }
    void setBool(quint32 node, bool value);
    void setNumber(quint32 node, double value);
    void setString(quint32 node, std::string_view utf8);
    void beginArray(quint32 node, quint32 count);
    quint32 element(quint32 array, quint32 index) const { return m_storage->nodes[array].ref.first + index; }
    void beginObject(quint32 node, quint32 capacity);
    // The node to fill for the member with this key, in the innermost object begun and not ended.
    quint32 member(quint32 object, std::string_view key);
    void endObject() { m_open.pop_back(); }
    // Copies a value from another storage into a node of this storage.
    void copy(quint32 node, const Storage *from, quint32 fromNode);
    // Makes `node` hold the value at `fromNode` of `from` without copying its arrays and objects:
    // the slot shares them, and this storage keeps `from` alive. Scalars and empty containers are
    // copied, and so is one level of a container whose storage already shares too deeply (its
    // members are shared in turn), so a document edited again and again keeps a bounded chain.
    void share(quint32 node, const std::shared_ptr<const Storage> &from, quint32 fromNode);
    static constexpr quint32 MaxGeneration = 16;
    // Same, leaving out every object member whose key is one of `keys`, at any depth.
    using KeyList = std::vector<std::string_view>;
    void copyWithout(quint32 node, const Storage *from, quint32 fromNode, const KeyList &keys);
    static bool contains(const KeyList &keys, std::string_view key)
    {
        for (std::string_view k : keys) {
            if (k.size() == key.size() && sameBytes(k.data(), key.data(), k.size()))
                return true;
        }
        return false;
    }

    void reserve(size_t nodes, size_t keys, size_t textBytes);
    std::shared_ptr<const Storage> finish() { return std::move(m_storage); }

    [[gnu::always_inline]] quint32 addText(std::string_view utf8)
    {
        auto &text = m_storage->text;
        const auto offset = quint32(text.grow(utf8.size()));
        copyBytes(text.data() + offset, utf8.data(), utf8.size());
        return offset;
    }
    // Short keys repeat across the objects of a reply: their text is stored once, so two keys
    // of up to MaxInterned bytes are equal exactly when their offsets are. `position` is the
    // member's index in its object, `depth` the object's nesting depth.
    static constexpr size_t MaxInterned = 32;
    quint32 internKey(std::string_view key, quint32 position, size_t depth, bool &ascii);

private:
    quint32 internKeyInTable(std::string_view key, bool &ascii);
    void growInterned();
    quint32 baseIndex(const std::shared_ptr<const Storage> &base);
    std::shared_ptr<Storage> m_storage;
    std::unordered_map<const Storage *, quint32> m_baseIndex; // once there are many bases
    std::pair<const Storage *, quint32> m_lastBase { nullptr, 0 };
    struct Interned
    {
        quint64 head = 0; // the first and the last eight bytes: for up to 16 bytes, the whole key
        quint64 tail = 0;
        quint32 offset = 0;
        quint32 size = 0; // 0 marks an empty entry
        bool ascii = true;
    };
    std::vector<Interned> m_interned; // open addressing
    size_t m_internedCount = 0;
    // The objects of a list repeat their keys in the same order: the key last interned for a
    // member position (and depth and length) is tried before the table.
    struct RecentKey
    {
        quint32 offset = 0;
        quint32 size = 0;
        bool ascii = true;
    };
    RecentKey m_recent[128];
    // Objects being filled, innermost last, each with a 64-bit filter of the keys it holds, so
    // a key seen for the first time skips the duplicate search.
    struct OpenObject
    {
        quint32 node;
        quint64 seen;
    };
    std::vector<OpenObject> m_open;
};

// A 64-bit filter bit of a key: an object's keys or-ed together tell most new keys from repeats.
inline quint64 keyFilterBit(std::string_view key) noexcept
{
    const size_t h = key.empty() ? 0
                                 : key.size() * 7 + static_cast<unsigned char>(key.front())
            + static_cast<unsigned char>(key.back()) * 3;
    return quint64(1) << (h & 63);
}

// Whether the value at `node` holds an object member named by one of `keys`, at any depth.
bool holdsKey(const JSONValue::Storage &storage, quint32 node, const std::vector<std::string_view> &keys);

} // namespace Internal

// Lookup hints are read on every member lookup. The library is only ever linked into
// executables, so they can take the static TLS model: no call to find them.
#define PELORIN_LOOKUP_TLS __attribute__((tls_model("initial-exec")))

inline quint32 &JSONValue::Storage::lookupGuess() noexcept
{
    thread_local quint32 next PELORIN_LOOKUP_TLS = 0;
    return next;
}

inline quint32 JSONValue::Storage::findKey(const Node &object, std::string_view key) const
{
    // Readers mostly ask for members in the order they were written, so each thread first tries
    // the member after its last hit.
    if (!(object.flags & Indexed)) {
        quint32 &guess = lookupGuess();
        if (guess < object.size) {
            const Key &k = keys[object.ref.keys + guess];
            if (k.size == key.size() && Internal::sameBytes(text.data() + k.offset, key.data(), key.size()))
                return guess++;
        }
    }
    return findKeyAnywhere(object, key);
}

inline quint32 JSONValue::Storage::findEquivalentKey(const Node &object, std::string_view key) const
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

struct JSONValueAccess
{
    static JSONValue make(std::shared_ptr<const JSONValue::Storage> storage, quint32 node) noexcept
    {
        return JSONValue(std::move(storage), node);
    }
    static const JSONValue::Storage *storage(const JSONValue &value) noexcept
    {
        return value.m_storage.get();
    }
    static quint32 node(const JSONValue &value) noexcept { return value.m_node; }
    static const std::shared_ptr<const JSONValue::Storage> &shared(const JSONValue &value) noexcept
    {
        return value.m_storage;
    }
    // The value in a child slot of `storage`: a shared slot leads into the storage it shares.
    static JSONValue child(const std::shared_ptr<const JSONValue::Storage> &storage, quint32 slot)
    {
        const JSONValue::Storage::Node &n = storage->nodes[slot];
        if (n.flags & JSONValue::Storage::Shared) [[unlikely]]
            return JSONValue(storage->bases[n.ref.keys], n.ref.first);
        return JSONValue(storage, slot);
    }
    // The same for a child slot of `parent`'s storage: a copy of `parent` (inline, unlike the
    // constructors) that points at the slot.
    [[gnu::always_inline]] static JSONValue child(const JSONValue &parent, quint32 slot)
    {
        const JSONValue::Storage &storage = *parent.m_storage;
        const JSONValue::Storage::Node &n = storage.nodes[slot];
        if (n.flags & JSONValue::Storage::Shared) [[unlikely]]
            return JSONValue(storage.bases[n.ref.keys], n.ref.first);
        JSONValue value(parent);
        value.m_node = slot;
        return value;
    }
};

} // namespace Pelorin
