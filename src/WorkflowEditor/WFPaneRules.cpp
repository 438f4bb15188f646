/*
 * Reads and edits two parts of the workflow document, its "inputs" list and its top-level
 * settings, and leaves the document it is given unchanged. A change to an input copies the list
 * with inputs(), alters the copy and writes the whole list back through paneWithInputs(); an index
 * outside the list gives the document back as it was. A settings change is a single wfSetting() on
 * the top-level object, where an empty optional takes the key out. Readers fall back to a default
 * when a key is absent or holds another type, so a removed key and a default value look the same
 * to the tabs.
 */
#include "WFPaneRules.h"
#include "Shared/Outside.h"

#include "Workflows/WorkflowJSON.h"

#include <QRegularExpression>

#include <cmath>

namespace Pelorin {

namespace {

// Anything that is not an object counts as an empty one, so a write to a null or malformed value
// starts a fresh object with just the new key.
JSONValue paneObject(const JSONValue &value)
{
    return value.isObject() ? value : JSONValue::emptyObject();
}

// A decimal number as typed ("12.5", "-3", "1e3"), finite; not the hex, "nan" or "inf" that
// strtod also reads, nor anything JSON cannot hold.
std::optional<double> paneDecimal(const QString &text)
{
    // Takes "5." and ".5" but not ".", and no spaces around the number. The pattern sets no limit
    // on size: "1e999" matches and is refused by the finite check below.
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    const auto number = numericText(text);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

JSONValue paneWithInputs(const JSONValue &doc, const QList<JSONValue> &inputs)
{
    return wfSetting(paneObject(doc), QStringLiteral("inputs"), JSONValue::array(inputs));
}

} // namespace

namespace WFInputsRules {

// Elements are not filtered, even those that are not objects, so an index here is the position in
// the stored array.
QList<JSONValue> inputs(const JSONValue &doc)
{
    const JSONValue list = doc["inputs"];
    return list.isArray() ? list.elements() : QList<JSONValue>();
}

// Base of the per-field writers below. An empty `value` removes the key; an element that is not an
// object is replaced by an object holding only this key.
JSONValue set(
    const JSONValue &doc, qsizetype index, const QString &key, const std::optional<JSONValue> &value)
{
    QList<JSONValue> list = inputs(doc);
    if (index < 0 || index >= list.size())
        return doc;
    list[index] = wfSetting(paneObject(list.at(index)), key, value);
    return paneWithInputs(doc, list);
}

// Either index may be out of range, so moving the first input up (0 and -1) or the last one down
// changes nothing.
JSONValue swap(const JSONValue &doc, qsizetype a, qsizetype b)
{
    QList<JSONValue> list = inputs(doc);
    if (a < 0 || b < 0 || a >= list.size() || b >= list.size())
        return doc;
    list.swapItemsAt(a, b);
    return paneWithInputs(doc, list);
}

JSONValue remove(const JSONValue &doc, qsizetype index)
{
    QList<JSONValue> list = inputs(doc);
    if (index < 0 || index >= list.size())
        return doc;
    list.removeAt(index);
    if (list.isEmpty())
        return wfSetting(paneObject(doc), QStringLiteral("inputs"), std::nullopt);
    return paneWithInputs(doc, list);
}

// With "input1" and "input3" in the list the search starts at 3, finds it taken and gives
// "input4". Starting at count + 1 means a gap lower down, here "input2", is not filled.
JSONValue add(const JSONValue &doc)
{
    QList<JSONValue> list = inputs(doc);
    qsizetype number = list.size() + 1;
    const auto taken = [&](const QString &name) {
        return std::any_of(list.cbegin(), list.cend(),
            [&](const JSONValue &input) { return input["name"].string() == name; });
    };
    while (taken(QStringLiteral("input%1").arg(number)))
        ++number;
    list.append(
        JSONValue::object({ { QStringLiteral("name"), JSONValue(QStringLiteral("input%1").arg(number)) },
            { QStringLiteral("type"), JSONValue("string") } }));
    return paneWithInputs(doc, list);
}

// The fallback covers a missing input, a missing key and a value that is not a string. A stored
// empty string is returned as it is.
QString field(const JSONValue &doc, qsizetype index, const QString &key, const QString &fallback)
{
    const QList<JSONValue> list = inputs(doc);
    if (index < 0 || index >= list.size() || !list.at(index).isObject() || !list.at(index).contains(key))
        return fallback;
    return list.at(index)[key].string().value_or(fallback);
}

// Clearing a field removes its key, while a cleared "name" is stored as "".
JSONValue setField(const JSONValue &doc, qsizetype index, const QString &key, const QString &text)
{
    if (!text.isEmpty() || key == u"name")
        return set(doc, index, key, JSONValue(text));
    return set(doc, index, key, std::nullopt);
}

// value(index) gives a default-built element when the index is out of range, so no bounds check is
// needed to read false.
bool required(const JSONValue &doc, qsizetype index)
{
    return inputs(doc).value(index)["required"].boolValue().value_or(false);
}

JSONValue setRequired(const JSONValue &doc, qsizetype index, bool on)
{
    return set(doc, index, QStringLiteral("required"), on ? std::optional(JSONValue(true)) : std::nullopt);
}

// The input's own "type" decides how the text is stored, with a missing type taken as "string".
// Empty text removes the default for every type, so an empty string is never stored as one.
JSONValue setDefault(const JSONValue &doc, qsizetype index, const QString &text)
{
    if (text.isEmpty())
        return set(doc, index, QStringLiteral("default"), std::nullopt);
    const QString type = inputs(doc).value(index)["type"].string().value_or(QStringLiteral("string"));
    if (type == u"number") {
        if (const auto number = paneDecimal(text))
            return set(doc, index, QStringLiteral("default"), JSONValue::number(*number));
        // Text that is no number yet is kept as typed: "1e" is stored as a string, and "1e3" on
        // the next call as the number 1000.
        return set(doc, index, QStringLiteral("default"), JSONValue(text));
    }
    if (type == u"boolean") {
        // "YES" and "1" give true; any other text, such as "on", gives false.
        const QString lower = text.toLower();
        return set(doc, index, QStringLiteral("default"),
            JSONValue(lower == u"true" || lower == u"1" || lower == u"yes"));
    }
    return set(doc, index, QStringLiteral("default"), JSONValue(text));
}

QString allowedValues(const JSONValue &doc, qsizetype index)
{
    const JSONValue values = inputs(doc).value(index)["constraints"]["enumValues"];
    return values.isArray() ? values.stringArray().join(QStringLiteral(", ")) : QString();
}

// " a b ,,\tc" gives "a b" and "c": spaces inside a piece stay. In a blank piece `begin` runs up
// to `end`, which is how it is recognised and dropped.
QStringList commaList(const QString &text)
{
    QStringList items;
    for (const QString &piece : text.split(u',')) {
        qsizetype begin = 0;
        qsizetype end = piece.size();
        while (begin < end && (piece.at(begin) == u' ' || piece.at(begin) == u'\t'))
            ++begin;
        while (end > begin && (piece.at(end - 1) == u' ' || piece.at(end - 1) == u'\t'))
            --end;
        if (end > begin)
            items.append(piece.mid(begin, end - begin));
    }
    return items;
}

// Starts from the stored constraints so that keys other than "enumValues" survive. If clearing the
// values leaves no key at all, "constraints" goes too, rather than staying behind as an empty
// object.
JSONValue setAllowedValues(const JSONValue &doc, qsizetype index, const QString &text)
{
    const QStringList items = commaList(text);
    JSONValue constraints = paneObject(inputs(doc).value(index)["constraints"]);
    constraints = wfSetting(constraints, QStringLiteral("enumValues"),
        items.isEmpty() ? std::nullopt : std::optional(JSONValue::strings(items)));
    return set(doc, index, QStringLiteral("constraints"),
        constraints.count() > 0 ? std::optional(constraints) : std::nullopt);
}

// The number is one-based: index 0 without a name reads "Input 1". A name that is not a string
// counts as none.
ShownText title(const JSONValue &doc, qsizetype index)
{
    const Outside name(inputs(doc).value(index)["name"].string().value_or(QString()));
    return name.isEmpty() ? ShownText::ours(QStringLiteral("Input %1").arg(index + 1)) : name.row();
}

} // namespace WFInputsRules

namespace WFSettingsRules {

QString text(const JSONValue &doc, const QString &key)
{
    return doc[key].string().value_or(QString());
}

JSONValue setText(const JSONValue &doc, const QString &key, const QString &text)
{
    if (text.isEmpty() && key != u"name")
        return wfSetting(paneObject(doc), key, std::nullopt);
    return wfSetting(paneObject(doc), key, JSONValue(text));
}

bool flag(const JSONValue &doc, const QString &key)
{
    return doc[key].boolValue().value_or(false);
}

// Off is stored as no key, which flag() reads back as false.
JSONValue setFlag(const JSONValue &doc, const QString &key, bool on)
{
    return wfSetting(paneObject(doc), key, on ? std::optional(JSONValue(true)) : std::nullopt);
}

QStringList tags(const JSONValue &doc)
{
    return doc["tags"].stringArray();
}

JSONValue setTags(const JSONValue &doc, const QStringList &tags)
{
    return wfSetting(paneObject(doc), QStringLiteral("tags"),
        tags.isEmpty() ? std::nullopt : std::optional(JSONValue::strings(tags)));
}

qint64 retryCount(const JSONValue &doc)
{
    return doc["retryCount"].intValue().value_or(0);
}

// Zero removes the key and retryCount() reads that back as 0; any other count is written as given.
JSONValue setRetryCount(const JSONValue &doc, qint64 count)
{
    return wfSetting(paneObject(doc), QStringLiteral("retryCount"),
        count == 0 ? std::nullopt : std::optional(JSONValue(count)));
}

QString backoff(const JSONValue &doc)
{
    return doc["retryBackoff"]["type"].string().value_or(QString());
}

// Builds the object anew from the type and the two delays, taking each stored delay if it is a
// number. A stored baseDelayMs of 250 without a maxDelayMs gives 250 and 30000. An empty type
// removes the whole object with its delays, so choosing a type again starts from 1000 and 30000.
JSONValue setBackoff(const JSONValue &doc, const QString &type)
{
    if (type.isEmpty())
        return wfSetting(paneObject(doc), QStringLiteral("retryBackoff"), std::nullopt);
    const JSONValue old = doc["retryBackoff"];
    const JSONValue object = JSONValue::object({ { QStringLiteral("type"), JSONValue(type) },
        { QStringLiteral("baseDelayMs"), JSONValue::number(old["baseDelayMs"].doubleValue().value_or(1000)) },
        { QStringLiteral("maxDelayMs"),
            JSONValue::number(old["maxDelayMs"].doubleValue().value_or(30000)) } });
    return wfSetting(paneObject(doc), QStringLiteral("retryBackoff"), object);
}

QString patterns(const JSONValue &doc)
{
    return doc["retryOnPatterns"].stringArray().join(QStringLiteral(", "));
}

// Uses the same splitting as the allowed values of an input, so text of only commas and blanks
// removes the key.
JSONValue setPatterns(const JSONValue &doc, const QString &text)
{
    const QStringList items = WFInputsRules::commaList(text);
    return wfSetting(paneObject(doc), QStringLiteral("retryOnPatterns"),
        items.isEmpty() ? std::nullopt : std::optional(JSONValue::strings(items)));
}

std::optional<qint64> maxDuration(const JSONValue &doc)
{
    return doc["maxDurationMs"].intValue();
}

// Only an empty optional removes the key; a duration of 0 is written, unlike a retry count of 0.
JSONValue setMaxDuration(const JSONValue &doc, std::optional<qint64> ms)
{
    return wfSetting(
        paneObject(doc), QStringLiteral("maxDurationMs"), ms ? std::optional(JSONValue(*ms)) : std::nullopt);
}

} // namespace WFSettingsRules

} // namespace Pelorin
