#include "Settings/AI/AIEnvironment.h"

#include "Shared/JSONRecord.h"
#include "Shared/TextTrim.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Object members by name, compared as code points after canonical composition (not UTF-16 units,
// which put some astral letters before others).
QList<AIEnvVariable> aiEnvVariablesFromObject(const QMap<QString, Outside> &values)
{
    QList<std::pair<QString, Outside>> members;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        members.append({ it.key(), it.value() });
    std::stable_sort(members.begin(), members.end(), [](const auto &a, const auto &b) {
        return a.first.normalized(QString::NormalizationForm_C).toUcs4()
            < b.first.normalized(QString::NormalizationForm_C).toUcs4();
    });
    QList<AIEnvVariable> variables;
    for (const auto &[name, value] : members) {
        AIEnvVariable variable;
        variable.key = Outside(name);
        variable.value = value;
        variables.append(variable);
    }
    return variables;
}

} // namespace

AIEnvironment AIEnvironment::decode(JSONDecoder &decoder)
{
    AIEnvironment env;
    decoder.readMember("id", env.runnerId, Wire::Id {});
    env.id = env.runnerId.value_or(Outside(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    env.name = decoder.optional<Outside>("name").value_or(Outside(u"Environment"_s));
    env.color = decoder.optional<QString>("color").value_or(defaultColor);
    // Only ever shown and written back as the editor leaves them: an element of no variable reads as
    // one of an empty key (which is not written), and variables of another kind as none.
    const JSONValue variables = decoder.optional<JSONValue>("variables").value_or(JSONValue());
    const auto text = [](const JSONValue &value) { return Outside(value.string().value_or(QString())); };
    if (variables.isObject()) {
        QMap<QString, Outside> values;
        for (const JSONValue::Member &member : variables.members())
            values.insert(member.first, text(member.second));
        env.variables = aiEnvVariablesFromObject(values);
    } else {
        for (const JSONValue &element : variables.elements()) {
            AIEnvVariable variable;
            variable.key = text(element["key"]);
            variable.value = text(element["value"]);
            variable.secret = element["secret"].boolValue().value_or(false);
            env.variables.append(variable);
        }
    }
    return env;
}

JSONValue AIEnvironment::json() const
{
    QList<JSONValue> list;
    for (const AIEnvVariable &variable : variables) {
        const QString key = trimmedHorizontally(variable.key.wire());
        if (key.isEmpty())
            continue;
        list.append(JSONValue::object(
            { { u"key"_s, key }, { u"value"_s, variable.value.wire() }, { u"secret"_s, variable.secret } }));
    }
    QList<JSONValue::Member> members;
    if (runnerId)
        members.append({ u"id"_s, runnerId->wire() });
    members.append({ u"name"_s, name.wire() });
    members.append({ u"color"_s, color });
    members.append({ u"variables"_s, JSONValue::array(std::move(list)) });
    return JSONValue::object(std::move(members));
}

} // namespace Pelorin
