#include "WorkflowJSON.h"

#include "WorkflowText.h"

#include <QRandomGenerator>

namespace Pelorin {

namespace {

QString text(const std::optional<QByteArray> &bytes)
{
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

// Nothing when the value holds none of the keys, so unchanged subtrees are never rebuilt.
std::optional<JSONValue> stripped(const JSONValue &value, const QStringList &keys)
{
    if (value.isArray()) {
        QList<JSONValue> elements = value.elements();
        bool changed = false;
        for (JSONValue &element : elements) {
            if (std::optional<JSONValue> inner = stripped(element, keys)) {
                element = std::move(*inner);
                changed = true;
            }
        }
        return changed ? std::optional(JSONValue::array(std::move(elements))) : std::nullopt;
    }
    if (!value.isObject())
        return std::nullopt;
    QList<JSONValue::Member> members = value.members();
    bool changed = false;
    for (qsizetype i = members.size() - 1; i >= 0; --i) {
        const QString &key = members.at(i).first;
        if (keys.contains(key)) {
            members.removeAt(i);
            changed = true;
        } else if (std::optional<JSONValue> inner = stripped(members.at(i).second, keys)) {
            members[i].second = std::move(*inner);
            changed = true;
        }
    }
    return changed ? std::optional(JSONValue::object(std::move(members))) : std::nullopt;
}

} // namespace

QString wfInline(const JSONValue &value)
{
    switch (value.type()) {
    case JSONValue::Type::Null:
        return QStringLiteral("null");
    case JSONValue::Type::Bool:
    case JSONValue::Type::Number:
    case JSONValue::Type::String:
        return value.string().value_or(QString());
    case JSONValue::Type::Array:
    case JSONValue::Type::Object:
        break;
    }
    return text(
        value.serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document));
}

QString wfPrettyText(const JSONValue &value)
{
    return text(
        value.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document));
}

JSONValue wfSetting(const JSONValue &value, const QString &key, const std::optional<JSONValue> &member)
{
    QList<JSONValue::Member> members = value.members(); // empty for a non-object
    const bool remove = !member || member->isNull();
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (members.at(i).first != key)
            continue;
        if (remove)
            members.removeAt(i);
        else
            members[i].second = *member;
        return JSONValue::object(std::move(members));
    }
    if (!remove)
        members.append({ key, *member });
    return JSONValue::object(std::move(members));
}

JSONValue wfRemovingKeys(const JSONValue &value, const QSet<QString> &keys)
{
    if (keys.isEmpty())
        return value;
    // A list: the set is small, and walking a hash's buckets for every member costs more than this.
    return stripped(value, keys.values()).value_or(value);
}

bool wfIsValidID(QStringView id)
{
    return id.size() <= 100 && Internal::isIdText(id);
}

QString wfNewID(const QString &prefix)
{
    static constexpr char16_t alphabet[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString id = prefix + u'_';
    for (int i = 0; i < 12; ++i)
        id += QChar(alphabet[QRandomGenerator::system()->bounded(62)]);
    return id;
}

} // namespace Pelorin
