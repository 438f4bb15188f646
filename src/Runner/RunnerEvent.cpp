#include "RunnerEvent.h"

#include <QRandomGenerator>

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

const QString &unknownType()
{
    static const QString unknown = QStringLiteral("unknown");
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

// Events come in runs of one type (progress, log lines): the type of the previous event is kept
// per thread, and an event of the same type shares its text instead of making its own.
QString typeText(const JSONValue &type)
{
    struct Last
    {
        JSONValue value; // a value of its own: keeps no event's document alive
        QString text;
    };
    thread_local Last last;
    if (!last.text.isNull() && type == last.value)
        return last.text;
    auto text = type.string(); // a number or boolean as its text
    if (!text)
        return unknownType();
    if (type.isString() && hasOneSpelling(*text))
        last = { JSONValue(*text), *text };
    return std::move(*text);
}

} // namespace

const QSet<QString> RunnerEvent::terminalStatuses = {
    QStringLiteral("completed"),
    QStringLiteral("failed"),
    QStringLiteral("stopped"),
};

RunnerEvent::RunnerEvent()
{
    static const auto empty = std::make_shared<const Data>(0, unknownType(), QDateTime(), JSONValue());
    d = empty;
}

RunnerEvent RunnerEvent::fromPayload(JSONValue payload, QDateTime receivedAt)
{
    QString type = typeText(payload.member("type"));
    return RunnerEvent(std::make_shared<const Data>(
        nextEventSerial(), std::move(type), std::move(receivedAt), std::move(payload)));
}

QUuid RunnerEvent::id() const
{
    return d->serial ? eventIdFrom(d->serial) : QUuid();
}

const std::optional<QString> &RunnerEvent::member(LazyText &field, const char *key) const
{
    std::call_once(field.once, [&] { field.value = d->payload.member(key).string(); });
    return field.value;
}

const std::optional<QString> &RunnerEvent::runId() const
{
    return member(d->runId, "runId");
}

const std::optional<QString> &RunnerEvent::projectId() const
{
    return member(d->projectId, "projectId");
}

std::optional<QString> RunnerEvent::status() const
{
    return d->payload.member("status").string();
}

} // namespace Pelorin
