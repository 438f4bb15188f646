/*
 * Converts the token records to and from JSON, with each decode() reading through a CloudDecoder
 * the same keys that the matching encode() writes through a CloudEncoder. A key changed on one
 * side must change on the other, or a record no longer survives the round trip.
 */
#include "PelorinKit/ApiToken.h"

#include "PelorinKit/CloudEncoder.h"

namespace Pelorin {

ApiToken ApiToken::decode(CloudDecoder &d)
{
    ApiToken token;
    token.id = d.required<QString>(QStringLiteral("id"));
    token.name = d.required<QString>(QStringLiteral("name"));
    token.kind = d.required<Kind>(QStringLiteral("kind"));
    token.tokenPrefix = d.required<QString>(QStringLiteral("tokenPrefix"));
    token.createdAt = d.required<QDateTime>(QStringLiteral("createdAt"));
    // The only field read as optional: it stays empty for a token without a recorded use.
    token.lastUsedAt = d.optional<QDateTime>(QStringLiteral("lastUsedAt"));
    return token;
}

PELORIN_DEFINE_CLOUD_DECODE(ApiToken)

JSONValue ApiToken::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("kind"), kind)
        .field(QStringLiteral("tokenPrefix"), tokenPrefix)
        .field(QStringLiteral("createdAt"), createdAt)
        .field(QStringLiteral("lastUsedAt"), lastUsedAt)
        .object();
}

// Covers every field of the token. Tokens that compare equal must hash equal, so a field left out
// of the comparison must be left out here as well.
size_t qHash(const ApiToken &token, size_t seed)
{
    return Internal::hashFields(
        seed, token.id, token.name, token.kind, token.tokenPrefix, token.createdAt, token.lastUsedAt);
}

TokensResponse TokensResponse::decode(CloudDecoder &d)
{
    return TokensResponse { d.requiredArray<ApiToken>(QStringLiteral("tokens")) };
}

PELORIN_DEFINE_CLOUD_DECODE(TokensResponse)

JSONValue TokensResponse::encode() const
{
    return CloudEncoder().field(QStringLiteral("tokens"), tokens).object();
}

CreateTokenResponse CreateTokenResponse::decode(CloudDecoder &d)
{
    CreateTokenResponse reply;
    // `token` is the full secret as text, while `apiToken` is the record that describes it.
    reply.token = d.required<QString>(QStringLiteral("token"));
    reply.apiToken = d.required<ApiToken>(QStringLiteral("apiToken"));
    return reply;
}

PELORIN_DEFINE_CLOUD_DECODE(CreateTokenResponse)

JSONValue CreateTokenResponse::encode() const
{
    // The result contains the full secret, so it must be kept out of logs just like the struct.
    return CloudEncoder()
        .field(QStringLiteral("token"), token)
        .field(QStringLiteral("apiToken"), apiToken)
        .object();
}

} // namespace Pelorin
