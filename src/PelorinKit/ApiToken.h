#pragma once
// The account's tokens: API tokens the user made for their own programs and one device token per
// signed-in device, in one list. A token's full secret arrives only in CreateTokenResponse.
#include "PelorinKit/CloudDecoder.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QString>

#include <expected>
#include <optional>

namespace Pelorin {

struct ApiToken
{
    enum class Kind { Api, Device };

    Outside id;
    Outside name;
    Kind kind = Kind::Api;
    Outside tokenPrefix;
    QDateTime createdAt;
    std::optional<QDateTime> lastUsedAt;

    PELORIN_JSON_RECORD(ApiToken)
    static constexpr FieldTable fields {
        field("id", &ApiToken::id),
        field("name", &ApiToken::name),
        field("kind", &ApiToken::kind),
        field("tokenPrefix", &ApiToken::tokenPrefix),
        field("createdAt", &ApiToken::createdAt),
        field("lastUsedAt", &ApiToken::lastUsedAt),
    };
};

template<> struct WireEnum<ApiToken::Kind>
{
    static constexpr std::array cases { std::pair { ApiToken::Kind::Api, "api" },
        std::pair { ApiToken::Kind::Device, "device" } };
};

struct TokensResponse
{
    QList<ApiToken> tokens;

    PELORIN_JSON_RECORD(TokensResponse)
    static constexpr FieldTable fields {
        field("tokens", &TokensResponse::tokens),
    };
};

struct CreateTokenResponse
{
    Outside token; // the full secret: shown once, never logged
    ApiToken apiToken;

    PELORIN_JSON_RECORD(CreateTokenResponse)
    static constexpr FieldTable fields {
        field("token", &CreateTokenResponse::token),
        field("apiToken", &CreateTokenResponse::apiToken),
    };
};

} // namespace Pelorin
