#pragma once
// The people who use the account's monitored apps, one entry per person and app, read page by page.
#include "PelorinKit/CloudDecoder.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace Pelorin {

enum class EndUserSort { Recent, Spend, New };

template<> struct WireEnum<EndUserSort>
{
    static constexpr std::array cases { std::pair { EndUserSort::Recent, "recent" },
        std::pair { EndUserSort::Spend, "spend" }, std::pair { EndUserSort::New, "new" } };
};

// "Recently active", "Top spend", "Newest".
QString label(EndUserSort sort);

struct EndUser
{
    qint64 id = 0;
    Outside appId;
    Outside appName;
    QString appColor;
    Outside externalId;
    std::optional<Outside> email;
    std::optional<Outside> name;
    std::optional<Outside> plan;
    QDateTime firstSeenAt;
    QDateTime lastSeenAt;
    double totalSpend = 0;
    qint64 orders = 0;

    // The name, else the e-mail, else the external id; an empty text counts as present.
    Outside displayName() const;
    // The display name over the e-mail when it is not already the name, else over "id <externalId>":
    // one sentence, so neither line sets the direction of our words.
    QString twoLines() const;

    PELORIN_JSON_RECORD(EndUser)
    static constexpr FieldTable fields {
        field("id", &EndUser::id),
        field("appId", &EndUser::appId),
        field("appName", &EndUser::appName),
        field("appColor", &EndUser::appColor),
        field("externalId", &EndUser::externalId),
        field("email", &EndUser::email),
        field("name", &EndUser::name),
        field("plan", &EndUser::plan),
        field("firstSeenAt", &EndUser::firstSeenAt),
        field("lastSeenAt", &EndUser::lastSeenAt),
        field("totalSpend", &EndUser::totalSpend),
        field("orders", &EndUser::orders),
    };
};

struct EndUsersResponse
{
    QList<EndUser> users;
    std::optional<qint64> total;
    std::optional<bool> hasMore;

    PELORIN_JSON_RECORD(EndUsersResponse)
    static constexpr FieldTable fields {
        field("users", &EndUsersResponse::users),
        field("total", &EndUsersResponse::total),
        field("hasMore", &EndUsersResponse::hasMore),
    };
};

} // namespace Pelorin
