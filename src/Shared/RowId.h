#pragma once
// The id of a row that a peer may send without one. A record the runner gave an id keeps it; one that
// came without gets an id of ours, so the row can still be shown, selected and told apart, but an id
// we made never goes back: wire() is empty for it, and a request path built from an empty segment is
// refused unsent ("This item has no ID, so the request wasn't sent."). It is not a QString, so a path
// cannot be built from the row's key by mistake.
//
//   field("id", &LoadTestRun::id, Wire::RowIdForm {})     // missing or null: made; 5: "5"; "": fails
//   LoadTesting::path({ u"runs"_s, run.id.wire() })       // refused for a made id
//   selection = run.id.key();                              // the row's identity on screen
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"

#include <QHash>
#include <QRandomGenerator>
#include <QString>

#include <array>
#include <cstring>
#include <utility>

namespace Pelorin {

class RowId
{
public:
    // An id of ours: a new upper-case UUID text each time.
    RowId()
        : RowId(madeKey(), true)
    { }
    // The id the peer gave.
    static RowId given(QString id) { return RowId(std::move(id), false); }

    // What tells the row apart on screen: the peer's id, or ours.
    const QString &key() const { return m_key; }
    // What a request may name: the peer's id; empty for one we made.
    QString wire() const { return m_made ? QString() : m_key; }
    bool isMade() const { return m_made; }

    friend bool operator==(const RowId &, const RowId &) = default;
    friend size_t qHash(const RowId &id, size_t seed = 0) { return qHash(id.m_key, seed); }

private:
    RowId(QString key, bool made)
        : m_key(std::move(key))
        , m_made(made)
    { }
    // A version 4 UUID in upper case, from the application's generator: it only tells rows apart
    // within this process. Thousands of records are decoded at a time, each made with an id before
    // the peer's is read, so neither the system's generator nor a second pass to upper case.
    static QString madeKey()
    {
        std::array<quint32, 4> words;
        QRandomGenerator::global()->fillRange(words.data(), qsizetype(words.size()));
        std::array<uchar, 16> bytes;
        std::memcpy(bytes.data(), words.data(), bytes.size());
        bytes[6] = (bytes[6] & 0x0f) | 0x40; // version 4
        bytes[8] = (bytes[8] & 0x3f) | 0x80; // the RFC 4122 variant
        static constexpr char16_t digits[] = u"0123456789ABCDEF";
        QString key(36, Qt::Uninitialized);
        QChar *out = key.data();
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10)
                *out++ = u'-';
            *out++ = digits[bytes[i] >> 4];
            *out++ = digits[bytes[i] & 0xf];
        }
        return key;
    }

    QString m_key;
    bool m_made = true;
};

namespace Wire {

// A RowId: a non-empty string (or the runner's number, as its text), or a made one when the key is
// missing or null; any other value fails.
struct RowIdForm
{
    static constexpr bool keepsDefault = true;
    static constexpr bool identity = true;

    bool decode(JSONDecoder &decoder, RowId &out) const
    {
        if (decoder.value().isNull())
            return true; // keeps the made id the record was built with
        QString text;
        if (!decoder.readIdentityText(text))
            return false;
        if (text.isEmpty()) {
            decoder.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("An empty identity"));
            return false;
        }
        out = RowId::given(std::move(text));
        return true;
    }
    JSONValue encode(const RowId &id) const { return id.isMade() ? JSONValue() : JSONValue(id.wire()); }
};

} // namespace Wire

} // namespace Pelorin
