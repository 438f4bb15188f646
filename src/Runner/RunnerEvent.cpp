#include "RunnerEvent.h"

#include <QRandomGenerator>
#include <string>
#include <string_view>
#include <thread>

namespace Pelorin {

namespace {

// Event ids are version 4 UUIDs, unique within this process: random bits drawn once from the
// system, then a counter in the low half. A frame costs an increment, not two draws from a
// generator, and the UUID is only put together when someone asks for it. Each thread counts from
// its own random start, so the counter needs no atomic operation.
quint64 eventIdHigh()
{
    static const quint64 high = [] {
        const quint64 bits = QRandomGenerator::system()->generate64();
        return (bits & ~quint64(0xf000)) | 0x4000; // version 4
    }();
    return high;
}

quint64 nextEventSerial()
{
    thread_local quint64 counter = [] {
        quint64 start = 0;
        while (start == 0)
            start = QRandomGenerator::system()->generate64();
        return start;
    }();
    quint64 serial = 0;
    while (serial == 0) // 0 stands for "no id"
        serial = ++counter;
    return serial;
}

QUuid eventIdFrom(quint64 serial)
{
    const quint64 high = eventIdHigh();
    const quint64 low = (serial & ~(quint64(0xc0) << 56)) | (quint64(0x80) << 56); // RFC 4122 variant
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort(high), uchar(low >> 56), uchar(low >> 48),
        uchar(low >> 40), uchar(low >> 32), uchar(low >> 24), uchar(low >> 16), uchar(low >> 8), uchar(low));
}

const Outside &unknownType()
{
    static const Outside unknown(QStringLiteral("unknown"));
    return unknown;
}

// A text whose only canonical equivalent is itself: ASCII without the three characters that have
// non-ASCII equivalents (KELVIN SIGN, GREEK QUESTION MARK, GREEK VARIA). JSON values compare
// strings canonically, so a value equal to such a text has exactly its characters.
bool hasOneSpelling(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || c == u'K' || c == u';' || c == u'`')
            return false;
    }
    return true;
}

// Events come in runs: of one type (progress, log lines), of one run. The text of a member of the
// previous event is kept per thread, and an event whose member equals it shares that text
// instead of making its own.
struct LastText
{
    std::string utf8; // of a text with one spelling; empty when there is none yet
    Outside text;
};

// The lenient text of the object's member `key` (a number or boolean as its text).
std::optional<Outside> sharedText(const JSONValue &object, const char *key, LastText &last)
{
    // The kept text has one spelling, so a string equal to it has its very bytes: no walk of
    // the two values to compare them, nor a copy of the member to read it.
    const std::optional<std::string_view> utf8 = object.memberUtf8(key);
    if (utf8 && !last.utf8.empty() && *utf8 == last.utf8)
        return last.text;
    auto text = object.member(key).string();
    if (!text)
        return std::nullopt;
    if (utf8 && !text->isEmpty() && hasOneSpelling(*text))
        last = { std::string(*utf8), Outside(*text) };
    return Outside(std::move(*text));
}

} // namespace

const QSet<Outside> RunnerEvent::terminalStatuses = {
    Outside(QStringLiteral("completed")),
    Outside(QStringLiteral("failed")),
    Outside(QStringLiteral("stopped")),
};

RunnerEvent::RunnerEvent()
{
    static const auto empty
        = std::make_shared<const Data>(0, unknownType(), std::nullopt, QDateTime(), JSONValue());
    d = empty;
}

RunnerEvent RunnerEvent::fromPayload(JSONValue payload, QDateTime receivedAt)
{
    thread_local LastText lastType;
    thread_local LastText lastRunId;
    auto type = sharedText(payload, "type", lastType);
    if (!type)
        type = unknownType();
    auto runId = sharedText(payload, "runId", lastRunId);
    return RunnerEvent(std::make_shared<const Data>(
        nextEventSerial(), std::move(*type), std::move(runId), std::move(receivedAt), std::move(payload)));
}

QUuid RunnerEvent::id() const
{
    return d->serial ? eventIdFrom(d->serial) : QUuid();
}

const std::optional<Outside> &RunnerEvent::member(LazyText &field, const char *key) const
{
    if (field.state.load(std::memory_order_acquire) == LazyText::ready)
        return field.value;
    auto text = d->payload.member(key).string();
    quint8 expected = LazyText::empty;
    if (field.state.compare_exchange_strong(expected, LazyText::filling, std::memory_order_acquire)) {
        if (text)
            field.value = Outside(std::move(*text));
        field.state.store(LazyText::ready, std::memory_order_release);
    } else {
        while (field.state.load(std::memory_order_acquire) != LazyText::ready)
            std::this_thread::yield(); // another thread is storing the same text
    }
    return field.value;
}

const std::optional<Outside> &RunnerEvent::projectId() const
{
    return member(d->projectId, "projectId");
}

std::optional<Outside> RunnerEvent::status() const
{
    auto status = d->payload.member("status").string();
    if (!status)
        return std::nullopt;
    return Outside(std::move(*status));
}

} // namespace Pelorin
