#pragma once
// The signed-in cloud user and the replies of the account endpoints. The session caches a CloudUser
// as its encode() and decodes it again at launch, so encode -> decode gives back an equal user (an
// absent providers list stays absent, an empty one stays empty).
#include "PelorinKit/CloudDecoder.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace Pelorin {

struct CloudUser
{
    struct SignInMethod
    {
        QString title;
        QString detail;
        friend bool operator==(const SignInMethod &, const SignInMethod &) = default;
    };

    QString id;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> image;
    std::optional<QStringList> providers;
    std::optional<bool> hasPassword;

    // The name, else the e-mail, else "Account"; an empty name still counts as a name.
    QString displayName() const;
    // How the user signs in, for the account pane; nothing when the cloud sent no providers.
    std::optional<SignInMethod> signInMethod() const;

    static CloudUser decode(CloudDecoder &decoder);
    static std::expected<CloudUser, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;

    friend bool operator==(const CloudUser &, const CloudUser &) = default;
};
size_t qHash(const CloudUser &user, size_t seed = 0);

struct MeResponse
{
    struct Billing
    {
        bool enabled = false;
        double balance = 0;

        static Billing decode(CloudDecoder &decoder);
        JSONValue encode() const;
    };

    CloudUser user;
    Billing billing;

    static MeResponse decode(CloudDecoder &decoder);
    static std::expected<MeResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

struct NativeTokenResponse
{
    QString token; // the bearer token: keep it out of logs
    CloudUser user;

    static NativeTokenResponse decode(CloudDecoder &decoder);
    static std::expected<NativeTokenResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

} // namespace Pelorin
