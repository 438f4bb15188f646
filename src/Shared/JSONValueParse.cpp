#include "Shared/JSONValueStorage.h"

#include <simdjson.h>

#include <QScopeGuard>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Pelorin {

namespace {

using Internal::JSONBuilder;
using Type = JSONValue::Type;
using Storage = JSONValue::Storage;

constexpr size_t MaxDepth = simdjson::DEFAULT_MAX_DEPTH;

// Reads JSON text straight into the arena, in one pass over its bytes and with no buffer the
// size of the text beside it: on a first parse every fresh page costs a fault. The children of
// an open container wait on a scratch stack; when it closes they move into the arena as one
// block, so the children of every container sit next to each other. Numbers are read as strtod
// reads them: 1e400 is infinity and a 30-digit id is the nearest double.
struct ReaderFrame
{
    quint32 firstNode; // scratch index of the first child
    quint32 firstKey;
    quint32 pending; // the slot of a repeated key, which the next value replaces
    bool object;
    bool nonAscii;
    quint64 seen[4]; // a filter of the keys so far
};

// A stack of trivial values whose pushed slots are written by the caller, in place.
template<typename T> class ScratchStack
{
public:
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    T *data() { return m_data.get(); }
    T &operator[](size_t i) { return m_data[i]; }
    T &push()
    {
        if (m_size == m_capacity) [[unlikely]]
            grow();
        return m_data[m_size++];
    }
    void truncate(size_t size) { m_size = size; }
    void clear() { m_size = 0; }
    void release()
    {
        m_data.reset();
        m_size = m_capacity = 0;
    }

private:
    void grow()
    {
        const size_t capacity = std::max<size_t>(256, m_capacity * 2);
        std::unique_ptr<T[]> data(new T[capacity]);
        if (m_size)
            std::memcpy(data.get(), m_data.get(), m_size * sizeof(T));
        m_data = std::move(data);
        m_capacity = capacity;
    }
    std::unique_ptr<T[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Reused by every parse on a thread; what a parse needs of it is bounded by the children of
// its open containers, not by the size of the text.
struct ReaderScratch
{
    ScratchStack<Storage::Node> nodes;
    ScratchStack<Storage::Key> keys;
    // The open containers, innermost last; as deep as a text may nest.
    std::unique_ptr<ReaderFrame[]> frames;
    std::string unescaped;
    // The key last read at a member position and depth, as written in the text (no escapes):
    // the objects of a list repeat their keys in order, so the next object's key at the same
    // place is first compared with it, without a scan for its end or a look-up.
    struct KnownKey
    {
        // The key's first and last eight bytes (for up to eight, its bytes under the mask):
        // with the size they are the whole of a key of up to 16 bytes.
        quint64 head = 0;
        quint64 tail = 0;
        quint64 mask = 0;
        quint32 parse = 0; // the parse that read it
        quint32 offset = 0;
        quint32 size = 0;
        quint32 needed = 0; // bytes the text must hold from the opening quote on to compare
        quint32 filter = 0; // its hash for an object's filter of keys
        bool ascii = true;

        static quint64 load(const char *p)
        {
            quint64 v;
            std::memcpy(&v, p, 8);
            return v;
        }
        void set(
            std::string_view key, quint32 parseNumber, quint32 keyOffset, bool keyAscii, quint32 keyFilter)
        {
            const size_t n = key.size();
            mask = n >= 8 ? ~quint64(0) : (quint64(1) << (8 * n)) - 1;
            head = tail = 0;
            for (size_t i = 0; i < std::min<size_t>(n, 8); ++i)
                head |= quint64(static_cast<unsigned char>(key[i])) << (8 * i);
            if (n >= 8)
                tail = load(key.data() + n - 8);
            parse = parseNumber;
            offset = keyOffset;
            size = quint32(n);
            needed = std::max<quint32>(size + 2, 18);
            filter = keyFilter;
            ascii = keyAscii;
        }
        // Whether the text at s, with at least 17 bytes, starts with this key and its closing quote.
        bool startsWithKey(const char *s, const char *storedText) const
        {
            if (s[size] != '"' || (load(s) & mask) != head)
                return false;
            if (size <= 8)
                return true;
            if (load(s + size - 8) != tail)
                return false;
            return size <= 16 || std::memcmp(s, storedText + offset, size) == 0;
        }
    };
    static constexpr size_t KnownDepths = 16;
    static constexpr size_t KnownPositions = 32;
    KnownKey known[KnownDepths * KnownPositions];
    quint32 parses = 0;

    void clear()
    {
        // A document with one very long list leaves a large stack: it is not kept.
        constexpr size_t KeptNodes = 64 * 1024;
        if (nodes.capacity() > KeptNodes)
            nodes.release();
        if (keys.capacity() > KeptNodes)
            keys.release();
        if (unescaped.capacity() > KeptNodes)
            std::string().swap(unescaped);
        nodes.clear();
        keys.clear();
    }
};

ReaderScratch &readerScratch()
{
    // On the heap: threads that never parse carry no more than the pointer.
    thread_local std::unique_ptr<ReaderScratch> scratch;
    if (!scratch)
        scratch = std::make_unique<ReaderScratch>();
    return *scratch;
}

inline bool isJSONSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

inline const char *skipSpace(const char *p, const char *end)
{
    // Every JSON space is at most ' ' and most texts have none between tokens: one compare
    // tells almost every byte apart.
    while (p < end && static_cast<unsigned char>(*p) <= ' ' && isJSONSpace(*p))
        ++p;
    return p;
}

// The first '"', '\\' or control character from p on (or end); `high` tells whether a byte of
// 0x80 or more comes before it.
[[gnu::always_inline]] inline const char *scanStringBody(const char *p, const char *end, bool &high)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, lastControl), v);
        const auto stop = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), control)));
        const auto highBits = unsigned(_mm_movemask_epi8(v));
        if (stop) {
            const int at = std::countr_zero(stop);
            high |= (highBits & ((1u << at) - 1)) != 0;
            return p + at;
        }
        high |= highBits != 0;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20)
            return p;
        high |= c >= 0x80;
    }
    return p;
}

// Most containers hold a few children: moved sixteen bytes at a time rather than by a call.
template<typename T> inline void copySmall(T *to, const T *from, size_t count)
{
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 8 == 0);
    size_t bytes = count * sizeof(T);
    if (bytes > 512) {
        std::memcpy(static_cast<void *>(to), from, bytes);
        return;
    }
    auto *out = reinterpret_cast<char *>(to);
    const auto *in = reinterpret_cast<const char *>(from);
#if defined(__SSE2__)
    for (; bytes >= 16; bytes -= 16, in += 16, out += 16)
        _mm_storeu_si128(
            reinterpret_cast<__m128i *>(out), _mm_loadu_si128(reinterpret_cast<const __m128i *>(in)));
#endif
    for (; bytes; bytes -= 8, in += 8, out += 8)
        std::memcpy(out, in, 8);
}

inline bool validUtf8(const char *begin, const char *end)
{
    return simdjson::validate_utf8(begin, size_t(end - begin));
}

// Upper bounds of the values and object members in a text: every value but the first follows
// a ',', '[' or '{' and every member has a ':', wherever those bytes stand (in strings too).
struct StructureCount
{
    size_t values = 1;
    size_t members = 0;
    void add(const char *p, const char *end)
    {
        for (; p < end; ++p) {
            values += *p == ',' || *p == '[' || *p == '{';
            members += *p == ':';
        }
    }
};

#if defined(__x86_64__)
__attribute__((target("avx2"))) size_t sumBytes(__m256i counts)
{
    const __m256i quarters = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    alignas(32) quint64 parts[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(parts), quarters);
    return size_t(parts[0] + parts[1] + parts[2] + parts[3]);
}

// Byte counters of 32 lanes, added up every 255 rounds.
__attribute__((target("avx2"))) const char *countStructureAvx2(
    const char *p, const char *end, StructureCount &count)
{
    const __m256i comma = _mm256_set1_epi8(',');
    const __m256i open = _mm256_set1_epi8('{'); // '[' | 0x20 is '{' too
    const __m256i caseBit = _mm256_set1_epi8(0x20);
    const __m256i colon = _mm256_set1_epi8(':');
    const __m256i zero = _mm256_setzero_si256();
    while (end - p >= 32) {
        __m256i valueCounts = zero;
        __m256i memberCounts = zero;
        for (int round = 0; round < 255 && end - p >= 32; ++round, p += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
            const __m256i value = _mm256_or_si256(
                _mm256_cmpeq_epi8(v, comma), _mm256_cmpeq_epi8(_mm256_or_si256(v, caseBit), open));
            valueCounts = _mm256_sub_epi8(valueCounts, value);
            memberCounts = _mm256_sub_epi8(memberCounts, _mm256_cmpeq_epi8(v, colon));
        }
        count.values += sumBytes(valueCounts);
        count.members += sumBytes(memberCounts);
    }
    return p;
}
#endif

StructureCount countStructure(const char *p, const char *end)
{
    StructureCount count;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        p = countStructureAvx2(p, end, count);
#endif
    count.add(p, end);
    return count;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hex digits at p, or -1.
int hex4(const char *p)
{
    int code = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(p[i]);
        if (digit < 0)
            return -1;
        code = code << 4 | digit;
    }
    return code;
}

void appendCodePoint(std::string &out, char32_t c)
{
    char bytes[4];
    size_t n;
    if (c < 0x80) {
        bytes[0] = char(c);
        n = 1;
    } else if (c < 0x800) {
        bytes[0] = char(0xC0 | (c >> 6));
        bytes[1] = char(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        bytes[0] = char(0xE0 | (c >> 12));
        bytes[1] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = char(0x80 | (c & 0x3F));
        n = 3;
    } else {
        bytes[0] = char(0xF0 | (c >> 18));
        bytes[1] = char(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = char(0x80 | (c & 0x3F));
        n = 4;
    }
    out.append(bytes, n);
}

constexpr double ExactPowersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
    1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

inline bool isDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

class TextReader
{
public:
    TextReader(std::string_view text, JSONBuilder &builder)
        : m_end(text.data() + text.size())
        , m_p(text.data())
        , m_builder(builder)
        , m_storage(builder.storage())
        , m_scratch(readerScratch())
    {
        m_scratch.clear();
        if (!m_scratch.frames)
            m_scratch.frames.reset(new ReaderFrame[MaxDepth]);
        m_frames = m_scratch.frames.get();
        if (++m_scratch.parses == 0) {
            std::fill(std::begin(m_scratch.known), std::end(m_scratch.known), ReaderScratch::KnownKey());
            m_scratch.parses = 1;
        }
        m_parse = m_scratch.parses;
    }
    ~TextReader() { m_scratch.clear(); }
    TextReader(const TextReader &) = delete;
    TextReader &operator=(const TextReader &) = delete;

    bool read(quint32 root)
    {
        const char *p = m_p;
        for (;;) {
            p = skipSpace(p, m_end);
            if (p == m_end)
                return false;
            switch (*p) {
            case '{':
            case '[': {
                const bool object = *p == '{';
                if (m_depth == MaxDepth)
                    return false;
                m_top = &m_frames[m_depth++];
                *m_top = { quint32(m_scratch.nodes.size()), quint32(m_scratch.keys.size()), NoSlot, object,
                    false, {} };
                p = skipSpace(p + 1, m_end);
                if (p < m_end && *p == (object ? '}' : ']')) {
                    ++p;
                    object ? closeObject() : closeArray();
                    break;
                }
                if (object && !readKey(p))
                    return false;
                continue;
            }
            case '"': {
                std::string_view text;
                bool ascii;
                bool plain;
                if (!readString(p, text, ascii, plain))
                    return false;
                setContainer(Type::String, ascii ? 0 : Storage::NonAscii, quint32(text.size()),
                    m_builder.addText(text), 0);
                break;
            }
            case 't':
                if (!literal(p, "true"))
                    return false;
                setScalar(Type::Bool, true);
                break;
            case 'f':
                if (!literal(p, "false"))
                    return false;
                setScalar(Type::Bool, false);
                break;
            case 'n':
                if (!literal(p, "null"))
                    return false;
                setScalar(Type::Null);
                break;
            default: {
                double number;
                if (!readNumber(p, number))
                    return false;
                setScalar(Type::Number, false, number);
                break;
            }
            }
            // A value ended: close the containers it ends, up to where the next value starts.
            for (;;) {
                p = skipSpace(p, m_end);
                if (!m_depth) {
                    if (p != m_end)
                        return false;
                    m_storage.nodes[root] = m_scratch.nodes[0];
                    return true;
                }
                if (p == m_end)
                    return false;
                const char c = *p++;
                const bool object = m_top->object;
                if (c == ',') {
                    if (object && !readKey(p = skipSpace(p, m_end)))
                        return false;
                    break;
                }
                if (c != (object ? '}' : ']'))
                    return false;
                object ? closeObject() : closeArray();
            }
        }
    }

private:
    using Node = Storage::Node;
    using Key = Storage::Key;
    static constexpr quint32 NoSlot = 0xFFFFFFFFu;

    bool literal(const char *&p, std::string_view word) const
    {
        if (size_t(m_end - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0)
            return false;
        p += word.size();
        return true;
    }

    // The node of the value that starts: the next child of the innermost container, or the
    // earlier member of a repeated key.
    Node &slot()
    {
        if (m_depth) {
            ReaderFrame &f = *m_top;
            if (f.pending != NoSlot) [[unlikely]]
                return m_scratch.nodes[std::exchange(f.pending, NoSlot)];
        }
        return m_scratch.nodes.push();
    }

    void setScalar(Type type, bool boolean = false, double number = 0)
    {
        Node &n = slot();
        n.type = type;
        n.boolean = boolean;
        n.flags = 0;
        n.size = 0;
        n.number = number;
    }

    void setContainer(Type type, quint8 flags, quint32 size, quint32 first, quint32 keys)
    {
        Node &n = slot();
        n.type = type;
        n.boolean = false;
        n.flags = flags;
        n.size = size;
        n.ref.first = first;
        n.ref.keys = keys;
    }

    // Moves the children of the innermost container from the scratch stack into the arena.
    quint32 moveChildren(const ReaderFrame &f, quint32 count)
    {
        auto &nodes = m_storage.nodes;
        const auto first = quint32(nodes.grow(count));
        copySmall(nodes.data() + first, m_scratch.nodes.data() + f.firstNode, count);
        m_scratch.nodes.truncate(f.firstNode);
        return first;
    }

    const ReaderFrame &popFrame()
    {
        const ReaderFrame &f = *m_top;
        --m_depth;
        m_top = m_depth ? &m_frames[m_depth - 1] : nullptr;
        return f;
    }

    void closeArray()
    {
        const ReaderFrame f = popFrame();
        const auto count = quint32(m_scratch.nodes.size() - f.firstNode);
        setContainer(Type::Array, 0, count, moveChildren(f, count), 0);
    }

    static bool sameKey(const Storage &s, const Key &a, const Key &b)
    {
        return a.size == b.size
            && (a.offset == b.offset
                || Internal::sameBytes(s.text.data() + a.offset, s.text.data() + b.offset, a.size));
    }

    void closeObject()
    {
        const ReaderFrame f = popFrame();
        auto count = quint32(m_scratch.nodes.size() - f.firstNode);
        Node *childNodes = m_scratch.nodes.data() + f.firstNode;
        Key *childKeys = m_scratch.keys.data() + f.firstKey;
        quint8 flags = f.nonAscii ? Storage::NonAscii : 0;
        if (count > Storage::LinearLimit) {
            // The hash index; keys repeated past the first members are found here, and the
            // later value takes the earlier member's place.
            quint32 slotCount = 1;
            while (slotCount < count * 2)
                slotCount <<= 1;
            const auto table = quint32(m_storage.buckets.size());
            m_storage.buckets.resize(m_storage.buckets.size() + slotCount, 0);
            quint32 *buckets = m_storage.buckets.data() + table;
            const quint32 mask = slotCount - 1;
            quint32 kept = 0;
            for (quint32 i = 0; i < count; ++i) {
                for (auto h = quint32(Internal::hashKeyBytes(m_storage.keyText(childKeys[i]))) & mask;;
                     h = (h + 1) & mask) {
                    const quint32 slot = buckets[h];
                    if (slot == 0) {
                        childNodes[kept] = childNodes[i];
                        childKeys[kept] = childKeys[i];
                        buckets[h] = ++kept;
                        break;
                    }
                    if (sameKey(m_storage, childKeys[slot - 1], childKeys[i])) {
                        childNodes[slot - 1] = childNodes[i];
                        break;
                    }
                }
            }
            count = kept;
            flags |= Storage::Indexed;
            m_storage.keys.push_back({ table, slotCount });
        }
        auto &keys = m_storage.keys;
        const auto firstKey = quint32(keys.grow(count));
        copySmall(keys.data() + firstKey, childKeys, count);
        m_scratch.keys.truncate(f.firstKey);
        setContainer(Type::Object, flags, count, moveChildren(f, count), firstKey);
    }

    // A member's key and its ':'; p is at the key's opening quote.
    [[gnu::always_inline]] bool readKey(const char *&p)
    {
        if (p == m_end || *p != '"')
            return false;
        ReaderFrame &f = *m_top;
        auto &keys = m_scratch.keys;
        const auto position = quint32(keys.size() - f.firstKey);
        const size_t depth = m_depth;
        ReaderScratch::KnownKey &known
            = m_scratch.known[(depth % ReaderScratch::KnownDepths) * ReaderScratch::KnownPositions
                + position % ReaderScratch::KnownPositions];
        Key key;
        bool ascii;
        quint32 hash;
        if (known.parse == m_parse && size_t(m_end - p) >= known.needed
            && known.startsWithKey(p + 1, m_storage.text.data())) [[likely]] {
            // The known key holds no quote, backslash or control character, so the text
            // between these quotes is exactly that key.
            key = { known.offset, known.size };
            ascii = known.ascii;
            hash = known.filter;
            p += known.size + 2;
        } else {
            std::string_view text;
            bool plain;
            if (!readString(p, text, ascii, plain))
                return false;
            key = { m_builder.internKey(text, position, depth, ascii), quint32(text.size()) };
            // Interned keys are equal when their offsets are; a filter from the offset tells
            // them apart better than one from a few of their bytes.
            const bool interned = key.size && key.size <= JSONBuilder::MaxInterned;
            hash = interned ? key.offset ^ (key.offset >> 8)
                            : quint32(std::countr_zero(Internal::keyFilterBit(text)));
            if (plain)
                known.set(text, m_parse, key.offset, ascii, hash);
        }
        f.nonAscii |= !ascii;
        // Within the first members a repeat is looked for at once; the index of a larger
        // object finds the rest when it closes.
        quint64 &seen = f.seen[(hash >> 6) & 3];
        const quint64 bit = quint64(1) << (hash & 63);
        if ((seen & bit) && position < Storage::LinearLimit) [[unlikely]] {
            for (quint32 i = f.firstKey; i < keys.size(); ++i) {
                if (sameKey(m_storage, keys[i], key)) {
                    f.pending = f.firstNode + (i - f.firstKey);
                    break;
                }
            }
        }
        seen |= bit;
        if (f.pending == NoSlot)
            keys.push() = key;
        if (p < m_end && *p == ':') [[likely]] {
            ++p;
            return true;
        }
        p = skipSpace(p, m_end);
        if (p == m_end || *p != ':')
            return false;
        ++p;
        return true;
    }

    // p is at the opening quote; on success it is past the closing one and `text` holds the
    // string's UTF-8, a view into the input or, when it has escapes, into the scratch buffer.
    // `plain` tells whether the text had no escapes, so that it is the view into the input.
    [[gnu::always_inline]] bool readString(const char *&p, std::string_view &text, bool &ascii, bool &plain)
    {
        const char *start = p + 1;
        bool high = false;
        const char *q = scanStringBody(start, m_end, high);
        if (q < m_end && *q == '"' && !high) [[likely]] {
            text = std::string_view(start, size_t(q - start));
            ascii = true;
            plain = true;
            p = q + 1;
            return true;
        }
        return readStringSlowly(p, q, high, text, ascii, plain);
    }

    // A string with non-ASCII text, escapes or an error, from q, where the scan stopped.
    bool readStringSlowly(
        const char *&p, const char *q, bool high, std::string_view &text, bool &ascii, bool &plain)
    {
        const char *start = p + 1;
        if (q < m_end && *q == '"') {
            if (!validUtf8(start, q))
                return false;
            text = std::string_view(start, size_t(q - start));
            ascii = false;
            plain = true;
            p = q + 1;
            return true;
        }
        std::string &out = m_scratch.unescaped;
        out.clear();
        for (;;) {
            // Raw text up to q, then an escape or the end.
            if (q == m_end || (high && !validUtf8(start, q)))
                return false;
            out.append(start, q);
            if (*q == '"')
                break;
            if (*q != '\\' || !unescape(q, out))
                return false;
            start = q;
            high = false;
            q = scanStringBody(start, m_end, high);
        }
        p = q + 1;
        text = out;
        ascii = Internal::isAscii(out);
        plain = false;
        return true;
    }

    // p is at a backslash; on success it is past the escape.
    bool unescape(const char *&p, std::string &out)
    {
        if (m_end - p < 2)
            return false;
        char c = p[1];
        switch (c) {
        case '"':
        case '\\':
        case '/':
            break;
        case 'b':
            c = '\b';
            break;
        case 'f':
            c = '\f';
            break;
        case 'n':
            c = '\n';
            break;
        case 'r':
            c = '\r';
            break;
        case 't':
            c = '\t';
            break;
        case 'u': {
            if (m_end - p < 6)
                return false;
            int code = hex4(p + 2);
            if (code < 0)
                return false;
            p += 6;
            // A surrogate without its other half (a writer that cut a string through a character)
            // reads as the replacement character; the escape after a lone high one is read anew.
            if (code >= 0xDC00 && code <= 0xDFFF) {
                code = 0xFFFD;
            } else if (code >= 0xD800 && code <= 0xDBFF) {
                const int low = m_end - p >= 6 && p[0] == '\\' && p[1] == 'u' ? hex4(p + 2) : -1;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    p += 6;
                } else {
                    code = 0xFFFD;
                }
            }
            appendCodePoint(out, char32_t(code));
            return true;
        }
        default:
            return false;
        }
        out.push_back(c);
        p += 2;
        return true;
    }

    // A number by the JSON grammar. Up to 19 digits with a small exponent convert exactly in one
    // step; anything else goes to strtod.
    bool readNumber(const char *&p, double &out) const
    {
        const char *start = p;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        if (p == m_end)
            return false;
        quint64 mantissa = 0;
        int digits = 0;
        if (*p == '0') {
            ++p;
        } else if (isDigit(*p)) {
            for (; p < m_end && isDigit(*p); ++p, ++digits)
                mantissa = mantissa * 10 + quint64(*p - '0');
        } else {
            return false;
        }
        bool exact = digits <= 19;
        int exponent = 0;
        bool integral = true;
        if (p < m_end && *p == '.') {
            integral = false;
            const char *fraction = ++p;
            for (; p < m_end && isDigit(*p); ++p) {
                if (mantissa < (quint64(1) << 53) / 10) {
                    mantissa = mantissa * 10 + quint64(*p - '0');
                    --exponent;
                } else {
                    exact = false;
                }
            }
            if (p == fraction)
                return false;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            integral = false;
            ++p;
            const bool negativeExponent = p < m_end && *p == '-';
            if (p < m_end && (*p == '-' || *p == '+'))
                ++p;
            const char *digitsStart = p;
            int value = 0;
            for (; p < m_end && isDigit(*p); ++p)
                value = value < 100000 ? value * 10 + (*p - '0') : value;
            if (p == digitsStart)
                return false;
            exponent += negativeExponent ? -value : value;
        }
        if (exact && integral) {
            out = negative ? -double(mantissa) : double(mantissa);
            return true;
        }
        if (exact && mantissa <= (quint64(1) << 53) && exponent >= -22 && exponent <= 22) {
            const double m = double(mantissa);
            const double value
                = exponent < 0 ? m / ExactPowersOfTen[-exponent] : m * ExactPowersOfTen[exponent];
            out = negative ? -value : value;
            return true;
        }
        const std::optional<double> value = Internal::decimalUtf8(std::string_view(start, size_t(p - start)));
        if (!value)
            return false;
        out = *value;
        return true;
    }

    const char *const m_end;
    const char *m_p;
    JSONBuilder &m_builder;
    Storage &m_storage;
    ReaderScratch &m_scratch;
    ReaderFrame *m_frames = nullptr;
    ReaderFrame *m_top = nullptr;
    size_t m_depth = 0;
    quint32 m_parse = 0;
};

// simdjson may read up to SIMDJSON_PADDING bytes past its input, whatever they hold. When they lie
// on the input's own last page they are mapped, and the input is read in place rather than copied:
// on a first parse the copy of a large reply is a page fault per 4 KiB. A sanitizer sees such a
// read as an overflow, so there the input is always copied.
bool paddingIsMapped(QByteArrayView utf8)
{
#if defined(__SANITIZE_ADDRESS__)
    Q_UNUSED(utf8);
    return false;
#else
    static const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t last = reinterpret_cast<uintptr_t>(utf8.data()) + uintptr_t(utf8.size()) - 1;
    return last / page == (last + simdjson::SIMDJSON_PADDING) / page;
#endif
}

// A parser for the text, reused across documents where its size allows, and the text parsed by it.
class ParsedText
{
public:
    explicit ParsedText(QByteArrayView utf8)
        : m_reused(size_t(utf8.size()) <= Internal::ReusedParserLimit)
    {
        // Offsets and counts in the arena are 32-bit. An empty view may carry no pointer at all.
        if (utf8.isEmpty() || utf8.size() >= 0x7FFFFFFF)
            return;
        // A reused parser keeps buffers sized for the largest input it has read.
        m_parser = m_reused ? Internal::takeParser()
                            : std::make_unique<simdjson::dom::parser>(size_t(utf8.size()));
        m_error = m_parser->parse(utf8.data(), size_t(utf8.size()), !paddingIsMapped(utf8)).error();
    }
    ~ParsedText()
    {
        if (m_reused && m_parser)
            Internal::returnParser(std::move(m_parser));
    }
    ParsedText(const ParsedText &) = delete;
    ParsedText &operator=(const ParsedText &) = delete;

    bool ok() const { return m_parser && !m_error; }
    // simdjson refuses integers beyond 64 bits and magnitudes beyond the double range, which
    // JSON allows: such a text is read by the fallback. So is a text with a lone surrogate escape, which
    // simdjson refuses and the reader replaces.
    bool needsFallback() const
    {
        return m_parser && (m_error == simdjson::NUMBER_ERROR || m_error == simdjson::STRING_ERROR);
    }
    const simdjson::dom::document &document() const { return m_parser->doc; }

private:
    bool m_reused;
    std::unique_ptr<simdjson::dom::parser> m_parser;
    simdjson::error_code m_error = simdjson::UNINITIALIZED;
};

} // namespace

std::optional<JSONValue> JSONValue::parse(QByteArrayView utf8)
{
    // Offsets and counts in the arena are 32-bit. An empty view may carry no pointer at all.
    if (utf8.isEmpty() || utf8.size() >= 0x7FFFFFFF)
        return std::nullopt;
    const char *begin = utf8.data();
    const char *end = begin + utf8.size();
    const StructureCount count = countStructure(begin, end);
    JSONBuilder builder;
    // Reserved from the text's own bounds, so that no block is copied while it grows; pages
    // reserved and never written cost nothing. An index takes one key entry before its keys.
    builder.reserve(count.values + 1, count.members + count.members / (Storage::LinearLimit + 1) + 1,
        size_t(utf8.size()));
    const quint32 node = builder.addRoot();
    if (!TextReader(std::string_view(begin, size_t(utf8.size())), builder).read(node))
        return std::nullopt;
    return JSONValueAccess::make(builder.finish(), node);
}

std::optional<JSONValue::Type> JSONValue::typeAt(
    QByteArrayView utf8, std::initializer_list<std::string_view> path)
{
    const ParsedText parsed(utf8);
    if (parsed.needsFallback()) {
        std::optional<JSONValue> value = parse(utf8);
        for (std::string_view key : path) {
            if (!value || !value->isObject())
                return std::nullopt;
            const Storage &storage = *JSONValueAccess::storage(*value);
            if (storage.findKey(storage.nodes[JSONValueAccess::node(*value)], key) == Storage::NotFound)
                return std::nullopt;
            value = value->member(key);
        }
        return value ? std::optional(value->type()) : std::nullopt;
    }
    if (!parsed.ok())
        return std::nullopt;
    simdjson::dom::element element = parsed.document().root();
    for (std::string_view key : path) {
        simdjson::dom::object object;
        if (element.get_object().get(object))
            return std::nullopt;
        bool found = false;
        for (const simdjson::dom::key_value_pair field : object) {
            if (field.key == key) {
                element = field.value;
                found = true;
            }
        }
        if (!found)
            return std::nullopt;
    }
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY:
        return Type::Array;
    case simdjson::dom::element_type::OBJECT:
        return Type::Object;
    case simdjson::dom::element_type::STRING:
        return Type::String;
    case simdjson::dom::element_type::BOOL:
        return Type::Bool;
    case simdjson::dom::element_type::NULL_VALUE:
        return Type::Null;
    default:
        return Type::Number;
    }
}

} // namespace Pelorin
