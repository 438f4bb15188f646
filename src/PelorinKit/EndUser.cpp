#include "PelorinKit/EndUser.h"

#include "PelorinKit/CloudEncoder.h"

namespace Pelorin {

QString label(EndUserSort sort)
{
    switch (sort) {
    case EndUserSort::Recent:
        return QStringLiteral("Recently active");
    case EndUserSort::Spend:
        return QStringLiteral("Top spend");
    case EndUserSort::New:
        return QStringLiteral("Newest");
    }
    return {};
}

QString EndUser::displayName() const
{
    if (name)
        return *name;
    if (email)
        return *email;
    return externalId;
}

QString EndUser::secondaryLine() const
{
    if (email && name)
        return *email;
    return QStringLiteral("id ") + externalId;
}

EndUser EndUser::decode(CloudDecoder &d)
{
    EndUser u;
    u.id = d.required<qint64>(QStringLiteral("id"));
    u.appId = d.required<QString>(QStringLiteral("appId"));
    u.appName = d.required<QString>(QStringLiteral("appName"));
    u.appColor = d.required<QString>(QStringLiteral("appColor"));
    u.externalId = d.required<QString>(QStringLiteral("externalId"));
    u.email = d.optional<QString>(QStringLiteral("email"));
    u.name = d.optional<QString>(QStringLiteral("name"));
    u.plan = d.optional<QString>(QStringLiteral("plan"));
    u.firstSeenAt = d.required<QDateTime>(QStringLiteral("firstSeenAt"));
    u.lastSeenAt = d.required<QDateTime>(QStringLiteral("lastSeenAt"));
    u.totalSpend = d.required<double>(QStringLiteral("totalSpend"));
    u.orders = d.required<qint64>(QStringLiteral("orders"));
    return u;
}

PELORIN_DEFINE_CLOUD_DECODE(EndUser)

JSONValue EndUser::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("appId"), appId)
        .field(QStringLiteral("appName"), appName)
        .field(QStringLiteral("appColor"), appColor)
        .field(QStringLiteral("externalId"), externalId)
        .field(QStringLiteral("email"), email)
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("plan"), plan)
        .field(QStringLiteral("firstSeenAt"), firstSeenAt)
        .field(QStringLiteral("lastSeenAt"), lastSeenAt)
        .field(QStringLiteral("totalSpend"), totalSpend)
        .field(QStringLiteral("orders"), orders)
        .object();
}

size_t qHash(const EndUser &u, size_t seed)
{
    return Internal::hashFields(seed, u.id, u.appId, u.appName, u.appColor, u.externalId, u.email, u.name,
        u.plan, u.firstSeenAt, u.lastSeenAt, u.totalSpend, u.orders);
}

EndUsersResponse EndUsersResponse::decode(CloudDecoder &d)
{
    EndUsersResponse page;
    page.users = d.requiredArray<EndUser>(QStringLiteral("users"));
    page.total = d.optional<qint64>(QStringLiteral("total"));
    page.hasMore = d.optional<bool>(QStringLiteral("hasMore"));
    return page;
}

PELORIN_DEFINE_CLOUD_DECODE(EndUsersResponse)

JSONValue EndUsersResponse::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("users"), users)
        .field(QStringLiteral("total"), total)
        .field(QStringLiteral("hasMore"), hasMore)
        .object();
}

} // namespace Pelorin
