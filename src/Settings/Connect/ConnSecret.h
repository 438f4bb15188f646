#pragma once
// A vault secret as the runner lists it (metadata only: the runner never sends a value back) and
// the editable form of one with the body that creates or updates it.
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct ConnSecret
{
    RowId id; // one the runner left out is ours: no request names it
    Outside name = Outside(QStringLiteral("?"));
    std::optional<Outside> description;
    Outside scope = Outside(QStringLiteral("personal"));
    std::optional<QDateTime> expiresAt;
    std::optional<QDateTime> updatedAt; // "updated_at", else "created_at"

    // One element of the runner's "secrets" array; a member left out keeps its default.
    static ConnSecret decode(JSONDecoder &decoder);
    friend bool operator==(const ConnSecret &, const ConnSecret &) = default;
};

size_t qHash(const ConnSecret &secret, size_t seed = 0) noexcept;

struct ConnSecretDraft
{
    std::optional<QString> id; // none: a secret not stored yet; empty: one the runner gave no id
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
