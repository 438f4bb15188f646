#pragma once
// Holding a record's reading to the table of readings: what the program reads of each member left
// out, null, or in each lenient form, against what the table says. One set of checks to an area.
#include "RecordMembers.h"
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>
#include <typeindex>

namespace Pelorin::Test::RecordReadings {

using namespace Qt::StringLiterals;

inline JSONValue parsed(const QJsonObject &row)
{
    return *JSONValue::parse(QJsonDocument(row).toJson(QJsonDocument::Compact));
}

inline QString written(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

template<class T> struct Reader
{
    std::function<std::optional<T>(const JSONValue &)> read;
    // Whether two reads are the same record, field by field (a record's own == may take fewer).
    std::function<bool(const T &, const T &)> same = [](const T &a, const T &b) { return a == b; };
};

template<class T> std::optional<T> asRunnerWrites(const JSONValue &value)
{
    auto record = JSONDecoder::decode<T>(value, JSONDecoder::Mode::Runner);
    if (!record)
        return std::nullopt;
    return std::move(*record);
}

// Where the program reads `record` otherwise than its table says, one line each.
template<class T> QStringList disagreements(const Record &record, const Reader<T> &reader)
{
    const QJsonObject full = fullRow(record);
    const auto with = [&](const QString &key, const std::optional<QJsonValue> &value) {
        QJsonObject row = full;
        if (value)
            row.insert(key, *value);
        else
            row.remove(key);
        return reader.read(parsed(row));
    };
    const std::optional<T> whole = reader.read(parsed(full));
    if (!whole)
        return { u"a row with every member does not read"_s };
    QStringList out;
    for (const Member &member : record.members) {
        if (member.reading == Reading::Unsaid)
            continue;
        const std::optional<T> left = with(member.key, std::nullopt);
        const std::optional<T> null = with(member.key, QJsonValue(QJsonValue::Null));
        if (left && member.value != member.missingAs && reader.same(*whole, *left))
            out << member.key + u": a row reads as if it were left out"_s;
        if (member.reading == Reading::Required) {
            if (left)
                out << member.key + u": reads left out"_s;
            if (null)
                out << member.key + u": reads as null"_s;
        } else if (member.keptOtherwise.isEmpty()) {
            if (!left)
                out << member.key + u": does not read left out"_s;
            if (!null)
                out << member.key + u": does not read as null"_s;
            // A made id differs at each reading.
            const bool madeId = member.form == Form::Id && !member.missingAs;
            if (left && null && !madeId && !reader.same(*left, *null))
                out << member.key + u": null reads otherwise than left out"_s;
            if (left && member.missingAs) {
                const std::optional<T> given = with(member.key, *member.missingAs);
                if (!given || !reader.same(*left, *given))
                    out << member.key + u": left out does not read as "_s + written(*member.missingAs);
            }
        }
        if (!member.keptOtherwise.isEmpty())
            continue;
        for (const LenientForm &form : lenientForms(member.form)) {
            const std::optional<T> plain = with(member.key, form.plain);
            const std::optional<T> lenient = with(member.key, form.lenient);
            if (!plain)
                out << member.key + u": "_s + written(form.plain) + u" does not read"_s;
            else if (!lenient)
                out << member.key + u": "_s + form.name + u" ("_s + written(form.lenient)
                        + u") does not read"_s;
            else if (!reader.same(*plain, *lenient))
                out << member.key + u": "_s + form.name + u" ("_s + written(form.lenient)
                        + u") reads otherwise than "_s + written(form.plain);
            // A member the program never reads would pass every form.
            if (plain && left && form.plain != member.missingAs && reader.same(*plain, *left))
                out << member.key + u": "_s + written(form.plain) + u" reads as if left out"_s;
        }
    }
    out.removeDuplicates();
    return out;
}

// A record's check: where the program reads it otherwise than the table says, one line each.
struct Check
{
    template<class F>
    requires(!std::is_same_v<std::decay_t<F>, Check> && std::is_invocable_r_v<QStringList, F, const Record &>)
        Check(F run, std::optional<std::type_index> decoded = std::nullopt)
        : run(std::move(run))
        , decoded(decoded)
    { }
    QStringList operator()(const Record &record) const { return run(record); }

    std::function<QStringList(const Record &)> run;
    // The type it is read as when its reading is the program's decoding of that type, as a reply
    // that holds it decodes it; none when it is read otherwise (as a page shows it, a payload).
    std::optional<std::type_index> decoded;
};
using Checks = QHash<QString, Check>;

template<class T> Check check(Reader<T> reader)
{
    bool decoded = false;
    if constexpr (TableRecord<T> || DecodableRecord<T>) {
        using Read = std::optional<T> (*)(const JSONValue &);
        const Read *read = reader.read.template target<Read>();
        decoded = read && *read == &asRunnerWrites<T>;
    }
    return Check([reader = std::move(reader)](const Record &record) { return disagreements(record, reader); },
        decoded ? std::optional(std::type_index(typeid(T))) : std::nullopt);
}
template<class T> Check check()
{
    return check(Reader<T> { asRunnerWrites<T> });
}

Checks betaTestingChecks();
Checks testingChecks();
Checks workflowChecks();
Checks settingsChecks();
Checks eventChecks();

// Every record of the table's check, by its type's name in the table.
const Checks &allChecks();
// The record of the table a type the program decodes is, where one is read as that type alone.
const Record *recordReadAs(std::type_index type);

} // namespace Pelorin::Test::RecordReadings
