#pragma once
// The signed-in cloud user and the replies of the account endpoints. The session caches a CloudUser
// as its encode() and decodes it again at launch, so encode -> decode gives back an equal user (an
// absent providers list stays absent, an empty one stays empty).
#include "PelorinKit/CloudDecoder.h"
#include "Shared/Outside.h"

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

    Outside id;
    std::optional<Outside> name;
    std::optional<Outside> email;
    std::optional<QString> image;
    std::optional<QList<Outside>> providers;
    std::optional<bool> hasPassword;

    // The name, else the e-mail, else "Account"; an empty name still counts as a name.
    Outside displayName() const;
    // How the user signs in, for the account pane; nothing when the cloud sent no providers.
    std::optional<SignInMethod> signInMethod() const;

    PELORIN_JSON_RECORD(CloudUser)
    static constexpr FieldTable fields {
        field("id", &CloudUser::id),
        field("name", &CloudUser::name),
        field("email", &CloudUser::email),
        field("image", &CloudUser::image),
        field("providers", &CloudUser::providers),
        field("hasPassword", &CloudUser::hasPassword),
    };
};

struct MeResponse
{
    struct Billing
    {
        bool enabled = false;
        double balance = 0;

        PELORIN_JSON_RECORD(Billing)
        static constexpr FieldTable fields {
            field("enabled", &Billing::enabled),
            field("balance", &Billing::balance),
        };
    };

    CloudUser user;
    Billing billing;

    PELORIN_JSON_RECORD(MeResponse)
    static constexpr FieldTable fields {
        field("user", &MeResponse::user),
        field("billing", &MeResponse::billing),
    };
};

struct NativeTokenResponse
{
    QString token; // the bearer token: keep it out of logs
    CloudUser user;

    PELORIN_JSON_RECORD(NativeTokenResponse)
    static constexpr FieldTable fields {
        field("token", &NativeTokenResponse::token),
        field("user", &NativeTokenResponse::user),
    };
};

} // namespace Pelorin
