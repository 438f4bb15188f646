#pragma once
// The people who use the account's monitored apps, one entry per person and app, read page by page.
#include "PelorinKit/CloudDecoder.h"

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
    QString appId;
    QString appName;
    QString appColor;
    QString externalId;
    std::optional<QString> email;
    std::optional<QString> name;
    std::optional<QString> plan;
    QDateTime firstSeenAt;
    QDateTime lastSeenAt;
    double totalSpend = 0;
    qint64 orders = 0;

    // The name, else the e-mail, else the external id; an empty text counts as present.
    QString displayName() const;
    // The e-mail when it is not already the display name, else "id <externalId>".
    QString secondaryLine() const;

    static EndUser decode(CloudDecoder &decoder);
    static std::expected<EndUser, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
    friend bool operator==(const EndUser &, const EndUser &) = default;
};
size_t qHash(const EndUser &user, size_t seed = 0);

struct EndUsersResponse
{
    QList<EndUser> users;
    std::optional<qint64> total;
    std::optional<bool> hasMore;

    static EndUsersResponse decode(CloudDecoder &decoder);
    static std::expected<EndUsersResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

} // namespace Pelorin
