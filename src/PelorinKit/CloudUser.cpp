/*
 * Turns a decoded cloud user into account text: a name to show and a description of the sign-in
 * method. Both work by precedence, so the order of the checks decides the result.
 */
#include "PelorinKit/CloudUser.h"

namespace Pelorin {

namespace {

const QString connectTrustkin = QStringLiteral("Connect Trustkin for passkeys and two-factor sign-in.");

QString providerDisplayName(const Outside &id)
{
    if (id == u"github")
        return QStringLiteral("GitHub");
    if (id == u"google")
        return QStringLiteral("Google");
    if (id == u"email" || id == u"nodemailer")
        return QStringLiteral("Email link");
    // Another provider is the cloud's word: its row's bounded start, never the whole text.
    return id.row();
}

} // namespace

Outside CloudUser::displayName() const
{
    if (name)
        return *name;
    if (email)
        return *email;
    return Outside(QStringLiteral("Account"));
}

std::optional<CloudUser::SignInMethod> CloudUser::signInMethod() const
{
    if (!providers)
        return std::nullopt;
    // Trustkin wins over every other linked provider, and its text carries no prompt to connect
    // it.
    if (providers->contains(QStringLiteral("trustkin"))) {
        return SignInMethod { QStringLiteral("Trustkin"),
            QStringLiteral("Passkeys, two-factor and connected apps are managed in your Trustkin account.") };
    }
    // Duplicates are dropped by display text, not by id: github, email and nodemailer give "GitHub
    // · Email link".
    QStringList names;
    for (const Outside &id : *providers) {
        const QString display = providerDisplayName(id);
        if (!names.contains(display))
            names.append(display);
    }
    if (!names.isEmpty())
        return SignInMethod { names.join(QStringLiteral(" \u00B7 ")), connectTrustkin };
    // Reached only with a present but empty list; an absent hasPassword counts as false.
    const QString title
        = hasPassword.value_or(false) ? QStringLiteral("Email and password") : QStringLiteral("Email link");
    return SignInMethod { title, connectTrustkin };
}

} // namespace Pelorin
