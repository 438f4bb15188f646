/*
 * Writes JSON values as text, changes members of an object, and checks and makes workflow ids. An
 * edit never touches the value passed in: wfSettingMembers works on a copy of the member list, and
 * wfSetting builds a new object from it.
 */
#include "WorkflowJSON.h"

#include "WorkflowText.h"

#include "Shared/JSONValueEdits.h"

#include <QRandomGenerator>

namespace Pelorin {

namespace {

QString text(const std::optional<QByteArray> &bytes)
{
    return bytes ? QString::fromUtf8(*bytes) : QString();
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

QList<JSONValue::Member> wfSettingMembers(
    const JSONValue &value, const QString &key, const std::optional<JSONValue> &member)
{
    // A key that is present keeps its place and a new one goes last: in {a, b}, setting a leaves
    // the order a, b, and setting c gives a, b, c.
    QList<JSONValue::Member> members = value.members(); // empty for a non-object
    const bool remove = !member || member->isNull();
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (members.at(i).first != key)
            continue;
        if (remove)
            members.removeAt(i);
        else
            members[i].second = *member;
        return members;
    }
    // Removing a key the object does not hold ends here with the members unchanged.
    if (!remove)
        members.append({ key, *member });
    return members;
}

JSONValue wfSetting(const JSONValue &value, const QString &key, const std::optional<JSONValue> &member)
{
    return JSONValue::object(wfSettingMembers(value, key, member));
}

JSONValue wfRemovingKeys(const JSONValue &value, const QSet<QString> &keys)
{
    // One pass into one new document: rebuilding container by container would copy each marked
    // step once for every container above it.
    return removingMembers(value, keys.values());
}

bool wfIsValidID(QStringView id)
{
    return id.size() <= 100 && Internal::isIdText(id);
}

QString wfNewID(const QString &prefix)
{
    static constexpr char16_t alphabet[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString id = prefix + u'_';
    // The alphabet has 26 + 26 + 10 = 62 characters and bounded(62) gives 0 to 61, so the
    // terminating null of the array is not picked. The bound has to change together with the
    // alphabet.
    for (int i = 0; i < 12; ++i)
        id += QChar(alphabet[QRandomGenerator::system()->bounded(62)]);
    return id;
}

} // namespace Pelorin
