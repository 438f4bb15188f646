#pragma once
// The account's tokens: API tokens the user made for their own programs and one device token per
// signed-in device, in one list. A token's full secret arrives only in CreateTokenResponse.
#include "PelorinKit/CloudDecoder.h"

#include <QDateTime>
#include <QString>

#include <expected>
#include <optional>

namespace Pelorin {

struct ApiToken
{
    enum class Kind { Api, Device };

    QString id;
    QString name;
    Kind kind = Kind::Api;
    QString tokenPrefix;
    QDateTime createdAt;
    std::optional<QDateTime> lastUsedAt;

    static ApiToken decode(CloudDecoder &decoder);
    static std::expected<ApiToken, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;

    friend bool operator==(const ApiToken &, const ApiToken &) = default;
};
size_t qHash(const ApiToken &token, size_t seed = 0);

template<> struct WireEnum<ApiToken::Kind>
{
    static constexpr std::array cases { std::pair { ApiToken::Kind::Api, "api" },
        std::pair { ApiToken::Kind::Device, "device" } };
};

struct TokensResponse
{
    QList<ApiToken> tokens;

    static TokensResponse decode(CloudDecoder &decoder);
    static std::expected<TokensResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

struct CreateTokenResponse
{
    QString token; // the full secret: shown once, never logged
    ApiToken apiToken;

    static CreateTokenResponse decode(CloudDecoder &decoder);
    static std::expected<CreateTokenResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

} // namespace Pelorin
