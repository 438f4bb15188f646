#include "RunnerEvent.h"

#include <QRandomGenerator>

namespace Pelorin {

namespace {

// A version 4 UUID, unique within this process: random bits drawn once from the system, then a
// counter in the low half. A frame costs an increment, not two draws from a generator. Events
// are decoded on the main thread only.
QUuid newEventId()
{
    static const quint64 high = [] {
        const quint64 bits = QRandomGenerator::system()->generate64();
        return (bits & ~quint64(0xf000)) | 0x4000; // version 4
    }();
    static quint64 counter = QRandomGenerator::system()->generate64();
    const quint64 low = (++counter & ~(quint64(0xc0) << 56)) | (quint64(0x80) << 56); // RFC 4122 variant
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort(high), uchar(low >> 56), uchar(low >> 48),
        uchar(low >> 40), uchar(low >> 32), uchar(low >> 24), uchar(low >> 16), uchar(low >> 8), uchar(low));
}

} // namespace

const QSet<QString> RunnerEvent::terminalStatuses = {
    QStringLiteral("completed"),
    QStringLiteral("failed"),
    QStringLiteral("stopped"),
};

RunnerEvent::RunnerEvent()
{
    static const auto empty
        = std::make_shared<const Data>(Data { {}, QStringLiteral("unknown"), {}, {}, {}, {} });
    d = empty;
}

RunnerEvent RunnerEvent::fromPayload(JSONValue payload, QDateTime receivedAt)
{
    auto type = payload["type"].string();
    auto runId = payload["runId"].string();
    auto projectId = payload["projectId"].string();
    return RunnerEvent(std::make_shared<const Data>(Data {
        newEventId(),
        type ? std::move(*type) : QStringLiteral("unknown"),
        std::move(runId),
        std::move(projectId),
        std::move(receivedAt),
        std::move(payload),
    }));
}

std::optional<QString> RunnerEvent::status() const
{
    return d->payload["status"].string();
}

} // namespace Pelorin
