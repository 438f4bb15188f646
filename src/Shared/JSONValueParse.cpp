#include "Shared/JSONValueStorage.h"

#include <simdjson.h>

#include <QScopeGuard>

#include <unistd.h>

namespace Pelorin {

namespace {

using Internal::JSONBuilder;
using Type = JSONValue::Type;
using Storage = JSONValue::Storage;

constexpr size_t MaxDepth = simdjson::DEFAULT_MAX_DEPTH;

// Walks simdjson's tape (its documented DOM layout) directly: one pass, no element objects.
class TapeReader
{
public:
    TapeReader(const simdjson::dom::document &doc, JSONBuilder &builder)
        : m_tape(doc.tape.get())
        , m_strings(doc.string_buf.get())
        , m_builder(builder)
    { }

    void readRoot(quint32 node) { value(1, node); }

private:
    static constexpr quint32 SaturatedCount = 0xFFFFFF;

    std::string_view string(size_t i) const
    {
        const uint8_t *at = m_strings + (m_tape[i] & simdjson::internal::JSON_VALUE_MASK);
        uint32_t length;
        std::memcpy(&length, at, sizeof length);
        return { reinterpret_cast<const char *>(at + sizeof length), length };
    }

    size_t after(size_t i) const
    {
        switch (char(m_tape[i] >> 56)) {
        case '[':
        case '{':
            return uint32_t(m_tape[i]);
        case 'l':
        case 'u':
        case 'd':
            return i + 2;
        default:
            return i + 1;
        }
    }

    // Counts above 2^24 - 1 are saturated on the tape.
    quint32 count(size_t i, bool object) const
    {
        auto n = quint32((m_tape[i] >> 32) & SaturatedCount);
        if (n < SaturatedCount)
            return n;
        n = 0;
        for (size_t j = i + 1, end = uint32_t(m_tape[i]) - 1; j < end; j = after(object ? j + 1 : j))
            ++n;
        return n;
    }

    template<typename T> T payload(size_t i) const
    {
        T value;
        std::memcpy(&value, &m_tape[i + 1], sizeof value);
        return value;
    }

    size_t value(size_t i, quint32 node)
    {
        switch (char(m_tape[i] >> 56)) {
        case '[': {
            const quint32 n = count(i, false);
            m_builder.beginArray(node, n);
            size_t j = i + 1;
            for (quint32 k = 0; k < n; ++k)
                j = value(j, m_builder.element(node, k));
            return uint32_t(m_tape[i]);
        }
        case '{': {
            const quint32 n = count(i, true);
            m_builder.beginObject(node, n);
            size_t j = i + 1;
            for (quint32 k = 0; k < n; ++k)
                j = value(j + 1, m_builder.member(node, string(j)));
            m_builder.endObject();
            return uint32_t(m_tape[i]);
        }
        case '"':
            m_builder.setString(node, string(i));
            return i + 1;
        case 'l':
            m_builder.setNumber(node, double(payload<int64_t>(i)));
            return i + 2;
        case 'u':
            m_builder.setNumber(node, double(payload<uint64_t>(i)));
            return i + 2;
        case 'd':
            m_builder.setNumber(node, payload<double>(i));
            return i + 2;
        case 't':
            m_builder.setBool(node, true);
            return i + 1;
        case 'f':
            m_builder.setBool(node, false);
            return i + 1;
        default:
            m_builder.setNull(node);
            return i + 1;
        }
    }

    const uint64_t *m_tape;
    const uint8_t *m_strings;
    JSONBuilder &m_builder;
};

// Strict JSON reader for the texts simdjson refuses only for their numbers (integers beyond 64
// bits, magnitudes beyond the double range). Numbers are read as strtod reads them, so 1e400 is
// infinity and a 30-digit id is the nearest double. Builds a small tree first because a container's
// size must be known before its children are stored.
class FallbackReader
{
public:
    explicit FallbackReader(std::string_view text)
        : m_p(text.data())
        , m_end(text.data() + text.size())
    { }

    struct Item
    {
        Type type = Type::Null;
        bool boolean = false;
        double number = 0;
        std::string text;
        std::vector<std::string> keys;
        std::vector<Item> children;
    };

    bool read(Item &root)
    {
        if (!value(root, 0))
            return false;
        skipSpace();
        return m_p == m_end;
    }

private:
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    bool literal(std::string_view word)
    {
        if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    bool value(Item &item, size_t depth)
    {
        if (depth >= MaxDepth)
            return false;
        skipSpace();
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return object(item, depth);
        case '[':
            return array(item, depth);
        case '"':
            item.type = Type::String;
            return string(item.text);
        case 't':
            item.type = Type::Bool;
            item.boolean = true;
            return literal("true");
        case 'f':
            item.type = Type::Bool;
            return literal("false");
        case 'n':
            item.type = Type::Null;
            return literal("null");
        default:
            item.type = Type::Number;
            return number(item.number);
        }
    }

    bool array(Item &item, size_t depth)
    {
        item.type = Type::Array;
        ++m_p;
        skipSpace();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            if (!value(item.children.emplace_back(), depth + 1))
                return false;
            skipSpace();
            if (m_p == m_end)
                return false;
            const char c = *m_p++;
            if (c == ']')
                return true;
            if (c != ',')
                return false;
        }
    }

    bool object(Item &item, size_t depth)
    {
        item.type = Type::Object;
        ++m_p;
        skipSpace();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        for (;;) {
            skipSpace();
            if (m_p == m_end || *m_p != '"' || !string(item.keys.emplace_back()))
                return false;
            skipSpace();
            if (m_p == m_end || *m_p++ != ':')
                return false;
            if (!value(item.children.emplace_back(), depth + 1))
                return false;
            skipSpace();
            if (m_p == m_end)
                return false;
            const char c = *m_p++;
            if (c == '}')
                return true;
            if (c != ',')
                return false;
        }
    }

    bool hex4(char32_t &out)
    {
        if (m_end - m_p < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= char32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= char32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= char32_t(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    bool escape(std::string &out)
    {
        if (m_p == m_end)
            return false;
        switch (const char c = *m_p++) {
        case '"':
        case '\\':
        case '/':
            out.push_back(c);
            return true;
        case 'b':
            out.push_back('\b');
            return true;
        case 'f':
            out.push_back('\f');
            return true;
        case 'n':
            out.push_back('\n');
            return true;
        case 'r':
            out.push_back('\r');
            return true;
        case 't':
            out.push_back('\t');
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        char32_t code;
        if (!hex4(code))
            return false;
        if (code >= 0xDC00 && code <= 0xDFFF)
            return false; // a lone low surrogate, refused like simdjson does
        if (code >= 0xD800 && code <= 0xDBFF) {
            char32_t low;
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                return false;
            m_p += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        const char16_t units[2]
            = { char16_t(code > 0xFFFF ? QChar::highSurrogate(code) : code), QChar::lowSurrogate(code) };
        Internal::appendUtf8(out, QStringView(units, code > 0xFFFF ? 2 : 1));
        return true;
    }

    bool string(std::string &out)
    {
        ++m_p; // opening quote
        while (m_p < m_end) {
            const char c = *m_p++;
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c == '\\') {
                if (!escape(out))
                    return false;
            } else {
                out.push_back(c);
            }
        }
        return false;
    }

    bool digits()
    {
        const char *start = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p > start;
    }

    bool number(double &out)
    {
        const char *start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        if (m_p < m_end && *m_p == '0')
            ++m_p;
        else if (!digits())
            return false;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!digits())
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        const std::optional<double> value
            = Internal::numericUtf8(std::string_view(start, size_t(m_p - start)));
        if (!value)
            return false;
        out = *value;
        return true;
    }

    const char *m_p;
    const char *m_end;
};

void fromItem(JSONBuilder &builder, const FallbackReader::Item &item, quint32 node)
{
    switch (item.type) {
    case Type::Null:
        builder.setNull(node);
        return;
    case Type::Bool:
        builder.setBool(node, item.boolean);
        return;
    case Type::Number:
        builder.setNumber(node, item.number);
        return;
    case Type::String:
        builder.setString(node, item.text);
        return;
    case Type::Array:
        builder.beginArray(node, quint32(item.children.size()));
        for (quint32 i = 0; i < item.children.size(); ++i)
            fromItem(builder, item.children[i], builder.element(node, i));
        return;
    case Type::Object:
        builder.beginObject(node, quint32(item.children.size()));
        for (size_t i = 0; i < item.children.size(); ++i)
            fromItem(builder, item.children[i], builder.member(node, item.keys[i]));
        builder.endObject();
        return;
    }
}

std::optional<JSONValue> parseFallback(std::string_view text)
{
    if (!simdjson::validate_utf8(text.data(), text.size()))
        return std::nullopt;
    FallbackReader::Item root;
    if (!FallbackReader(text).read(root))
        return std::nullopt;
    JSONBuilder builder;
    const quint32 node = builder.addRoot();
    fromItem(builder, root, node);
    return JSONValueAccess::make(builder.finish(), node);
}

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
    // JSON allows: such a text is read by the fallback.
    bool needsFallback() const { return m_parser && m_error == simdjson::NUMBER_ERROR; }
    const simdjson::dom::document &document() const { return m_parser->doc; }

private:
    bool m_reused;
    std::unique_ptr<simdjson::dom::parser> m_parser;
    simdjson::error_code m_error = simdjson::UNINITIALIZED;
};

} // namespace

std::optional<JSONValue> JSONValue::parse(QByteArrayView utf8)
{
    const ParsedText parsed(utf8);
    if (parsed.needsFallback())
        return parseFallback(std::string_view(utf8.data(), size_t(utf8.size())));
    if (!parsed.ok())
        return std::nullopt;
    JSONBuilder builder;
    // The tape has an entry per value and per key, two per number and container: a close bound.
    const size_t tapeLength = size_t(parsed.document().tape[0] & simdjson::internal::JSON_VALUE_MASK);
    builder.reserve(tapeLength / 2 + 1, tapeLength / 2, size_t(utf8.size()) / 2);
    const quint32 node = builder.addRoot();
    TapeReader(parsed.document(), builder).readRoot(node);
    return JSONValueAccess::make(builder.finish(), node);
}

std::optional<JSONValue::Type> JSONValue::typeAt(
    QByteArrayView utf8, std::initializer_list<std::string_view> path)
{
    const ParsedText parsed(utf8);
    if (parsed.needsFallback()) {
        std::optional<JSONValue> value = parseFallback(std::string_view(utf8.data(), size_t(utf8.size())));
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
