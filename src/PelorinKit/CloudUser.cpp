#include "PelorinKit/CloudUser.h"

#include "PelorinKit/CloudEncoder.h"

namespace Pelorin {

namespace {

const QString connectTrustkin = QStringLiteral("Connect Trustkin for passkeys and two-factor sign-in.");

QString providerDisplayName(const QString &id)
{
    if (id == u"github")
        return QStringLiteral("GitHub");
    if (id == u"google")
        return QStringLiteral("Google");
    if (id == u"email" || id == u"nodemailer")
        return QStringLiteral("Email link");
    return id;
}

} // namespace

QString CloudUser::displayName() const
{
    if (name)
        return *name;
    if (email)
        return *email;
    return QStringLiteral("Account");
}

std::optional<CloudUser::SignInMethod> CloudUser::signInMethod() const
{
    if (!providers)
        return std::nullopt;
    if (providers->contains(QStringLiteral("trustkin"))) {
        return SignInMethod { QStringLiteral("Trustkin"),
            QStringLiteral("Passkeys, two-factor and connected apps are managed in your Trustkin account.") };
    }
    QStringList names;
    for (const QString &id : *providers) {
        const QString display = providerDisplayName(id);
        if (!names.contains(display))
            names.append(display);
    }
    if (!names.isEmpty())
        return SignInMethod { names.join(QStringLiteral(" \u00B7 ")), connectTrustkin };
    const QString title
        = hasPassword.value_or(false) ? QStringLiteral("Email and password") : QStringLiteral("Email link");
    return SignInMethod { title, connectTrustkin };
}

CloudUser CloudUser::decode(CloudDecoder &d)
{
    CloudUser user;
    user.id = d.required<QString>(QStringLiteral("id"));
    user.name = d.optional<QString>(QStringLiteral("name"));
    user.email = d.optional<QString>(QStringLiteral("email"));
    user.image = d.optional<QString>(QStringLiteral("image"));
    user.providers = d.optional<QStringList>(QStringLiteral("providers"));
    user.hasPassword = d.optional<bool>(QStringLiteral("hasPassword"));
    return user;
}

PELORIN_DEFINE_CLOUD_DECODE(CloudUser)

JSONValue CloudUser::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("email"), email)
        .field(QStringLiteral("image"), image)
        .field(QStringLiteral("providers"), providers)
        .field(QStringLiteral("hasPassword"), hasPassword)
        .object();
}

size_t qHash(const CloudUser &user, size_t seed)
{
    return Internal::hashFields(
        seed, user.id, user.name, user.email, user.image, user.providers, user.hasPassword);
}

MeResponse::Billing MeResponse::Billing::decode(CloudDecoder &d)
{
    Billing billing;
    billing.enabled = d.required<bool>(QStringLiteral("enabled"));
    billing.balance = d.required<double>(QStringLiteral("balance"));
    return billing;
}

JSONValue MeResponse::Billing::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("enabled"), enabled)
        .field(QStringLiteral("balance"), balance)
        .object();
}

MeResponse MeResponse::decode(CloudDecoder &d)
{
    MeResponse reply;
    reply.user = d.required<CloudUser>(QStringLiteral("user"));
    reply.billing = d.required<Billing>(QStringLiteral("billing"));
    return reply;
}

PELORIN_DEFINE_CLOUD_DECODE(MeResponse)

JSONValue MeResponse::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("user"), user)
        .field(QStringLiteral("billing"), billing)
        .object();
}

NativeTokenResponse NativeTokenResponse::decode(CloudDecoder &d)
{
    NativeTokenResponse reply;
    reply.token = d.required<QString>(QStringLiteral("token"));
    reply.user = d.required<CloudUser>(QStringLiteral("user"));
    return reply;
}

PELORIN_DEFINE_CLOUD_DECODE(NativeTokenResponse)

JSONValue NativeTokenResponse::encode() const
{
    return CloudEncoder().field(QStringLiteral("token"), token).field(QStringLiteral("user"), user).object();
}

} // namespace Pelorin
