/*
 * Checks rows of variables and converts them to and from a JSON object. validate() gives a form
 * its first problem as text, while isValid() only tests the names that are filled in. A trip
 * through json() and rows() keeps keys and values but not the order or the ids, since rows come
 * back sorted and newly made.
 */
#include "Shared/EnvVarRows.h"

#include "Shared/OutsideText.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace Pelorin::EnvVars {

bool isKeyValid(const QString &key)
{
    // Anchored: "$" alone would let a name end in a line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")));
    return pattern.match(key).hasMatch();
}

bool isValid(const QList<EnvVarRow> &rows)
{
    // A row with a value but no key passes here, though validate() refuses it.
    return std::all_of(
        rows.begin(), rows.end(), [](const EnvVarRow &r) { return r.key.isEmpty() || isKeyValid(r.key); });
}

std::optional<QString> validate(const QList<EnvVarRow> &rows)
{
    // Pointers into the caller's list, which outlives this call; blank rows don't count towards
    // the limit, so 50 filled rows and a blank one pass.
    QList<const EnvVarRow *> counted;
    for (const EnvVarRow &row : rows) {
        if (!row.key.isEmpty() || !row.value.isEmpty())
            counted.append(&row);
    }
    if (counted.size() > maxAddableRows)
        return QStringLiteral("At most 50 environment variables are allowed.");
    for (const EnvVarRow *row : counted) {
        if (row->key.isEmpty())
            return QStringLiteral("Every variable needs a name.");
        if (!isKeyValid(row->key))
            return OutsideText::sentence(
                QStringLiteral(u"\u201C%1\u201D isn't a valid variable name. Use letters, "
                               u"digits and underscores, not starting with a digit."),
                row->key);
    }
    // A second pass, so a bad name anywhere is told before a repeat: A, A, 1B reports 1B. Names
    // differing only in case are distinct.
    QSet<QString> seen;
    for (const EnvVarRow *row : counted) {
        if (seen.contains(row->key))
            return QStringLiteral("Variable names must be unique.");
        seen.insert(row->key);
    }
    return std::nullopt;
}

JSONValue json(const QList<EnvVarRow> &rows)
{
    QList<JSONValue::Member> members;
    for (const EnvVarRow &row : rows) {
        if (row.key.isEmpty())
            continue;
        // A repeated key keeps its first position and takes the last value: A=1, B=2, A=3 gives
        // A=3, B=2.
        const auto existing
            = std::find_if(members.begin(), members.end(), [&](const auto &m) { return m.first == row.key; });
        if (existing != members.end())
            existing->second = JSONValue(row.value);
        else
            members.append({ row.key, JSONValue(row.value) });
    }
    return JSONValue::object(members);
}

QList<EnvVarRow> rows(const JSONValue &object)
{
    if (!object.isObject())
        return {};
    QList<JSONValue::Member> members = object.members();
    // Code unit order puts capitals before small letters, so B comes before a.
    std::sort(members.begin(), members.end(), [](const auto &a, const auto &b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
            [](QChar x, QChar y) { return x.unicode() < y.unicode(); });
    });
    QList<EnvVarRow> result;
    for (const auto &[key, value] : members) {
        EnvVarRow row;
        row.key = key;
        // An array or object has no text form here: its row stays, with an empty value.
        if (!value.isArray() && !value.isObject())
            row.value = value.string().value_or(QString());
        result.append(row);
    }
    return result;
}

QList<EnvVarRow> rows(const QMap<QString, QString> &stored)
{
    QList<EnvVarRow> result;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        EnvVarRow row;
        row.key = it.key();
        row.value = it.value();
        result.append(row);
    }
    return result;
}

} // namespace Pelorin::EnvVars
