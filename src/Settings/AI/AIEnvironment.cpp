#include "Settings/AI/AIEnvironment.h"

#include "Shared/TextTrim.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

AIEnvVariable aiEnvVariableFrom(const JSONValue &element)
{
    AIEnvVariable variable;
    if (!element.isObject())
        return variable;
    variable.key = element["key"].string().value_or(QString());
    variable.value = element["value"].string().value_or(QString());
    variable.secret = element["secret"].boolValue().value_or(false);
    return variable;
}

// Object members by name, compared as code points after canonical composition (not UTF-16 units,
// which put some astral letters before others).
QList<AIEnvVariable> aiEnvVariablesFromObject(const JSONValue &object)
{
    QList<JSONValue::Member> members = object.members();
    std::stable_sort(members.begin(), members.end(), [](const auto &a, const auto &b) {
        return a.first.normalized(QString::NormalizationForm_C).toUcs4()
            < b.first.normalized(QString::NormalizationForm_C).toUcs4();
    });
    QList<AIEnvVariable> variables;
    for (const auto &[name, value] : members) {
        AIEnvVariable variable;
        variable.key = name;
        variable.value = value.string().value_or(QString());
        variables.append(variable);
    }
    return variables;
}

} // namespace

AIEnvironment AIEnvironment::fromJSON(const JSONValue &value)
{
    const JSONValue o = value.isObject() ? value : JSONValue();
    AIEnvironment env;
    env.id = o["id"].string().value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    env.name = o["name"].string().value_or(u"Environment"_s);
    env.color = o["color"].string().value_or(defaultColor);
    const JSONValue variables = o["variables"];
    if (variables.isArray()) {
        for (const JSONValue &element : variables.elements())
            env.variables.append(aiEnvVariableFrom(element));
    } else if (variables.isObject()) {
        env.variables = aiEnvVariablesFromObject(variables);
    }
    return env;
}

JSONValue AIEnvironment::json() const
{
    QList<JSONValue> list;
    for (const AIEnvVariable &variable : variables) {
        const QString key = trimmedHorizontally(variable.key);
        if (key.isEmpty())
            continue;
        list.append(JSONValue::object(
            { { u"key"_s, key }, { u"value"_s, variable.value }, { u"secret"_s, variable.secret } }));
    }
    return JSONValue::object({ { u"id"_s, id }, { u"name"_s, name }, { u"color"_s, color },
        { u"variables"_s, JSONValue::array(std::move(list)) } });
}

} // namespace Pelorin
