#include "Shared/EnvVarRows.h"

#include <QRegularExpression>
#include <algorithm>

namespace Pelorin::EnvVars {

bool isKeyValid(const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(key).hasMatch();
}

bool isValid(const QList<EnvVarRow> &rows)
{
    return std::all_of(
        rows.begin(), rows.end(), [](const EnvVarRow &r) { return r.key.isEmpty() || isKeyValid(r.key); });
}

JSONValue json(const QList<EnvVarRow> &rows)
{
    QList<JSONValue::Member> members;
    for (const EnvVarRow &row : rows) {
        if (row.key.isEmpty())
            continue;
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
    std::sort(members.begin(), members.end(), [](const auto &a, const auto &b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
            [](QChar x, QChar y) { return x.unicode() < y.unicode(); });
    });
    QList<EnvVarRow> result;
    for (const auto &[key, value] : members) {
        EnvVarRow row;
        row.key = key;
        if (!value.isArray() && !value.isObject())
            row.value = value.string().value_or(QString());
        result.append(row);
    }
    return result;
}

} // namespace Pelorin::EnvVars
