#pragma once
// A vault secret as the runner lists it (metadata only: the runner never sends a value back) and
// the editable form of one with the body that creates or updates it.
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct ConnSecret
{
    QString id;
    QString name = QStringLiteral("?");
    std::optional<QString> description;
    QString scope = QStringLiteral("personal");
    std::optional<QDateTime> expiresAt;
    std::optional<QDateTime> updatedAt;

    // One element of the runner's "secrets" array; missing keys take their defaults, a missing id
    // a fresh random one.
    static ConnSecret fromJSON(const JSONValue &value);
    friend bool operator==(const ConnSecret &, const ConnSecret &) = default;
};

size_t qHash(const ConnSecret &secret, size_t seed = 0) noexcept;

struct ConnSecretDraft
{
    std::optional<QString> id; // none: a secret not stored yet
    QString name;
    QString value; // empty: keep the stored value
    QString description;
    QString scope = QStringLiteral("personal");
    bool expires = false;
    QDateTime expiresAt; // only meaningful while `expires`

    // A new secret; its expiry date (while off) 90 calendar days from `now`.
    static ConnSecretDraft fresh(const QDateTime &now = QDateTime::currentDateTime());
    // A listed secret; its value is never filled in.
    static ConnSecretDraft of(const ConnSecret &secret, const QDateTime &now = QDateTime::currentDateTime());

    // The name without spaces and tabs at either end (line breaks kept).
    QString trimmedName() const;
    // The trimmed name is a letter or underscore, then letters, digits, "_", "-" or ".".
    bool nameValid() const;
    // A valid name, and a value typed for a new secret (an update may keep the stored one).
    bool canSave() const { return nameValid() && (id.has_value() || !value.isEmpty()); }
    // The body of the POST (no id) or PUT (with one). The value goes only when typed, unchanged.
    JSONValue saveBody() const;
};

} // namespace Pelorin
