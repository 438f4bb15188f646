/*
 * Reads a secret's record from JSON, hashes it, and carries it through an editable draft to the
 * JSON body of a save. A draft starts from fresh() or, for an existing secret, from of(); whether
 * it has an id later decides how saveBody() expresses a missing expiry. of() leaves the draft's
 * value alone, since the record carries none.
 */
#include "Settings/Connect/ConnSecret.h"

#include "Shared/TextTrim.h"

#include <QHashFunctions>
#include <QRegularExpression>

namespace Pelorin {

ConnSecret ConnSecret::decode(JSONDecoder &d)
{
    ConnSecret secret;
    d.readMember("id", secret.id, Wire::RowIdForm {});
    d.readMember("name", secret.name);
    secret.description = d.optional<Outside>("description");
    d.readMember("scope", secret.scope);
    d.readMember("expires_at", secret.expiresAt, Wire::RunnerDate {});
    d.readMember("updated_at", secret.updatedAt, Wire::RunnerDate {});
    std::optional<QDateTime> created;
    d.readMember("created_at", created, Wire::RunnerDate {});
    if (!secret.updatedAt)
        secret.updatedAt = created;
    return secret;
}

size_t qHash(const ConnSecret &secret, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, secret.id.key());
    seed = combine(seed, secret.name.wire());
    // Hashed apart from the text, so a missing description and an empty one, which give the same
    // text below, still feed different input.
    seed = combine(seed, secret.description.has_value());
    seed = combine(seed, secret.description.value_or(Outside()).wire());
    seed = combine(seed, secret.scope.wire());
    // A real date of -1 ms would merely share this hash input; a collision costs time, not
    // correctness.
    seed = combine(seed, secret.expiresAt ? secret.expiresAt->toMSecsSinceEpoch() : qint64(-1));
    seed = combine(seed, secret.updatedAt ? secret.updatedAt->toMSecsSinceEpoch() : qint64(-1));
    return seed;
}

namespace {

QDateTime connSecretDefaultExpiry(const QDateTime &now)
{
    // Days are added in local time, so the clock time stays the same across a daylight saving
    // change; a result out of range falls back to now.
    const QDateTime later = now.toLocalTime().addDays(90);
    return later.isValid() ? later : now;
}

} // namespace

ConnSecretDraft ConnSecretDraft::fresh(const QDateTime &now)
{
    ConnSecretDraft draft;
    draft.expiresAt = connSecretDefaultExpiry(now);
    return draft;
}

ConnSecretDraft ConnSecretDraft::of(const ConnSecret &secret, const QDateTime &now)
{
    ConnSecretDraft draft;
    draft.id = secret.id.wire();
    draft.name = secret.name.wire(); // the editor's field, saved back as it came
    draft.description = secret.description.value_or(Outside()).wire();
    draft.scope = secret.scope.wire();
    draft.expires = secret.expiresAt.has_value();
    // A secret without expiry still gets a date 90 days ahead, ready if expiry is switched on,
    // while expires stays false.
    draft.expiresAt = secret.expiresAt ? *secret.expiresAt : connSecretDefaultExpiry(now);
    return draft;
}

QString ConnSecretDraft::trimmedName() const
{
    return trimmedHorizontally(name);
}

bool ConnSecretDraft::nameValid() const
{
    // Anchored on the whole text: "$" alone would let a trailing line break through.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_\\-.]*")));
    // Tests the same trimmed name that saveBody() sends: "KEY_1" and "_a.b-c" pass, "1KEY" and an
    // empty name do not.
    return pattern.match(trimmedName()).hasMatch();
}

JSONValue ConnSecretDraft::saveBody() const
{
    QList<JSONValue::Member> members {
        { QStringLiteral("name"), JSONValue(trimmedName()) },
        { QStringLiteral("description"), JSONValue(description) },
        { QStringLiteral("scope"), JSONValue(scope) },
    };
    // An empty value is left out of the body rather than sent as an empty string.
    if (!value.isEmpty())
        members.append({ QStringLiteral("value"), JSONValue(value) });
    // Three cases: a set expiry goes out in milliseconds since the epoch, an existing secret
    // without one sends an explicit null, and a new secret without one omits the member.
    if (expires)
        members.append({ QStringLiteral("expiresAt"), JSONValue(qint64(expiresAt.toMSecsSinceEpoch())) });
    else if (id)
        members.append({ QStringLiteral("expiresAt"), JSONValue() });
    return JSONValue::object(members);
}

} // namespace Pelorin
