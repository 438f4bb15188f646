#include "PelorinKit/ErrorGroup.h"

#include "PelorinKit/CloudEncoder.h"

#include <QSet>

namespace Pelorin {

QString label(ErrorStatus status)
{
    switch (status) {
    case ErrorStatus::Open:
        return QStringLiteral("Open");
    case ErrorStatus::Resolved:
        return QStringLiteral("Resolved");
    case ErrorStatus::Ignored:
        return QStringLiteral("Ignored");
    }
    return {};
}

ErrorStatus errorStatusFromText(QStringView text)
{
    if (text == u"resolved")
        return ErrorStatus::Resolved;
    if (text == u"ignored")
        return ErrorStatus::Ignored;
    return ErrorStatus::Open;
}

QString label(ErrorSort sort)
{
    switch (sort) {
    case ErrorSort::Events:
        return QStringLiteral("Most events");
    case ErrorSort::Recent:
        return QStringLiteral("Last seen");
    case ErrorSort::New:
        return QStringLiteral("First seen");
    }
    return {};
}

QString systemImage(ErrorSort sort)
{
    switch (sort) {
    case ErrorSort::Events:
        return QStringLiteral("bolt");
    case ErrorSort::Recent:
        return QStringLiteral("clock");
    case ErrorSort::New:
        return QStringLiteral("sparkle");
    }
    return {};
}

ErrorSummary ErrorSummary::decode(CloudDecoder &d)
{
    ErrorSummary s;
    s.openIssues = d.required<double>(QStringLiteral("openIssues"));
    s.newIssues = d.required<double>(QStringLiteral("newIssues"));
    s.events = d.required<double>(QStringLiteral("events"));
    s.usersAffected = d.required<double>(QStringLiteral("usersAffected"));
    s.last24h = d.required<double>(QStringLiteral("last24h"));
    return s;
}

JSONValue ErrorSummary::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("openIssues"), openIssues)
        .field(QStringLiteral("newIssues"), newIssues)
        .field(QStringLiteral("events"), events)
        .field(QStringLiteral("usersAffected"), usersAffected)
        .field(QStringLiteral("last24h"), last24h)
        .object();
}

size_t qHash(const ErrorSummary &s, size_t seed)
{
    return Internal::hashFields(seed, s.openIssues, s.newIssues, s.events, s.usersAffected, s.last24h);
}

ErrorGroup ErrorGroup::decode(CloudDecoder &d)
{
    ErrorGroup g;
    g.id = d.required<qint64>(QStringLiteral("id"));
    g.appId = d.required<QString>(QStringLiteral("appId"));
    g.appName = d.required<QString>(QStringLiteral("appName"));
    g.appColor = d.required<QString>(QStringLiteral("appColor"));
    g.environment = d.required<QString>(QStringLiteral("environment"));
    g.type = d.required<QString>(QStringLiteral("type"));
    g.message = d.required<QString>(QStringLiteral("message"));
    g.culprit = d.optional<QString>(QStringLiteral("culprit"));
    g.status = d.required<QString>(QStringLiteral("status"));
    g.total = d.required<double>(QStringLiteral("total"));
    g.events = d.required<double>(QStringLiteral("events"));
    g.users = d.required<double>(QStringLiteral("users"));
    g.last24h = d.required<double>(QStringLiteral("last24h"));
    g.firstSeenAt = d.required<QDateTime>(QStringLiteral("firstSeenAt"));
    g.lastSeenAt = d.required<QDateTime>(QStringLiteral("lastSeenAt"));
    g.isNew = d.required<bool>(QStringLiteral("isNew"));
    g.sparkline = d.requiredArray<double>(QStringLiteral("sparkline"));
    return g;
}

JSONValue ErrorGroup::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("appId"), appId)
        .field(QStringLiteral("appName"), appName)
        .field(QStringLiteral("appColor"), appColor)
        .field(QStringLiteral("environment"), environment)
        .field(QStringLiteral("type"), type)
        .field(QStringLiteral("message"), message)
        .field(QStringLiteral("culprit"), culprit)
        .field(QStringLiteral("status"), status)
        .field(QStringLiteral("total"), total)
        .field(QStringLiteral("events"), events)
        .field(QStringLiteral("users"), users)
        .field(QStringLiteral("last24h"), last24h)
        .field(QStringLiteral("firstSeenAt"), firstSeenAt)
        .field(QStringLiteral("lastSeenAt"), lastSeenAt)
        .field(QStringLiteral("isNew"), isNew)
        .field(QStringLiteral("sparkline"), sparkline)
        .object();
}

size_t qHash(const ErrorGroup &g, size_t seed)
{
    return Internal::hashFields(seed, g.id, g.appId, g.appName, g.appColor, g.environment, g.type, g.message,
        g.culprit, g.status, g.total, g.events, g.users, g.last24h, g.firstSeenAt, g.lastSeenAt, g.isNew,
        g.sparkline);
}

ErrorGroupsResponse ErrorGroupsResponse::decode(CloudDecoder &d)
{
    ErrorGroupsResponse r;
    r.range = d.required<InsightRange>(QStringLiteral("range"));
    r.summary = d.required<ErrorSummary>(QStringLiteral("summary"));
    r.groups = d.requiredArray<ErrorGroup>(QStringLiteral("groups"));
    return r;
}

PELORIN_DEFINE_CLOUD_DECODE(ErrorGroupsResponse)

JSONValue ErrorGroupsResponse::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("range"), range)
        .field(QStringLiteral("summary"), summary)
        .field(QStringLiteral("groups"), groups)
        .object();
}

ErrorGroupRow ErrorGroupRow::decode(CloudDecoder &d)
{
    ErrorGroupRow r;
    r.id = d.required<qint64>(QStringLiteral("id"));
    r.appId = d.required<QString>(QStringLiteral("appId"));
    r.fingerprint = d.required<QString>(QStringLiteral("fingerprint"));
    r.type = d.required<QString>(QStringLiteral("type"));
    r.message = d.required<QString>(QStringLiteral("message"));
    r.culprit = d.optional<QString>(QStringLiteral("culprit"));
    r.status = d.required<QString>(QStringLiteral("status"));
    r.count = d.required<qint64>(QStringLiteral("count"));
    r.firstSeenAt = d.required<QDateTime>(QStringLiteral("firstSeenAt"));
    r.lastSeenAt = d.required<QDateTime>(QStringLiteral("lastSeenAt"));
    r.resolvedAt = d.optional<QDateTime>(QStringLiteral("resolvedAt"));
    return r;
}

JSONValue ErrorGroupRow::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("appId"), appId)
        .field(QStringLiteral("fingerprint"), fingerprint)
        .field(QStringLiteral("type"), type)
        .field(QStringLiteral("message"), message)
        .field(QStringLiteral("culprit"), culprit)
        .field(QStringLiteral("status"), status)
        .field(QStringLiteral("count"), count)
        .field(QStringLiteral("firstSeenAt"), firstSeenAt)
        .field(QStringLiteral("lastSeenAt"), lastSeenAt)
        .field(QStringLiteral("resolvedAt"), resolvedAt)
        .object();
}

size_t qHash(const ErrorGroupRow &r, size_t seed)
{
    return Internal::hashFields(seed, r.id, r.appId, r.fingerprint, r.type, r.message, r.culprit, r.status,
        r.count, r.firstSeenAt, r.lastSeenAt, r.resolvedAt);
}

ErrorEvent ErrorEvent::decode(CloudDecoder &d)
{
    ErrorEvent e;
    e.id = d.required<qint64>(QStringLiteral("id"));
    e.groupId = d.required<qint64>(QStringLiteral("groupId"));
    e.ts = d.required<QDateTime>(QStringLiteral("ts"));
    e.message = d.required<QString>(QStringLiteral("message"));
    e.stack = d.optional<QString>(QStringLiteral("stack"));
    e.url = d.optional<QString>(QStringLiteral("url"));
    e.userExternalId = d.optional<QString>(QStringLiteral("userExternalId"));
    e.release = d.optional<QString>(QStringLiteral("release"));
    return e;
}

JSONValue ErrorEvent::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("groupId"), groupId)
        .field(QStringLiteral("ts"), ts)
        .field(QStringLiteral("message"), message)
        .field(QStringLiteral("stack"), stack)
        .field(QStringLiteral("url"), url)
        .field(QStringLiteral("userExternalId"), userExternalId)
        .field(QStringLiteral("release"), release)
        .object();
}

size_t qHash(const ErrorEvent &e, size_t seed)
{
    return Internal::hashFields(
        seed, e.id, e.groupId, e.ts, e.message, e.stack, e.url, e.userExternalId, e.release);
}

std::optional<QString> ErrorGroupDetail::latestStack() const
{
    if (events.isEmpty())
        return std::nullopt;
    return events.first().stack;
}

qint64 ErrorGroupDetail::recentUsers() const
{
    QSet<QString> users;
    for (const ErrorEvent &event : events) {
        if (event.userExternalId)
            users.insert(*event.userExternalId);
    }
    return users.size();
}

QStringList ErrorGroupDetail::releases() const
{
    QStringList result;
    for (const ErrorEvent &event : events) {
        if (event.release && !result.contains(*event.release))
            result.append(*event.release);
    }
    return result;
}

ErrorGroupDetail ErrorGroupDetail::decode(CloudDecoder &d)
{
    ErrorGroupDetail detail;
    detail.g = d.required<ErrorGroupRow>(QStringLiteral("g"));
    detail.appName = d.required<QString>(QStringLiteral("appName"));
    detail.appColor = d.required<QString>(QStringLiteral("appColor"));
    detail.environment = d.required<QString>(QStringLiteral("environment"));
    detail.events = d.requiredArray<ErrorEvent>(QStringLiteral("events"));
    return detail;
}

PELORIN_DEFINE_CLOUD_DECODE(ErrorGroupDetail)

JSONValue ErrorGroupDetail::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("g"), g)
        .field(QStringLiteral("appName"), appName)
        .field(QStringLiteral("appColor"), appColor)
        .field(QStringLiteral("environment"), environment)
        .field(QStringLiteral("events"), events)
        .object();
}

ErrorStatusUpdate ErrorStatusUpdate::decode(CloudDecoder &d)
{
    ErrorStatusUpdate update;
    update.id = d.required<qint64>(QStringLiteral("id"));
    update.status = d.required<QString>(QStringLiteral("status"));
    return update;
}

PELORIN_DEFINE_CLOUD_DECODE(ErrorStatusUpdate)

JSONValue ErrorStatusUpdate::encode() const
{
    return CloudEncoder().field(QStringLiteral("id"), id).field(QStringLiteral("status"), status).object();
}

} // namespace Pelorin
