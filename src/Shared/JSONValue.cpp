#include "Shared/JSONValue.h"
#include "Shared/JSONValueStorage.h"

#include <QVarLengthArray>

#include <simdjson.h>

#include <bit>
#include <cmath>

namespace Pelorin {

using Internal::JSONBuilder;
using Storage = JSONValue::Storage;
using Node = Storage::Node;

namespace {

const Node &nullNode()
{
    static constexpr Node node = Node::null();
    return node;
}

const Node &nodeOf(const JSONValue &value)
{
    const Storage *storage = JSONValueAccess::storage(value);
    return storage ? storage->nodes[JSONValueAccess::node(value)] : nullNode();
}

JSONValue stringValue(std::string_view utf8)
{
    JSONBuilder builder;
    const quint32 node = builder.addRoot();
    builder.setString(node, utf8);
    return JSONValueAccess::make(builder.finish(), node);
}

std::optional<QDateTime> dateFromEpochNumber(double x)
{
    // Above 1e10 the runner sent milliseconds, otherwise seconds.
    const double millis = x > 1e10 ? x : x * 1000;
    if (!std::isfinite(millis) || std::fabs(millis) >= 9.2e18)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(millis)), Qt::UTC);
}

bool asciiLowerEquals(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

bool equalNodes(const Storage *sa, quint32 ia, const Storage *sb, quint32 ib)
{
    std::tie(sa, ia) = sa->resolve(ia);
    std::tie(sb, ib) = sb->resolve(ib);
    // An edited document shares what it left alone with the one it came from.
    if (sa == sb && ia == ib)
        return true;
    const Node &a = sa->nodes[ia];
    const Node &b = sb->nodes[ib];
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case JSONValue::Type::Null:
        return true;
    case JSONValue::Type::Bool:
        return a.boolean == b.boolean;
    case JSONValue::Type::Number:
        return a.number == b.number;
    case JSONValue::Type::String:
        return Internal::canonicallyEqual(sa->textOf(a), sb->textOf(b));
    case JSONValue::Type::Array:
        if (a.size != b.size)
            return false;
        for (quint32 i = 0; i < a.size; ++i) {
            if (!equalNodes(sa, a.ref.first + i, sb, b.ref.first + i))
                return false;
        }
        return true;
    case JSONValue::Type::Object:
        if (a.size != b.size)
            return false;
        for (quint32 i = 0; i < a.size; ++i) {
            const std::string_view key = sa->keyAt(a, i);
            quint32 j = sb->findKey(b, key);
            if (j == Storage::NotFound) {
                // Keys may be canonically equivalent without being byte-equal, in either direction.
                for (j = 0; j < b.size && !Internal::canonicallyEqual(sb->keyAt(b, j), key); ++j) { }
                if (j == b.size)
                    return false;
            }
            if (!equalNodes(sa, a.ref.first + i, sb, b.ref.first + j))
                return false;
        }
        return true;
    }
    return false;
}

size_t mix(size_t seed, size_t value) noexcept
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// Canonically equivalent texts must hash alike, so non-ASCII text is hashed in its NFC form.
size_t hashText(std::string_view text, bool ascii, size_t seed)
{
    if (ascii)
        return qHashBits(text.data(), text.size(), seed);
    const QByteArray nfc = Internal::decodeUtf8(text).normalized(QString::NormalizationForm_C).toUtf8();
    return qHashBits(nfc.constData(), size_t(nfc.size()), seed);
}

size_t hashNode(const Storage *s, quint32 slot, size_t seed)
{
    std::tie(s, slot) = s->resolve(slot);
    const Node &node = s->nodes[slot];
    switch (node.type) {
    case JSONValue::Type::Null:
        return mix(seed, 0);
    case JSONValue::Type::Bool:
        return mix(mix(seed, 1), node.boolean);
    case JSONValue::Type::Number: {
        const double value = node.number == 0 ? 0.0 : node.number;
        return mix(mix(seed, 2), std::bit_cast<quint64>(value));
    }
    case JSONValue::Type::String:
        return hashText(s->textOf(node), !(node.flags & Storage::NonAscii), mix(seed, 3));
    case JSONValue::Type::Array: {
        size_t h = mix(seed, 4);
        for (quint32 i = 0; i < node.size; ++i)
            h = hashNode(s, node.ref.first + i, h);
        return h;
    }
    case JSONValue::Type::Object: {
        // A sum of member hashes does not depend on member order.
        size_t sum = 0;
        for (quint32 i = 0; i < node.size; ++i) {
            const std::string_view key = s->keyAt(node, i);
            sum += mix(hashText(key, Internal::isAscii(key), 0), hashNode(s, node.ref.first + i, 0));
        }
        return mix(mix(mix(seed, 5), node.size), sum);
    }
    }
    return seed;
}

} // namespace

JSONValue::JSONValue() noexcept = default;

namespace {
struct KeyHint
{
    const char *key = nullptr;
    quint32 index = 0;
};

KeyHint &keyHint(std::string_view key) noexcept
{
    thread_local KeyHint hints[32] PELORIN_LOOKUP_TLS;
    return hints[(reinterpret_cast<uintptr_t>(key.data()) >> 2) % std::size(hints)];
}
} // namespace

quint32 JSONValue::Storage::findKeyAnywhere(const Node &object, std::string_view key) const
{
    if (object.flags & Indexed) {
        const Key table = keys[object.ref.keys - 1];
        const quint32 mask = table.size - 1;
        for (quint32 h = quint32(Internal::hashKeyBytes(key)) & mask;; h = (h + 1) & mask) {
            const quint32 slot = buckets[table.offset + h];
            if (slot == 0)
                return NotFound;
            if (keyAt(object, slot - 1) == key)
                return slot - 1;
        }
    }
    // Keys are unique within an object, so the scan may start anywhere: after the last hit.
    quint32 &nextGuess = lookupGuess();
    const Key *k = keys.data() + object.ref.keys;
    const quint32 n = object.size;
    const auto matches = [&](quint32 i) {
        return k[i].size == key.size()
            && Internal::sameBytes(text.data() + k[i].offset, key.data(), key.size());
    };
    // Readers that step into a nested object and back, or on to the next object of a list, ask
    // again for a key they asked for before, mostly with the same text: where it was found last
    // time is tried before a scan. A hint is only a guess, checked like any other.
    KeyHint &hint = keyHint(key);
    if (hint.key == key.data() && hint.index < n && matches(hint.index)) {
        nextGuess = hint.index + 1;
        return hint.index;
    }
    const quint32 start = nextGuess < n ? nextGuess : 0;
    for (quint32 i = start; i < n; ++i) {
        if (matches(i)) {
            nextGuess = i + 1;
            hint = { key.data(), i };
            return i;
        }
    }
    for (quint32 i = 0; i < start; ++i) {
        if (matches(i)) {
            nextGuess = i + 1;
            hint = { key.data(), i };
            return i;
        }
    }
    return NotFound;
}

JSONValue::JSONValue(std::shared_ptr<const Storage> storage, quint32 node) noexcept
    : m_storage(std::move(storage))
    , m_node(node)
{ }

JSONValue::JSONValue(bool value)
{
    static const std::shared_ptr<const Storage> shared = [] {
        JSONBuilder builder;
        builder.setBool(builder.addRoot(), false);
        builder.setBool(builder.addRoot(), true);
        return builder.finish();
    }();
    m_storage = shared;
    m_node = value ? 1 : 0;
}

JSONValue::JSONValue(int value)
    : JSONValue(number(double(value)))
{ }

JSONValue::JSONValue(qint64 value)
    : JSONValue(number(double(value)))
{ }

JSONValue::JSONValue(const char *utf8)
{
    if (!utf8)
        return;
    const std::string_view text(utf8);
    if (simdjson::validate_utf8(text.data(), text.size()))
        *this = stringValue(text);
    else
        *this = JSONValue(QString::fromUtf8(utf8));
}

JSONValue::JSONValue(const QString &text)
    : JSONValue(QStringView(text))
{ }

JSONValue::JSONValue(QStringView text)
{
    std::string utf8;
    utf8.reserve(size_t(text.size()));
    Internal::appendUtf8(utf8, text);
    *this = stringValue(utf8);
}

JSONValue JSONValue::number(double value)
{
    JSONBuilder builder;
    const quint32 node = builder.addRoot();
    builder.setNumber(node, value);
    return JSONValue(builder.finish(), node);
}

JSONValue JSONValue::array(QList<JSONValue> elements)
{
    JSONBuilder builder;
    const quint32 node = builder.addRoot();
    builder.beginArray(node, quint32(elements.size()));
    for (quint32 i = 0; i < quint32(elements.size()); ++i) {
        const JSONValue &e = elements.at(i);
        builder.copy(builder.element(node, i), e.m_storage.get(), e.m_node);
    }
    return JSONValue(builder.finish(), node);
}

JSONValue JSONValue::array(std::initializer_list<JSONValue> elements)
{
    return array(QList<JSONValue>(elements));
}

JSONValue JSONValue::object(QList<Member> members)
{
    JSONBuilder builder;
    const quint32 node = builder.addRoot();
    builder.beginObject(node, quint32(members.size()));
    std::string key;
    for (const Member &m : std::as_const(members)) {
        key.clear();
        Internal::appendUtf8(key, m.first);
        builder.copy(builder.member(node, key), m.second.m_storage.get(), m.second.m_node);
    }
    builder.endObject();
    return JSONValue(builder.finish(), node);
}

JSONValue JSONValue::object(std::initializer_list<Member> members)
{
    return object(QList<Member>(members));
}

JSONValue JSONValue::emptyObject()
{
    return object(QList<Member>());
}

JSONValue JSONValue::strings(const QStringList &texts)
{
    JSONBuilder builder;
    const quint32 node = builder.addRoot();
    builder.beginArray(node, quint32(texts.size()));
    std::string utf8;
    for (quint32 i = 0; i < quint32(texts.size()); ++i) {
        utf8.clear();
        Internal::appendUtf8(utf8, texts.at(i));
        builder.setString(builder.element(node, i), utf8);
    }
    return JSONValue(builder.finish(), node);
}

JSONValue::Type JSONValue::type() const noexcept
{
    return m_storage ? m_storage->nodes[m_node].type : Type::Null;
}

namespace {
[[gnu::noinline]] JSONValue memberSlowly(const JSONValue &value, std::string_view utf8Key)
{
    const Storage *storage = JSONValueAccess::storage(value);
    if (!storage)
        return JSONValue();
    const Node &node = storage->nodes[JSONValueAccess::node(value)];
    if (node.type != JSONValue::Type::Object)
        return JSONValue();
    const quint32 index = storage->findEquivalentKey(node, utf8Key);
    if (index == Storage::NotFound)
        return JSONValue();
    return JSONValueAccess::child(value, node.ref.first + index);
}
} // namespace

namespace {
// Whether member i of the object is there, has exactly this key and lives in this storage.
[[gnu::always_inline]] inline bool holdsPlainMember(
    const Storage &storage, const Node &object, quint32 i, std::string_view key)
{
    if (i >= object.size)
        return false;
    const Storage::Key &k = storage.keys[object.ref.keys + i];
    return k.size == key.size() && Internal::sameBytes(storage.text.data() + k.offset, key.data(), key.size())
        && !(storage.nodes[object.ref.first + i].flags & Storage::Shared);
}

// Readers mostly ask for members in the order they were written, or for a key they asked for
// before: the member after the last one found, then the one found for this key text last time,
// are checked here with no more than that takes. NotFound: go the long way.
[[gnu::always_inline]] inline quint32 quickMemberSlot(
    const Storage &storage, const Node &node, std::string_view utf8Key)
{
    if (node.type != JSONValue::Type::Object || (node.flags & Storage::Indexed) || utf8Key.size() > 16)
        return Storage::NotFound;
    quint32 &guess = Storage::lookupGuess();
    quint32 i = guess;
    bool found = holdsPlainMember(storage, node, i, utf8Key);
    if (!found) {
        const KeyHint &hint = keyHint(utf8Key);
        i = hint.index;
        found = hint.key == utf8Key.data() && holdsPlainMember(storage, node, i, utf8Key);
    }
    if (!found)
        return Storage::NotFound;
    guess = i + 1;
    return node.ref.first + i;
}
} // namespace

JSONValue JSONValue::member(std::string_view utf8Key) const
{
    if (const Storage *storage = m_storage.get()) [[likely]] {
        const quint32 slot = quickMemberSlot(*storage, storage->nodes[m_node], utf8Key);
        if (slot != Storage::NotFound) {
            JSONValue value(*this);
            value.m_node = slot;
            return value;
        }
    }
    return memberSlowly(*this, utf8Key);
}

std::optional<std::string_view> JSONValue::memberUtf8(std::string_view utf8Key) const
{
    if (const Storage *storage = m_storage.get()) [[likely]] {
        const quint32 slot = quickMemberSlot(*storage, storage->nodes[m_node], utf8Key);
        if (slot != Storage::NotFound) {
            const Node &value = storage->nodes[slot];
            if (value.type != Type::String)
                return std::nullopt;
            return storage->textOf(value);
        }
    }
    // The text of a member shared from another document lives as long as this one's storage.
    return member(utf8Key).utf8();
}

JSONValue JSONValue::operator[](QStringView key) const
{
    if (type() != Type::Object)
        return {};
    QVarLengthArray<char, 128> utf8;
    Internal::appendUtf8(utf8, key);
    return member(std::string_view(utf8.data(), size_t(utf8.size())));
}

bool JSONValue::contains(QStringView key) const
{
    if (type() != Type::Object)
        return false;
    QVarLengthArray<char, 128> utf8;
    Internal::appendUtf8(utf8, key);
    return m_storage->findEquivalentKey(nodeOf(*this), std::string_view(utf8.data(), size_t(utf8.size())))
        != Storage::NotFound;
}

qsizetype JSONValue::count() const noexcept
{
    const Node &node = nodeOf(*this);
    return node.type == Type::Array || node.type == Type::Object ? qsizetype(node.size) : 0;
}

JSONValue JSONValue::at(qsizetype index) const
{
    const Node &node = nodeOf(*this);
    if (node.type != Type::Array || index < 0 || index >= qsizetype(node.size))
        return {};
    return JSONValueAccess::child(*this, node.ref.first + quint32(index));
}

QList<JSONValue> JSONValue::elements() const
{
    const Node &node = nodeOf(*this);
    QList<JSONValue> result;
    if (node.type != Type::Array)
        return result;
    result.reserve(node.size);
    for (quint32 i = 0; i < node.size; ++i)
        result.append(JSONValueAccess::child(m_storage, node.ref.first + i));
    return result;
}

QStringList JSONValue::keys() const
{
    const Node &node = nodeOf(*this);
    QStringList result;
    if (node.type != Type::Object)
        return result;
    result.reserve(node.size);
    for (quint32 i = 0; i < node.size; ++i) {
        const std::string_view key = m_storage->keyAt(node, i);
        result.append(Internal::decodeUtf8(key));
    }
    return result;
}

QList<JSONValue::Member> JSONValue::members() const
{
    const Node &node = nodeOf(*this);
    QList<Member> result;
    if (node.type != Type::Object)
        return result;
    result.reserve(node.size);
    for (quint32 i = 0; i < node.size; ++i) {
        const std::string_view key = m_storage->keyAt(node, i);
        result.append({ Internal::decodeUtf8(key), JSONValueAccess::child(m_storage, node.ref.first + i) });
    }
    return result;
}

namespace {
std::optional<QString> stringOf(const Storage *storage, const Node &node)
{
    using Type = JSONValue::Type;
    switch (node.type) {
    case Type::String: {
        const std::string_view text = storage->textOf(node);
        if (!(node.flags & Storage::NonAscii))
            return QString::fromLatin1(text.data(), qsizetype(text.size()));
        return Internal::decodeUtf8(text);
    }
    case Type::Bool:
        return node.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Number:
        return numberToText(node.number);
    default:
        return std::nullopt;
    }
}
} // namespace

std::optional<Outside> JSONValue::text() const
{
    if (std::optional<QString> text = string())
        return Outside(std::move(*text));
    return std::nullopt;
}

std::optional<QString> JSONValue::string() const
{
    const Node &node = nodeOf(*this);
    if (node.type == Type::String && !(node.flags & Storage::NonAscii)) [[likely]] {
        const std::string_view text = m_storage->textOf(node);
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    }
    return stringOf(m_storage.get(), node);
}

std::optional<std::string_view> JSONValue::utf8() const
{
    const Node &node = nodeOf(*this);
    if (node.type != Type::String)
        return std::nullopt;
    return m_storage->textOf(node);
}

std::optional<bool> JSONValue::boolValue() const
{
    const Node &node = nodeOf(*this);
    switch (node.type) {
    case Type::Bool:
        return node.boolean;
    case Type::Number:
        return node.number != 0;
    case Type::String: {
        const std::string_view text = m_storage->textOf(node);
        return asciiLowerEquals(text, "true") || text == "1" || asciiLowerEquals(text, "yes");
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> JSONValue::doubleValue() const
{
    const Node &node = nodeOf(*this);
    switch (node.type) {
    case Type::Number:
        return node.number;
    case Type::Bool:
        return node.boolean ? 1.0 : 0.0;
    case Type::String:
        return Internal::numericUtf8(m_storage->textOf(node));
    default:
        return std::nullopt;
    }
}

std::optional<qint64> JSONValue::intValue() const
{
    const Node &node = nodeOf(*this);
    const std::optional<double> value
        = node.type == Type::Number ? std::optional(node.number) : doubleValue();
    // The conversion rounds toward zero, as trunc() does; NaN and infinities fail the range check.
    if (!value || !(*value >= -9223372036854775808.0 && *value < 9223372036854775808.0))
        return std::nullopt;
    return qint64(*value);
}

std::optional<QDateTime> JSONValue::date() const
{
    const Node &node = nodeOf(*this);
    if (node.type == Type::Number)
        return dateFromEpochNumber(node.number);
    if (node.type != Type::String)
        return std::nullopt;
    const std::string_view text = m_storage->textOf(node);
    if (const std::optional<double> number = Internal::numericUtf8(text))
        return dateFromEpochNumber(*number);
    return Internal::isoDateUtf8(text);
}

QStringList JSONValue::stringArray() const
{
    const Node &node = nodeOf(*this);
    QStringList result;
    if (node.type != Type::Array)
        return result;
    result.reserve(node.size);
    for (quint32 i = 0; i < node.size; ++i) {
        if (std::optional<QString> text = stringOf(m_storage.get(), m_storage->nodes[node.ref.first + i]))
            result.append(std::move(*text));
    }
    return result;
}

QMap<QString, QString> JSONValue::stringDictionary() const
{
    QMap<QString, QString> result;
    if (!isObject())
        return result;
    for (const Member &member : members()) {
        if (std::optional<QString> text = member.second.string())
            result.insert(member.first, std::move(*text));
    }
    return result;
}

JSONValue JSONValue::optionalString(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    return trimmed.isEmpty() ? JSONValue() : JSONValue(trimmed);
}

bool operator==(const JSONValue &a, const JSONValue &b)
{
    // Copies share their node: an undo snapshot compares with the current document at once.
    if (JSONValue::same(a, b))
        return true;
    if (!a.m_storage || !b.m_storage)
        return a.type() == b.type(); // null
    return equalNodes(a.m_storage.get(), a.m_node, b.m_storage.get(), b.m_node);
}

std::pair<qsizetype, qsizetype> JSONValue::commonEnds(const JSONValue &a, const JSONValue &b)
{
    const Node &na = nodeOf(a);
    const Node &nb = nodeOf(b);
    if (na.type != Type::Array || nb.type != Type::Array)
        return { 0, 0 };
    const Storage *sa = a.m_storage.get();
    const Storage *sb = b.m_storage.get();
    quint32 head = 0;
    while (head < na.size && head < nb.size && equalNodes(sa, na.ref.first + head, sb, nb.ref.first + head))
        ++head;
    quint32 tail = 0;
    while (tail < na.size - head && tail < nb.size - head
        && equalNodes(sa, na.ref.first + na.size - 1 - tail, sb, nb.ref.first + nb.size - 1 - tail))
        ++tail;
    return { head, tail };
}

size_t JSONValue::hash(const JSONValue &value, size_t seed) noexcept
{
    if (!value.m_storage)
        return mix(seed, 0);
    return hashNode(value.m_storage.get(), value.m_node, seed);
}

} // namespace Pelorin
