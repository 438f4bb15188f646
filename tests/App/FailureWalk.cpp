#include "FailureWalk.h"

#include "Analytics/AnalyticsData.h"
#include "App/RootView.h"
#include "AppModel/SidebarItem.h"
#include "Cloud/CloudGate.h"
#include "Panes/PaneActions.h"
#include "Panes/RunnerPane.h"
#include "ReadingChecks.h"
#include "ReplyShapes.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "RunnerAccount/RunnerSignInView.h"
#include "Settings/SettingsPane.h"
#include "Settings/SettingsView.h"
#include "Shared/JSONValue.h"
#include "Shared/JSONValueEdits.h"
#include "WalkPlaces.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/RefreshButton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin::Test {

// Named, not anonymous: the App tests build in unity batches.
namespace FailureWalking {

enum class Fault {
    ServerError,
    NotJSON,
    Dropped,
    Unauthorized,
    BareString,
    EmptyObject,
    ListAsObject,
    WrongItems,
    WrongIdType,
    OtherRecord,
    // What the runner may write another way and a page reads as it writes it: every number as its
    // text, every boolean as a word ("yes", "no"). Read, it shows what the usual reply shows.
    LenientForms,
    MemberLeftOut, // one required member of a record the route is read as, left out
    OptionalLeftOut, // every member a record the route is read as may leave out, left out
    OneOfItsOwn, // of a pane's: of the members its records may leave out, only the first one read
};
// The kinds every route meets as it opens and on a refresh (a 401 ends the session: `unauthorized`).
const QList<Fault> &everyKind()
{
    static const QList<Fault> kinds { Fault::ServerError, Fault::NotJSON, Fault::Dropped, Fault::BareString,
        Fault::EmptyObject, Fault::ListAsObject, Fault::WrongItems, Fault::WrongIdType, Fault::OtherRecord };
    return kinds;
}

// A fault as planted on a route: its kind and, for a member left out, where it is in the reply.
struct Plant
{
    Fault kind = Fault::ServerError;
    QStringList member;
    bool atPage = false; // walked at the page even where a shape refuses it
};

QString faultName(const Plant &plant)
{
    switch (plant.kind) {
    case Fault::ServerError:
        return u"500"_s;
    case Fault::NotJSON:
        return u"a body that isn't JSON"_s;
    case Fault::Dropped:
        return u"a dropped connection"_s;
    case Fault::Unauthorized:
        return u"401"_s;
    case Fault::BareString:
        return u"a bare string"_s;
    case Fault::EmptyObject:
        return u"{}"_s;
    case Fault::ListAsObject:
        return plant.member.isEmpty() ? u"its lists as objects"_s
                                      : u"its list “"_s + plant.member.join(u'.') + u"” as an object";
    case Fault::WrongItems:
        return plant.member.isEmpty() ? u"its lists of the wrong items"_s
                                      : u"its list “"_s + plant.member.join(u'.') + u"” of the wrong items";
    case Fault::WrongIdType:
        return u"its ids as true"_s;
    case Fault::OtherRecord:
        return u"the record of another id"_s;
    case Fault::LenientForms:
        return u"its numbers as text and its booleans as words"_s;
    case Fault::MemberLeftOut:
        return u"without its required “"_s + plant.member.join(u'.') + u"”";
    case Fault::OptionalLeftOut:
        return u"without the members it may leave out"_s;
    case Fault::OneOfItsOwn:
        return u"with one of the members it may leave out"_s;
    }
    return {};
}

// What the failure says, in part: the runner's or the cloud's text for it.
QStringList faultTexts(Fault fault)
{
    switch (fault) {
    case Fault::ServerError:
        return { u"Walk failure"_s };
    case Fault::Dropped:
        return { u"Connection closed"_s, u"isn't responding"_s, u"not reachable"_s, u"Can't reach"_s };
    case Fault::Unauthorized:
        return {};
    case Fault::OtherRecord:
        return { u"couldn't be read"_s, u"Unexpected response"_s, u"didn't return"_s, u"another"_s,
            u"doesn't match"_s };
    default:
        return { u"couldn't be read"_s, u"Unexpected response"_s, u"didn't return"_s };
    }
}

QJsonValue parsed(const QByteArray &body)
{
    // The last one kept: each plant of a route parses the same large reply.
    static QByteArray lastBody;
    static QJsonValue last;
    if (!lastBody.isNull() && body == lastBody)
        return last;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    last = document.isArray() ? QJsonValue(document.array())
        : document.isObject() ? QJsonValue(document.object())
                              : QJsonValue();
    lastBody = body;
    return last;
}

const QJsonArray wrongItems { 1, u"two"_s, QJsonValue::Null };

// Another id of the form of `id` (the same type, the same length): one the route doesn't name.
QJsonValue anotherId(const QJsonValue &id)
{
    if (id.isDouble())
        return id.toInteger() + 8;
    QString text = id.toString();
    if (text.isEmpty())
        return u"w9"_s;
    const QChar last = text.back();
    text.back() = last == u'9' ? u'8' : last.isDigit() ? u'9' : last == u'z' ? u'y' : u'z';
    return text;
}

// The lists of `value` (itself, or its members' down through records, not into lists), by path.
void listsIn(const QJsonValue &value, QStringList path, QList<QStringList> &out, int depth = 0)
{
    if (value.isArray()) {
        out.append(path);
        return;
    }
    if (!value.isObject() || depth > 3)
        return;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        listsIn(it.value(), path + QStringList { it.key() }, out, depth + 1);
}

// `value` with every number written as its text and every boolean as "yes" or "no", as a runner may.
QJsonValue inLenientForms(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = inLenientForms(*it);
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = inLenientForms(it.value());
        return object;
    }
    if (value.isBool())
        return value.toBool() ? u"yes"_s : u"no"_s;
    if (value.isDouble())
        return numberToText(value.toDouble());
    return value;
}

// `value` with every member named "id", at any depth, made `to`.
QJsonValue idsMade(const QJsonValue &value, const QJsonValue &to)
{
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = idsMade(*it, to);
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        it.value() = it.key() == u"id" ? to : idsMade(it.value(), to);
    return object;
}

// `value` with `fault` planted in the part of it at `path` (a shape's part, or the whole reply).
QJsonValue plantedIn(const QJsonValue &value, const Plant &plant)
{
    switch (plant.kind) {
    case Fault::ListAsObject:
    case Fault::WrongItems: {
        QList<QStringList> lists;
        listsIn(value, {}, lists);
        QJsonValue out = value;
        for (const QStringList &list : std::as_const(lists))
            out = withValueAt(
                out, list, plant.kind == Fault::WrongItems ? QJsonValue(wrongItems) : QJsonObject());
        return out;
    }
    case Fault::WrongIdType:
        return idsMade(value, true);
    case Fault::LenientForms:
        return inLenientForms(value);
    default:
        return value;
    }
}

// The required members of the record `value` is read as by `shape`: each one whose leaving out
// (alone) makes the shape refuse it, down through records and the first element of each list.
void requiredMembers(const QJsonValue &root, const QJsonValue &value, const QStringList &path,
    const RunnerClient::ReplyShape &shape, QList<QStringList> &out, int depth = 0)
{
    if (depth > 4)
        return;
    if (value.isArray()) {
        if (!value.toArray().isEmpty())
            requiredMembers(
                root, value.toArray().first(), path + QStringList { u"0"_s }, shape, out, depth + 1);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QJsonObject without = object;
        without.remove(it.key());
        if (refuses(shape, withValueAt(root, path, without)))
            out.append(path + QStringList { it.key() });
        requiredMembers(root, it.value(), path + QStringList { it.key() }, shape, out, depth + 1);
    }
}

// `value` with only what `least` holds: the members a shape requires, in records and in each element
// of a list.
QJsonValue pruned(const QJsonValue &value, const QJsonValue &least)
{
    if (value.isObject() && least.isObject()) {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        const QJsonObject kept = least.toObject();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (object.contains(it.key()))
                out.insert(it.key(), pruned(object.value(it.key()), it.value()));
        return out;
    }
    if (value.isArray() && least.isArray() && !least.toArray().isEmpty()) {
        QJsonArray out;
        for (const QJsonValue &element : value.toArray())
            out.append(pruned(element, least.toArray().first()));
        return out;
    }
    return value;
}

QJsonValue withoutMember(const QJsonValue &root, const QStringList &member)
{
    if (member.isEmpty())
        return root;
    QJsonObject record = valueAt(root, member.mid(0, member.size() - 1)).toObject();
    record.remove(member.last());
    return withValueAt(root, member.mid(0, member.size() - 1), record);
}

// An answer of `fault`, and whether the program must say it: a reply one of the shapes learned of the
// route refuses, or a record of another id than the route names. A reshaping of a route whose reply no
// shape reads may leave what the place reads as it was.
struct FaultAnswer
{
    FakeResponse response;
    bool mustSay = true;
};

// The usual body as the fake serves it: repaired to the shapes learned of the route.
QByteArray servedBody(const QString &route, const FakeResponse &usual)
{
    if (route.startsWith(u"cloud "))
        return usual.body;
    return ReplyShapes::instance().answer(route, usual.body).value_or(usual.body);
}

// What `part`'s shape requires: what a reply repaired to it from nothing holds (the shared reply
// holds every page's members besides). Kept by the shape's type.
std::optional<QJsonValue> leastOf(const ReplyShapes::Part &part)
{
    static QHash<QString, std::optional<QJsonValue>> kept;
    if (const auto it = kept.constFind(part.type); it != kept.constEnd())
        return *it;
    const std::optional<QJsonValue> least = repairedToShape(QJsonObject(), part.shape);
    kept.insert(part.type, least);
    return least;
}

// The members of the record `read` that `part`'s shape reads: each one it refuses of another type.
// Kept by the shape's type.
QStringList readMembers(const ReplyShapes::Part &part, const QJsonValue &read, const QJsonObject &least)
{
    static QHash<QString, QStringList> kept;
    if (const auto it = kept.constFind(part.type); it != kept.constEnd())
        return *it;
    // Tried on what the shape requires and the member alone: the shared reply is large.
    QStringList out;
    const QJsonObject record = read.toObject();
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (least.contains(it.key()))
            continue;
        const QJsonValue other = it.value().isObject() || it.value().isArray()
            ? QJsonValue(7)
            : QJsonValue(QJsonObject { { u"walk"_s, 7 } });
        QJsonObject probe = least;
        probe.insert(it.key(), other);
        if (refuses(part.shape, probe))
            out.append(it.key());
    }
    kept.insert(part.type, out);
    return out;
}

QList<ReplyShapes::Part> sortedByDepth(QList<ReplyShapes::Part> parts)
{
    std::stable_sort(parts.begin(), parts.end(),
        [](const auto &a, const auto &b) { return a.path.size() < b.path.size(); });
    return parts;
}

std::optional<QByteArray> reshaped(
    const Plant &plant, const QString &route, const QByteArray &usual, bool &mustSay)
{
    const QJsonValue value = parsed(usual);
    if (value.isUndefined())
        return std::nullopt;
    const QList<ReplyShapes::Part> parts
        = route.startsWith(u"cloud ") ? QList<ReplyShapes::Part>() : ReplyShapes::instance().parts(route);
    QJsonValue out = value;
    if (plant.kind == Fault::MemberLeftOut) {
        out = withoutMember(value, plant.member);
    } else if ((plant.kind == Fault::ListAsObject || plant.kind == Fault::WrongItems)
        && !plant.member.isEmpty()) {
        out = withValueAt(
            value, plant.member, plant.kind == Fault::WrongItems ? QJsonValue(wrongItems) : QJsonObject());
    } else if (plant.kind == Fault::OneOfItsOwn) {
        // Each part with what its shape requires and the first member it reads besides.
        out = QJsonObject();
        for (const ReplyShapes::Part &part : sortedByDepth(parts)) {
            const QJsonValue read = valueAt(value, part.path);
            const std::optional<QJsonValue> least = leastOf(part);
            if (!least || !read.isObject() || !least->isObject()) {
                out = withValueAt(out, part.path, read);
                continue;
            }
            QJsonObject kept = pruned(read, *least).toObject();
            const QJsonObject record = read.toObject();
            if (const QStringList members = readMembers(part, read, least->toObject()); !members.isEmpty())
                kept.insert(members.first(), record.value(members.first()));
            out = withValueAt(out, part.path, kept);
        }
    } else if (plant.kind == Fault::OptionalLeftOut) {
        // The route's own reply: each part it is read as with only what its shape requires, and
        // nothing of the shared reply besides, so that what a pane saves tells what was sent.
        // A record read for the id the route names keeps it: without it, it is another's.
        const QString id = ReplyShapes::instance().idNamed(route);
        const auto keepingId = [&](const QJsonValue &read, QJsonValue kept) {
            const auto named = [&](const QJsonValue &record) {
                const QJsonValue own = record.toObject().value(u"id"_s);
                return !id.isEmpty()
                    && (own.toString() == id || (own.isDouble() && QString::number(own.toInteger()) == id));
            };
            if (named(read) && kept.isObject())
                kept = withValueAt(kept, { u"id"_s }, read[u"id"]);
            const QJsonObject object = read.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                if (named(it.value()) && kept[it.key()].isObject())
                    kept = withValueAt(kept, { it.key(), u"id"_s }, it.value()[u"id"]);
            return kept;
        };
        out = QJsonObject();
        for (const ReplyShapes::Part &part : sortedByDepth(parts)) {
            const QJsonValue read = valueAt(value, part.path);
            const std::optional<QJsonValue> least = leastOf(part);
            out = withValueAt(out, part.path, least ? keepingId(read, pruned(read, *least)) : read);
        }
    } else if (plant.kind == Fault::EmptyObject) {
        out = QJsonObject();
    } else if (plant.kind == Fault::OtherRecord) {
        // Where a shape reads a record by its id: the record itself, or one under a member, made
        // to name another id of the same form, so that only the check of its id can refuse it.
        const QString id = ReplyShapes::instance().idNamed(route);
        const auto named = [&](const QJsonValue &record) {
            const QJsonValue own = record.toObject().value(u"id"_s);
            return own.isString() ? own.toString() == id
                : own.isDouble()  ? QString::number(own.toInteger()) == id
                                  : false;
        };
        // A record whose id the shape reads: one it refuses without it, or with an id of true.
        const auto readsId
            = [&](const ReplyShapes::Part &part, const QJsonValue &read, const QStringList &at) {
                  QJsonObject without = valueAt(read, at).toObject();
                  without.remove(u"id"_s);
                  return refuses(part.shape, withValueAt(read, at, without))
                      || refuses(part.shape, withValueAt(read, at + QStringList { u"id"_s }, true));
              };
        for (const ReplyShapes::Part &part : parts) {
            if (id.isEmpty())
                break;
            const QJsonValue read = valueAt(out, part.path);
            if (named(read) && readsId(part, read, {})) {
                out = withValueAt(out, part.path + QStringList { u"id"_s }, anotherId(read[u"id"]));
                continue;
            }
            const QJsonObject object = read.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                if (named(it.value()) && readsId(part, read, { it.key() }))
                    out = withValueAt(
                        out, part.path + QStringList { it.key(), u"id"_s }, anotherId(it.value()[u"id"]));
        }
    } else if (parts.isEmpty()) {
        out = plantedIn(value, plant);
    } else {
        for (const ReplyShapes::Part &part : parts)
            out = withValueAt(out, part.path, plantedIn(valueAt(out, part.path), plant));
    }
    if (out == value)
        return std::nullopt;
    mustSay = plant.kind == Fault::OtherRecord
        || std::any_of(parts.begin(), parts.end(),
            [&](const ReplyShapes::Part &part) { return refuses(part.shape, valueAt(out, part.path)); });
    if (parts.isEmpty() && plant.kind != Fault::OtherRecord)
        mustSay = false;
    // Wrong items that every shape reads (a list of texts takes those with a text form) are a reply
    // like another, with other rows: no failure to plant.
    if (plant.kind == Fault::WrongItems && !parts.isEmpty() && !mustSay)
        return std::nullopt;
    return bytesOf(out);
}

// A body the program takes as it is (a script, a workflow file): any 200 body is one, so it has no
// shape to get wrong.
bool freeText(const FakeResponse &usual)
{
    for (const auto &[name, value] : usual.headers)
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            return value.startsWith("text/plain");
    return false;
}

// The runner's files served as text: the fake serves them so, as the runner does.
bool servedAsText(const QString &route)
{
    static const QRegularExpression files(u"/(playwright-script/[^/]+|github-actions-yaml)$"_s);
    return route.startsWith(u"GET /api/"_s) && files.match(route).hasMatch();
}

std::optional<FaultAnswer> plantedAnswer(const Plant &plant, const QString &route, const FakeResponse &usual)
{
    if (freeText(usual) && plant.kind != Fault::ServerError && plant.kind != Fault::Dropped
        && plant.kind != Fault::Unauthorized)
        return std::nullopt;
    switch (plant.kind) {
    case Fault::ServerError:
        return FaultAnswer { FakeResponse::json(R"({"error":"Walk failure"})", 500) };
    case Fault::NotJSON:
        return FaultAnswer { FakeResponse::text("<html>Bad Gateway</html>", 200, "text/html") };
    case Fault::Dropped:
        return FaultAnswer { FakeResponse::closeWithoutAnswer() };
    case Fault::Unauthorized:
        return FaultAnswer { FakeResponse::json(R"({"error":"Unauthorized"})", 401) };
    case Fault::BareString:
        return FaultAnswer { FakeResponse::json(R"("walk")") };
    default:
        break;
    }
    if (usual.kind != FakeResponse::Kind::Http || usual.status >= 300)
        return std::nullopt;
    bool mustSay = true;
    if (const std::optional<QByteArray> body = reshaped(plant, route, servedBody(route, usual), mustSay))
        return FaultAnswer { FakeResponse::json(*body), mustSay };
    return std::nullopt;
}

// The same, kept: the walk asks it of each plant more than once, and the shared reply is large.
std::optional<FaultAnswer> faultAnswer(const Plant &plant, const QString &route, const FakeResponse &usual)
{
    static QHash<QString, std::optional<FaultAnswer>> kept;
    const QString key = route + u'\n' + QString::number(int(plant.kind)) + plant.member.join(u'.') + u'\n'
        + QString::number(usual.status) + QString::number(int(usual.kind))
        + QString::number(qHash(usual.body)) + (freeText(usual) ? u"t"_s : QString())
        + QString::number(ReplyShapes::instance().parts(route).size());
    if (const auto it = kept.constFind(key); it != kept.constEnd())
        return *it;
    const std::optional<FaultAnswer> out = plantedAnswer(plant, route, usual);
    kept.insert(key, out);
    return out;
}

// Whether `plant` changes what `route` answers: a reshaping that leaves the body as it is does not.
bool applies(const Plant &plant, const QString &route, const FakeResponse &usual)
{
    return faultAnswer(plant, route, usual).has_value();
}

// `value` with `put` at `path` (keys of records), sharing the rest with `value`.
JSONValue withValuePut(const JSONValue &value, QStringList path, const JSONValue &put)
{
    if (path.isEmpty())
        return put;
    const QString key = path.takeFirst();
    QList<JSONValue::Member> members = value.members();
    for (JSONValue::Member &member : members)
        if (member.first == key)
            member.second = withValuePut(member.second, path, put);
    return sharingObject(members);
}

// Each list a shape reads of `route`'s reply (one whose being an object it refuses) as an object and
// of the wrong items, one list at a time: a decoder that takes one list leniently is found apart.
QList<Plant> listPlants(const QString &route, const FakeResponse &usual)
{
    QList<Plant> out;
    if (route.startsWith(u"cloud ") || usual.kind != FakeResponse::Kind::Http || usual.status >= 300)
        return out;
    const QJsonValue value = parsed(servedBody(route, usual));
    for (const ReplyShapes::Part &part : ReplyShapes::instance().parts(route)) {
        const QJsonValue read = valueAt(value, part.path);
        const QByteArray text = bytesOf(read);
        // Parsed once, each list made an object in a copy that shares the rest: the reply is large.
        const std::optional<JSONValue> json = JSONValue::parse(text);
        if (!json || part.shape(*json))
            continue;
        QList<QStringList> lists;
        listsIn(read, {}, lists);
        // A list of the runner's texts reads the elements that have a text form and passes over the
        // rest, so its "wrong items" are a list of two; only a list of records refuses them.
        static const JSONValue wrong = *JSONValue::parse(bytesOf(wrongItems));
        for (qsizetype i = 0; i < lists.size(); ++i) {
            const QStringList &list = lists.at(i);
            if (list.isEmpty())
                continue;
            if (part.shape(withValuePut(*json, list, JSONValue::emptyObject())).has_value()) {
                out.append({ Fault::ListAsObject, part.path + list });
                if (part.shape(withValuePut(*json, list, wrong)).has_value())
                    out.append({ Fault::WrongItems, part.path + list });
            }
        }
    }
    return out;
}

// The required members of the records `route` is read as, each shape's once per walk (`seen`).
QList<Plant> leftOutPlants(const QString &route, const FakeResponse &usual, QSet<QString> &seen)
{
    QList<Plant> out;
    if (route.startsWith(u"cloud ") || usual.kind != FakeResponse::Kind::Http || usual.status >= 300)
        return out;
    const QJsonValue value = parsed(servedBody(route, usual));
    if (value.isUndefined())
        return out;
    for (const ReplyShapes::Part &part : ReplyShapes::instance().parts(route)) {
        if (seen.contains(part.type) || refuses(part.shape, valueAt(value, part.path)))
            continue;
        seen.insert(part.type);
        const std::optional<QJsonValue> least = leastOf(part);
        const QJsonValue read = valueAt(value, part.path);
        if (!least)
            continue;
        if (pruned(read, *least) != read)
            out.append({ Fault::OptionalLeftOut, part.path, true });
        QList<QStringList> members;
        requiredMembers(*least, *least, {}, part.shape, members);
        // Each ends in the decoder's refusal, where the route's bare string ends at the page.
        for (const QStringList &member : std::as_const(members))
            out.append({ Fault::MemberLeftOut, part.path + member });
    }
    return out;
}

// Where the program reads the records of `route`'s reply otherwise than the table of readings says,
// as the route's own reader reads them in the reply (not the record alone): a member the record must
// hold that it reads without, one it may leave out or a form it may take that it refuses. A record
// that is skipped where it doesn't read counts as refused. Each record type once per walk (`seen`);
// `held` counts those held.
QStringList tableDisagreements(
    const QString &route, const FakeResponse &usual, QSet<QString> &seen, int &held, int &named)
{
    QStringList out;
    if (route.startsWith(u"cloud ") || usual.kind != FakeResponse::Kind::Http || usual.status >= 300)
        return out;
    const QJsonValue value = parsed(servedBody(route, usual));
    if (value.isUndefined())
        return out;
    for (const ReplyShapes::Part &part : ReplyShapes::instance().parts(route)) {
        const QJsonValue whole = valueAt(value, part.path);
        for (const ReplyShapes::RecordRead &read : part.records) {
            const RecordReadings::Record *record = RecordReadings::recordReadAs(read.type);
            if (!record)
                continue;
            ++named;
            if (seen.contains(record->type))
                continue;
            const auto readWith = [&](const QString &key, const std::optional<QJsonValue> &member) {
                QJsonObject object = valueAt(whole, read.path).toObject();
                if (member)
                    object.insert(key, *member);
                else
                    object.remove(key);
                const std::optional<JSONValue> json
                    = JSONValue::parse(bytesOf(withValueAt(whole, read.path, object)));
                return json ? readAs(read.shape, *json, read.type) : ShapeRead { true, 0 };
            };
            const QJsonObject object = valueAt(whole, read.path).toObject();
            const std::optional<JSONValue> json = JSONValue::parse(bytesOf(whole));
            const ShapeRead usually = json ? readAs(read.shape, *json, read.type) : ShapeRead { true, 0 };
            if (usually.refused || usually.read == 0) {
                if (qEnvironmentVariableIsSet("WALK_SHAPES"))
                    qInfo().noquote()
                        << "not held:" << route << record->type << usually.refused << usually.read;
                continue;
            }
            seen.insert(record->type);
            ++held;
            const auto refused = [&](const ShapeRead &r) { return r.refused || r.read < usually.read; };
            const QString where
                = route + u": "_s + record->type + u" at “"_s + (part.path + read.path).join(u'.') + u"”"_s;
            for (const RecordReadings::Member &member : record->members) {
                if (member.reading == RecordReadings::Reading::Unsaid || !member.keptOtherwise.isEmpty()
                    || !object.contains(member.key))
                    continue;
                const ShapeRead left = readWith(member.key, std::nullopt);
                if (member.reading == RecordReadings::Reading::Required && !refused(left))
                    out.append(where + u" reads without its “"_s + member.key + u"”, which it must hold"_s);
                if (member.reading == RecordReadings::Reading::Optional && refused(left))
                    out.append(
                        where + u" is refused without its “"_s + member.key + u"”, which it may leave out"_s);
                for (const RecordReadings::LenientForm &form : RecordReadings::lenientForms(member.form)) {
                    // Read in the reply, a plain value may be refused for another rule (an id not the
                    // one asked for): only a form refused where its plain value reads is the form's.
                    if (refused(readWith(member.key, form.plain)))
                        continue;
                    if (refused(readWith(member.key, form.lenient)))
                        out.append(where + u" refuses its “"_s + member.key + u"” as "_s + form.name);
                }
            }
        }
    }
    return out;
}

// The figures of a figure page that a route's reply fills: its failure says they weren't refreshed.
QStringList figuresOf(const QString &route)
{
    static const QMultiHash<QString, QString> figures = [] {
        QMultiHash<QString, QString> byRoute;
        const QList<AnalyticsRequest> table
            = AnalyticsRequests::table(AnalyticsPeriod::Month, QDateTime::currentDateTimeUtc());
        for (qsizetype i = 0; i < table.size(); ++i)
            byRoute.insert(u"GET /api"_s + table[i].path, AnalyticsRequests::figureNames()[i]);
        byRoute.insert(u"GET /api/insights/roi"_s, AnalyticsRequests::figureNames().last());
        return byRoute;
    }();
    return figures.values(route);
}

// What a place shows of a failure: a banner, a failure view, or its own line with Try Again.
struct Shown
{
    QString how; // empty when nothing says it
    QString message;
    QPointer<QAbstractButton> retry;
};

Shown failureShown(QWidget *root, const QStringList &texts, const QStringList &routes = {})
{
    const auto matches = [&](const QString &message) {
        if (std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return message.contains(t); }))
            return true;
        for (const QString &route : routes) {
            const QStringList figures = figuresOf(route);
            for (const QString &note : { u"Not refreshed: "_s, u"Couldn't load: "_s }) {
                const qsizetype at = message.indexOf(note);
                if (at >= 0 && !figures.isEmpty()
                    && std::all_of(figures.begin(), figures.end(),
                        [&](const QString &figure) { return message.indexOf(figure, at) >= 0; }))
                    return true;
            }
        }
        return false;
    };
    for (ErrorBanner *banner : root->findChildren<ErrorBanner *>())
        if (banner->isVisible() && matches(banner->message()))
            return { u"banner"_s, banner->message(),
                banner->retryButton()->isVisible() ? banner->retryButton() : nullptr };
    for (LoadingOverlay *overlay : root->findChildren<LoadingOverlay *>())
        if (overlay->isVisible() && overlay->showing() == LoadingOverlay::Showing::Failure
            && matches(overlay->failureMessage()))
            return { u"failure view"_s, overlay->failureMessage(), overlay->tryAgainButton() };
    for (EmptyState *empty : root->findChildren<EmptyState *>())
        if (empty->isVisible() && matches(empty->message()))
            return { u"failure view"_s, empty->message(),
                empty->actionButton()->isVisible() ? empty->actionButton() : nullptr };
    // A part's own failure line, with its own Try Again or Retry beside it (in the line's part,
    // not another part's).
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisible() || !matches(label->text()))
            continue;
        QAbstractButton *again = nullptr;
        QWidget *up = label->parentWidget();
        for (int level = 0; up && !again && level < 3;
             ++level, up = up == root ? nullptr : up->parentWidget())
            for (QAbstractButton *button : up->findChildren<QAbstractButton *>())
                if (button->isVisible() && (button->text() == u"Try Again" || button->text() == u"Retry")) {
                    again = button;
                    break;
                }
        return { u"failure line"_s, label->text(), again };
    }
    return {};
}

// Any failure text at all: what a place must not show while everything answers.
const QStringList anyFailure { u"Walk failure"_s, u"couldn't"_s, u"Couldn't"_s, u"didn't"_s,
    u"isn't responding"_s, u"not reachable"_s };

// The texts a place shows: its visible labels, fields, the first rows of its lists and, with
// `choices`, what its combo boxes have chosen.
QStringList shownTexts(QWidget *root, bool choices = true)
{
    QStringList out;
    const auto add = [&](const QString &text) {
        if (!text.isEmpty())
            out.append(text);
    };
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            add(label->text());
        else if (auto *field = qobject_cast<QLineEdit *>(widget))
            add(field->text());
        else if (auto *combo = qobject_cast<QComboBox *>(widget); combo && choices)
            add(combo->currentText());
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
            add(plain->toPlainText().left(2000));
        else if (auto *rich = qobject_cast<QTextEdit *>(widget))
            add(rich->toPlainText().left(2000));
        else if (auto *view = qobject_cast<QAbstractItemView *>(widget);
                 view && view->model() && !qobject_cast<QHeaderView *>(view)) {
            QAbstractItemModel *model = view->model();
            for (int r = 0; r < std::min(model->rowCount(), 8); ++r)
                for (int c = 0; c < std::min(model->columnCount(), 12); ++c) {
                    const QModelIndex index = model->index(r, c);
                    add(index.data().toString());
                    for (int child = 0; child < std::min(model->rowCount(index), 4) && c == 0; ++child)
                        add(model->index(child, 0, index).data().toString());
                }
        }
    }
    return out;
}

// What says "nothing here": EmptyStates that are no failure views, EmptyLines, statistic tiles
// showing 0, and a run shown as pending.
QStringList nothingHere(QWidget *root)
{
    QStringList out;
    // A line that says it couldn't load, or that it is loading, says no "nothing here".
    const auto saysNothing = [](const QString &text) {
        return !text.isEmpty() && !text.startsWith(u"Loading")
            && std::none_of(
                anyFailure.begin(), anyFailure.end(), [&](const QString &f) { return text.contains(f); });
    };
    for (EmptyState *empty : root->findChildren<EmptyState *>())
        if (empty->isVisible() && !empty->saysFailure() && saysNothing(empty->title()))
            out.append(u"“"_s + empty->title() + u"”");
    for (EmptyLine *line : root->findChildren<EmptyLine *>())
        if (line->isVisible() && saysNothing(line->text()))
            out.append(u"“"_s + line->text().section(u'\n', 0, 0) + u"”");
    // A list's own "nothing here", whatever it shows it with.
    for (LoadingOverlay *overlay : root->findChildren<LoadingOverlay *>())
        if (overlay->isVisible() && overlay->showing() == LoadingOverlay::Showing::Empty)
            out.append(u"a list's empty view"_s);
    for (StatTile *tile : root->findChildren<StatTile *>())
        if (tile->isVisible() && tile->valueLabel()->text().trimmed() == u"0") {
            QString title;
            for (QLabel *label : tile->findChildren<QLabel *>())
                if (label != tile->valueLabel() && label != tile->detailLabel() && !label->text().isEmpty()) {
                    title = label->text();
                    break;
                }
            out.append(u"a zero tile “"_s + title + u"”");
        }
    static const QRegularExpression pending(u"^Pending\\b"_s);
    // A filter's choice ("Pending", "Pending (3)") is no run.
    for (const QString &text : shownTexts(root, false))
        if (pending.match(text).hasMatch())
            out.append(u"a pending run “"_s + text.left(40) + u"”");
    out.sort();
    return out;
}

QStringList added(QStringList after, const QStringList &before)
{
    for (const QString &text : before)
        after.removeOne(text);
    return after;
}

bool saysToSignIn(QWidget *root)
{
    const QStringList texts { u"Your runner session has expired. Sign in again."_s,
        u"Sign in to the local runner"_s };
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisible() && std::any_of(texts.begin(), texts.end(), [&](const QString &t) {
                return label->text().contains(t);
            }))
            return true;
    for (ErrorBanner *banner : root->findChildren<ErrorBanner *>())
        if (banner->isVisible() && banner->message().contains(texts.first()))
            return true;
    return false;
}

// The ways a later load is started, taken in turn.
enum class Way { Refresh, CtrlR, Retry };
QString wayName(Way way)
{
    return way == Way::Refresh ? u"Refresh"_s : way == Way::CtrlR ? u"Ctrl+R"_s : u"Retry"_s;
}

// The members of `value` by their paths of keys (a list's elements' under the list's), each record's
// and its members', each path once; a list of plain values is one member.
void memberPaths(const QJsonValue &value, const QStringList &path, QSet<QStringList> &out, int depth = 0)
{
    if (depth > 6)
        return;
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            if (element.isObject())
                memberPaths(element, path, out, depth + 1);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QStringList member = path + QStringList { it.key() };
        out.insert(member);
        memberPaths(it.value(), member, out, depth + 1);
    }
}

// The members a reply holds, for telling whether a body's member is one of them: the same keys
// down to it, whichever record of the other it sits in (a body may wrap what was read under a key,
// or send a part of it).
struct MembersHeld
{
    QSet<QStringList> whole; // each member's path
    QSet<QStringList> ends; // each end of one

    void add(const QJsonValue &reply)
    {
        QSet<QStringList> paths;
        memberPaths(reply, {}, paths);
        for (const QStringList &path : std::as_const(paths)) {
            whole.insert(path);
            for (qsizetype from = 0; from < path.size(); ++from)
                ends.insert(path.mid(from));
        }
    }
    void add(const MembersHeld &other)
    {
        whole.unite(other.whole);
        ends.unite(other.ends);
    }
    bool holds(const QStringList &sent) const
    {
        if (ends.contains(sent))
            return true;
        for (qsizetype from = 1; from < sent.size(); ++from)
            if (whole.contains(sent.mid(from)))
                return true;
        return false;
    }
};

// How a place that asked nothing of a route it was to meet a fault on is named. What kept it from
// asking came of the places before it (a session a probe on the clock ended), which a place walked
// again alone does not meet: such a fault fails as found.
const QString sentNothing = u"sent nothing of "_s;

// The text a Save check types into a field: one no reply holds, so the member that carries it is the
// one the user edited.
const QString editedText = u"walk-edited"_s;

const QRegularExpression secretName(
    u"(key|token|password|secret)$"_s, QRegularExpression::CaseInsensitiveOption);

class Walker
{
public:
    Walker()
    {
        app.answerInstead = [this](const QString &route, const FakeRequest &,
                                const FakeResponse &given) -> std::optional<FakeResponse> {
            const bool asText = servedAsText(route) && given.status < 300;
            const FakeResponse answer
                = asText ? FakeResponse::text(QByteArrayLiteral("// Walk script\n")) : given;
            usual.insert(route, answer);
            const auto fault = failing.constFind(route);
            if (fault == failing.constEnd())
                return asText ? std::optional(answer) : std::nullopt;
            std::optional<FaultAnswer> planted = faultAnswer(*fault, route, answer);
            if (!planted)
                return std::nullopt;
            std::optional<FakeResponse> instead = planted->response;
            faulted.insert(route);
            plantedBodies.insert(route, instead->body);
            if (planted->mustSay)
                mustSay.insert(route);
            // A reshaped answer names its rows as the usual one does (the usual is asked for before
            // its strings are rewritten).
            if (const QString tag = tags.value(route); !tag.isEmpty() && instead->status < 300)
                instead->body.replace(QByteArray('"' + walkRowName.toUtf8() + '"'),
                    QByteArray('"' + (walkRowName + u' ' + tag).toUtf8() + '"'));
            return instead;
        };
        // Each runner route names its rows apart ("Walk row ·3"), so what a place shows tells which
        // request read it; what the cloud serves is noted by route for the same.
        app.rewriteStrings = [this](const QString &route, const QString &, const QString &value) -> QString {
            if (route.startsWith(u"cloud "))
                served[route].insert(value);
            if (value != walkRowName)
                return value;
            if (!tags.contains(route))
                tags.insert(route, u"·"_s + QString::number(tags.size() + 1));
            return QString(value + u' ' + tags.value(route));
        };
        app.rewritesKept = true;
        app.fullReplies = true;
        app.restoresDefaults = true;
        app.paints = false; // it reads what each place says
    }

    WalkApp app;
    QHash<QString, Plant> failing;
    QSet<QString> faulted; // the routes a fault answered since failing was set
    QHash<QString, QByteArray> plantedBodies; // what the fault answered them with
    QSet<QString> mustSay; // those of them whose answer the program can't read as it reads them
    QHash<QString, FakeResponse> usual; // what each route answers when it doesn't fail
    QHash<QString, QString> tags; // runner route to its rows' tag
    QHash<QString, QSet<QString>> served; // cloud route to the strings it served
    QStringList found;
    QString where;
    int walkedPlaces = 0;
    int walkedRoutes = 0;
    QSet<QString> distinctRoutes;
    QHash<QString, QSet<QString>> walkedAt; // place name to the routes walked there or above it
    // What the shell reads for its sidebar whatever page shows (the apps and the balance), again on
    // its clock and as a session is restored. A place may have asked one as it was found only
    // because that came round then, so one of these it asks no more is not named as sent nothing.
    QSet<QString> clockRoutes;
    bool allOnTheClock(const QStringList &routes) const
    {
        return !routes.isEmpty() && std::all_of(routes.begin(), routes.end(), [&](const QString &r) {
            return clockRoutes.contains(r);
        });
    }
    QSet<QString> walkedNames;

    void fault(const QString &text) { found.append(where + u": " + text); }

    // Under PELORIN_WALK_VERBOSE, a step that took long.
    struct Step
    {
        QString what;
        QElapsedTimer clock;
        explicit Step(QString w)
            : what(std::move(w))
        {
            clock.start();
        }
        ~Step()
        {
            if (qEnvironmentVariableIsSet("PELORIN_WALK_VERBOSE") && clock.elapsed() > 1500)
                qInfo("    %.1f s: %s", clock.elapsed() / 1000.0, qPrintable(what));
        }
    };

    // What the place shows of what each request read, as "route\ttext": the runner's rows by their
    // tag, the cloud's texts by the route that served them.
    QSet<QString> dataShown(const QStringList &routes)
    {
        QSet<QString> out;
        const QStringList texts = shownTexts(app.shown());
        const auto shows = [&](const QString &needle) {
            return std::any_of(
                texts.begin(), texts.end(), [&](const QString &t) { return t.contains(needle); });
        };
        static const QRegularExpression date(u"^\\d{4}-\\d\\d-\\d\\d"_s);
        for (const QString &route : routes) {
            if (const QString tag = tags.value(route); !tag.isEmpty()) {
                if (shows(walkRowName + u' ' + tag))
                    out.insert(route + u'\t' + walkRowName + u' ' + tag);
                continue;
            }
            for (const QString &value : served.value(route))
                if (value.size() >= 4 && !date.match(value).hasMatch()
                    && std::any_of(value.begin(), value.end(), [](QChar c) { return c.isLetter(); })
                    && shows(value))
                    out.insert(route + u'\t' + value);
        }
        return out;
    }

    static QString routeOf(const QString &item) { return item.section(u'\t', 0, 0); }
    static QString said(const QString &item) { return routeOf(item) + u" “" + item.section(u'\t', 1) + u'”'; }

    // The data that the requests other than `failed` read: what the place must keep. A cloud text
    // a failed route served too need not stay.
    QSet<QString> readByOthers(const QSet<QString> &data, const QStringList &failed)
    {
        QSet<QString> out;
        for (const QString &item : data) {
            if (failed.contains(routeOf(item)))
                continue;
            const QString text = item.section(u'\t', 1);
            if (std::any_of(failed.begin(), failed.end(),
                    [&](const QString &f) { return served.value(f).contains(text); }))
                continue;
            out.insert(item);
        }
        return out;
    }
    // `route` with the id it names as "*", empty where it names none: the reads of one kind for two
    // ids, the two sides of a comparison, share it.
    static QString kindOf(const QString &route)
    {
        const QString id = ReplyShapes::instance().idNamed(route);
        if (id.isEmpty())
            return {};
        const QString path = route.section(u'?', 0, 0);
        QStringList segments = path.split(u'/');
        for (qsizetype i = segments.size() - 1; i >= 0; --i)
            if (QUrl::fromPercentEncoding(segments.at(i).toUtf8()) == id) {
                segments[i] = u"*"_s;
                break;
            }
        return segments.join(u'/') + route.sliced(path.size());
    }
    struct Good
    {
        QStringList routes; // every route the place asked, the places' above it too
        QSet<QString> data;
        QStringList nothing;
        QHash<QString, qsizetype> asks; // how many times each route was asked
        QStringList nothingBeneath; // a sheet's: what the page that opens it shows as "nothing here"
    };

    void stuck(const QString &text)
    {
        fault(text);
        recover();
    }

    // What a step left that keeps the next place from opening: a sheet, a session that ended.
    void recover()
    {
        failing.clear();
        app.closeSheets();
        if (!app.restore())
            fault(u"the application doesn't come back"_s);
    }

    bool opened(const WalkPlace &place)
    {
        app.closeSheets();
        // The runner's supervisor probes on the app's clock, which the places before this one moved
        // on: a probe that came due can attach again and read the account again, which the fake
        // runner, whose sign-in the walk set by hand, answers signed out. A place opened so sends
        // nothing, and every fault planted in it passed unmet; it opens signed in, as the first did.
        if (!app.intact() && !app.restore())
            return false;
        return place.open() && app.settle();
    }

    // " with 500", " without its required “id”": the fault a place was opened to meet.
    static QString with(const Plant &plant)
    {
        const QString name = faultName(plant);
        return (name.startsWith(u"with") ? u" "_s : u" with "_s) + name;
    }

    // Whether the place asked since its open any of `routes` (`every`: each of them).
    bool asked(const QStringList &routes, bool every) const
    {
        const QStringList sent = app.routes();
        const auto sends = [&](const QString &route) { return sent.contains(route); };
        return every ? std::all_of(routes.begin(), routes.end(), sends)
                     : std::any_of(routes.begin(), routes.end(), sends);
    }

    // The place opened, asking `routes` (any, or `every` one) where it can. What the runner account
    // read is held for the account across a page built again (a conversation's transcript, read once
    // it is chosen) and read again only for a new sign-in: a place that asks others of its routes
    // but not those is opened once more, signed in afresh, what is planted held back meanwhile. One
    // that asks nothing at all is not: that is no read held, and the walk names it.
    bool openedAsking(const WalkPlace &place, const QStringList &routes, bool every = false)
    {
        if (!opened(place))
            return false;
        if (routes.isEmpty() || asked(routes, every) || app.routes().isEmpty())
            return true;
        // Away from it meanwhile: shown, it would read them again as the session changes.
        const QHash<QString, Plant> planted = std::exchange(failing, {});
        app.closeSheets();
        app.leavePage();
        app.f->auth().setState(RunnerAuth::State::needsLogin());
        const bool back = app.restore();
        failing = planted;
        faulted.clear();
        plantedBodies.clear();
        mustSay.clear();
        return back && opened(place);
    }

    // What shows once the place is settled: a failure shows as its reply is handled, so a wait on
    // the clock would only sleep where none shows (a reply read as the runner may send it).
    Shown awaitFailure(const QStringList &texts, const QStringList &routes = {})
    {
        if (Shown shown = failureShown(app.shown(), texts, routes); !shown.how.isEmpty())
            return shown;
        (void)app.settle();
        return failureShown(app.shown(), texts, routes);
    }

    void walk(const WalkPlace &place)
    {
        where = kindName(place.kind) + u" " + place.name;
        failing.clear();
        const QSet<QString> above = walkedAt.value(place.parent);
        // What it asked as it was found, but a socket's upgrade, which no plant answers.
        QStringList asFound;
        for (const QString &route : place.routes)
            if (!above.contains(route) && usual.contains(route))
                asFound.append(route);
        if (!openedAsking(place, asFound, true)) {
            // A sheet found through an action (Pin, Duplicate) may not come up again once that
            // action changed its row: not reached, it is named, not failed.
            if (place.kind == WalkPlace::Kind::Sheet)
                qInfo("not reached again: %s", qPrintable(where));
            else
                fault(u"never opens or settles"_s);
            return recover();
        }
        QStringList routes;
        for (const QString &route : app.routes())
            if (!above.contains(route))
                routes.append(route);
        walkedAt.insert(place.name, above + QSet<QString>(routes.begin(), routes.end()));
        // A route it asked as it was found and asks no more would pass every fault planted in it
        // unmet, in silence: whatever keeps it from asking, the place is named.
        for (const QString &route : std::as_const(asFound))
            if (!routes.contains(route) && !clockRoutes.contains(route))
                fault(sentNothing + route + u" when opened again to meet its faults");
        if (routes.isEmpty())
            return;
        ++walkedPlaces;
        walkedRoutes += int(routes.size());
        if (const Shown shown = failureShown(app.shown(), anyFailure); !shown.how.isEmpty())
            return fault(u"shows a failure to begin with: "_s + shown.message);
        const QStringList all = app.routes();
        Good good { all, dataShown(all), nothingHere(app.shown()), {},
            place.kind == WalkPlace::Kind::Sheet ? nothingHere(app.page()) : QStringList() };
        for (const QString &route : app.requestsSinceMark())
            ++good.asks[route];

        // As it opens: each route alone through every fault and each required member of the
        // shapes it is read as left out (a shape's once), the first as the place opens and each next
        // through the Retry it shows (a load like any other, at a fraction of a new place's cost). A
        // route walked so at an earlier place is read there by another reader: it meets a failure and
        // a list of the wrong items. Then every route at once.
        const bool many = routes.size() > manyRoutes;
        // A pane none of whose reads was read could read nothing of what it saves (one of them may
        // be only a status or a list to choose from, which holds no Save).
        paneReads = place.kind == WalkPlace::Kind::Pane ? routes.size() : 0;
        for (const QString &route : routes) {
            QList<Plant> plants;
            if (distinctRoutes.contains(route)) {
                plants = { { Fault::ServerError, {} }, { Fault::BareString, {} } };
            } else {
                for (const Fault kind : everyKind())
                    plants.append({ kind, {} });
                plants += listPlants(route, usual.value(route));
                plants += leftOutPlants(route, usual.value(route), shapesLeftOut);
                for (const QString &found : tableDisagreements(
                         route, usual.value(route), recordsHeld, recordsHeldCount, recordsNamed))
                    fault(found);
                // The runner's forms: the cloud's records are strict, as its pages read them.
                if (!route.startsWith(u"cloud "))
                    plants.append({ Fault::LenientForms, {} });
                // What a pane saves is what it read: a reply with some of its members, not all.
                if (place.kind == WalkPlace::Kind::Pane)
                    plants.append({ Fault::OneOfItsOwn, {}, true });
            }
            failingAsItOpens(place, good, { route }, atThePage(route, plants, metAsItOpens));
        }
        for (const QString &route : routes)
            distinctRoutes.insert(route);
        if (routes.size() > 1) {
            QList<Plant> together { { Fault::ServerError, {} } };
            if (many)
                for (const Fault kind : everyKind().mid(1))
                    together.append({ kind, {} });
            failingAsItOpens(place, good, routes, together);
        }
        // On a refresh, with the place showing what it read: each route not walked so yet through
        // every fault, the first through Refresh and each next through the Retry it shows.
        if (RefreshButton::keyTarget(app.shown())) {
            if (!openedAsking(place, routes, true))
                return fault(u"never opens again"_s);
            const QStringList sent = app.routes();
            bool retried = false;
            QList<Plant> plants;
            for (const Fault kind : everyKind())
                plants.append({ kind, {} });
            for (const QString &route : routes)
                if (!refreshedRoutes.contains(route)) {
                    refreshedRoutes.insert(route);
                    failingOnRefresh(
                        place, good, { route }, atThePage(route, plants, metOnARefresh), sent, retried);
                }
        }
        unauthorized(place, routes);
        failing.clear();
    }

    // Where the walk stood as a place was walked: a place walked again from there is tried the same way.
    struct Turns
    {
        int way = 0, places = 0, routes = 0;
        QSet<QString> distinct, refreshed, shapes, records;
    };
    Turns turns() const
    {
        return { m_wayTurn, walkedPlaces, walkedRoutes, distinctRoutes, refreshedRoutes, shapesLeftOut,
            recordsHeld };
    }
    void setTurns(const Turns &t)
    {
        m_wayTurn = t.way;
        walkedPlaces = t.places;
        walkedRoutes = t.routes;
        distinctRoutes = t.distinct;
        refreshedRoutes = t.refreshed;
        shapesLeftOut = t.shapes;
        recordsHeld = t.records;
    }

    // Of `plants`, those the page is walked through, each noted in `met` with the route: a plant
    // a shape the program reads the route as refuses ends where a bare string ends (the decoder's
    // refusal, one code path to the page), so it is met there, at the decoder, and the page meets
    // the bare string; what no shape refuses, and a record of another id, the page meets.
    QList<Plant> atThePage(
        const QString &route, const QList<Plant> &plants, QHash<QString, QSet<QString>> &met)
    {
        QList<Plant> out;
        QSet<QByteArray> answered; // an answer the page met already says nothing new: a reply
                                   // without what it may leave out is {} where it requires nothing
        for (const Plant &plant : plants) {
            const std::optional<FaultAnswer> answer = faultAnswer(plant, route, usual.value(route));
            if (!answer)
                continue;
            const FakeResponse &response = answer->response;
            QByteArray said
                = QByteArray::number(int(response.kind)) + ' ' + QByteArray::number(response.status) + ' ';
            said += response.body;
            const QString kind = plant.kind == Fault::MemberLeftOut ? u"a required member left out"_s
                : plant.member.isEmpty() || plant.kind == Fault::OptionalLeftOut ? faultName(plant)
                : plant.kind == Fault::WrongItems ? u"one list of the wrong items"_s
                                                  : u"one list as an object"_s;
            met[kind].insert(route);
            const bool byShape = int(plant.kind) > int(Fault::BareString) && plant.kind != Fault::OtherRecord;
            // On a refresh a body that isn't JSON is read to the error a bare string is decoded to.
            const bool asUnreadable = &met == &metOnARefresh && plant.kind == Fault::NotJSON;
            if ((byShape && answer->mustSay && !plant.atPage) || asUnreadable) {
                ++metAtTheDecoder;
                continue;
            }
            if (answered.contains(said)) {
                ++metAlready;
                continue;
            }
            answered.insert(said);
            out.append(plant);
        }
        return out;
    }
    qsizetype paneReads = 0; // of a pane: how many routes it reads
    QHash<QString, QSet<QString>> metAsItOpens, metOnARefresh; // fault kind to the routes that met it
    int metAtTheDecoder = 0;
    int metAlready = 0; // plants whose answer the page had met as another's

    QSet<QString> refreshedRoutes; // the routes walked through every fault on a refresh
    QSet<QString> shapesLeftOut; // the shapes whose required members were left out
    QSet<QString> recordsHeld; // the record types held to the table of readings
    int recordsHeldCount = 0;
    int recordsNamed = 0; // records read of a type the table names, each time one was
    static constexpr qsizetype manyRoutes = 6;
    int m_wayTurn = 0;
    void setFailing(const QStringList &routes, const Plant &plant)
    {
        failing.clear();
        faulted.clear();
        plantedBodies.clear();
        mustSay.clear();
        for (const QString &route : routes)
            failing.insert(route, plant);
    }

    // A reshaping no shape of the program's refuses may leave what a place reads as it was (a
    // route read by no decoder: the cloud's): then it need say nothing, but must still show what the
    // route read.
    bool reshapes(Fault kind) const
    {
        return mustSay.isEmpty() && kind != Fault::BareString && int(kind) > int(Fault::Unauthorized);
    }

    // What a failure of `failed` shows, checked: it says so (but where a reshaping left what the
    // place shows as it was), says no "nothing here", keeps what `kept` holds. The failure shown.
    Shown checked(const QString &at, const QStringList &failed, Fault kind, const Good &good,
        const QSet<QString> &kept, bool neverUp = false, bool pane = false)
    {
        if (kind == Fault::LenientForms)
            return readAsUsual(at, good);
        Shown shown = awaitFailure(faultTexts(kind), failed);
        const QSet<QString> now = dataShown(good.routes);
        const bool unchanged = reshapes(kind)
            && std::all_of(
                good.data.begin(), good.data.end(), [&](const QString &item) { return now.contains(item); });
        // A reply without what it may leave out is read: what shows is the runner's, never made up.
        if (shown.how.isEmpty() && !unchanged && kind != Fault::OptionalLeftOut && kind != Fault::OneOfItsOwn)
            fault(at + u", shows nothing of it");
        QStringList nothing = added(nothingHere(app.shown()), neverUp ? good.nothingBeneath : good.nothing);
        // A run the runner sent without its status is pending, as it reads: the default is the
        // runner's reading, not one made up.
        // Nor are flakiness rows without their score: a score of 0 is no flaky scenario.
        if (kind == Fault::OptionalLeftOut)
            nothing.removeIf([](const QString &text) {
                return text.startsWith(u"a pending run") || text.startsWith(u"“No flaky scenarios detected");
            });
        if (!nothing.isEmpty())
            fault(at + u", shows " + nothing.join(u", "));
        for (const QString &item : kept)
            if (!now.contains(item)) {
                fault(at + u", drops what " + said(item) + u" read");
                break;
            }
        // A pane that couldn't read what it saves offers no Save: it would write what it made up.
        if (pane && !mustSay.isEmpty())
            for (QAbstractButton *button : app.shown()->findChildren<QAbstractButton *>())
                if (button->isVisible() && button->isEnabled() && button->text().startsWith(u"Save")) {
                    fault(at + u", leaves “" + button->text() + u"” on");
                    break;
                }
        return shown;
    }

    // A reply in the forms a runner may write it in is read as the usual one: no failure said, nothing
    // it showed gone, no "nothing here". Checked once the place settled: nothing is awaited.
    Shown readAsUsual(const QString &at, const Good &good)
    {
        // What the plant before it said fades out on the app's clock once this load ended.
        (void)app.f->clock.runUntil(
            [&] {
                const QSet<QString> now = dataShown(good.routes);
                return failureShown(app.shown(), anyFailure).how.isEmpty()
                    && std::all_of(good.data.begin(), good.data.end(),
                        [&](const QString &item) { return now.contains(item); });
            },
            2'000, 50);
        if (!mustSay.isEmpty())
            fault(at + u", refuses it as unreadable");
        else if (const Shown shown = failureShown(app.shown(), anyFailure); !shown.how.isEmpty())
            fault(at + u", says “" + shown.message + u"”");
        const QSet<QString> now = dataShown(good.routes);
        for (const QString &item : good.data)
            if (!now.contains(item)) {
                fault(at + u", no longer shows what " + said(item) + u" read");
                break;
            }
        if (const QStringList nothing = added(nothingHere(app.shown()), good.nothing); !nothing.isEmpty())
            fault(at + u", shows " + nothing.join(u", "));
        return {};
    }

    // The members of what `route` answered at the place's last load (the fault planted in it, else
    // its usual reply), kept by the answer: each request of each Save asks them again, and the shared
    // reply is large.
    const MembersHeld &heldBy(const QString &route)
    {
        static QHash<QByteArray, MembersHeld> kept;
        const auto planted = plantedBodies.constFind(route);
        const QByteArray body
            = planted != plantedBodies.constEnd() ? *planted : servedBody(route, usual.value(route));
        auto it = kept.find(body);
        if (it == kept.end()) {
            MembersHeld held;
            held.add(parsed(body));
            it = kept.insert(body, std::move(held));
        }
        return *it;
    }

    // One field of the pane edited as the user edits it (a text typed, else a box ticked or
    // cleared), so that its Save is on; the Save pressed; every member of every body it sent must be
    // in what the route it writes answered (the GET of the same path, else any of `routes`) or be
    // the one edited. Whether it pressed Save.
    bool savesOnlyWhatWasSent(const QString &at, const QStringList &routes)
    {
        // The pane's own fields: those of the pane that holds its save row, not the settings' search.
        QWidget *root = nullptr;
        for (PaneActions *actions : app.shown()->findChildren<PaneActions *>())
            if (actions->isVisible())
                for (QWidget *up = actions->parentWidget(); up && !root; up = up->parentWidget())
                    if (qobject_cast<RunnerPane *>(up))
                        root = up;
        if (!root)
            return false;
        QAbstractButton *save = nullptr;
        const auto saveOn = [&] {
            save = nullptr;
            for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
                if (button->isVisible() && button->isEnabled() && button->text().startsWith(u"Save")) {
                    save = button;
                    return true;
                }
            return false;
        };
        QString typed;
        std::optional<bool> ticked;
        for (QLineEdit *field : root->findChildren<QLineEdit *>()) {
            if (!field->isVisible() || !field->isEnabled() || field->isReadOnly()
                || field->echoMode() != QLineEdit::Normal || qobject_cast<QComboBox *>(field->parentWidget()))
                continue;
            const QString was = field->text();
            const bool address = was.startsWith(u"http") || field->placeholderText().contains(u"http");
            const QString text = address ? u"https://"_s + editedText + u".example"_s : editedText;
            field->selectAll();
            QTest::keyClicks(field, text);
            if (saveOn()) {
                typed = text;
                break;
            }
            field->selectAll();
            QTest::keyClicks(field, was);
        }
        if (typed.isEmpty())
            for (QCheckBox *box : root->findChildren<QCheckBox *>()) {
                if (!box->isVisible() || !box->isEnabled())
                    continue;
                box->click();
                if (saveOn()) {
                    ticked = box->isChecked();
                    break;
                }
                box->click();
            }
        bool stepped = false; // a number stepped: its member is any one the runner didn't send
        if (typed.isEmpty() && !ticked)
            for (QSpinBox *spin : root->findChildren<QSpinBox *>()) {
                if (!spin->isVisible() || !spin->isEnabled() || spin->isReadOnly())
                    continue;
                const int step = spin->value() < spin->maximum() ? 1 : -1;
                spin->stepBy(step);
                if (saveOn()) {
                    stepped = true;
                    break;
                }
                spin->stepBy(-step);
            }
        if (typed.isEmpty() && !ticked && !stepped)
            return false;
        app.mark();
        save->click();
        if (!app.settle()) {
            fault(at + u", its Save never settles");
            return true;
        }
        for (const FakeRequest &request : app.runnerRequests()) {
            if (request.method == "GET" || request.body.isEmpty())
                continue;
            const QJsonValue body = parsed(request.body);
            const QString paired = u"GET "_s + QString::fromUtf8(request.rawPath);
            MembersHeld served;
            for (const QString &route : routes)
                if (route.section(u'?', 0, 0) == paired || !routes.contains(paired))
                    served.add(heldBy(route));
            QSet<QStringList> sentSet;
            memberPaths(body, {}, sentSet);
            QList<QStringList> sent(sentSet.begin(), sentSet.end());
            std::sort(sent.begin(), sent.end());
            // Each value it sends (a record's members, not the record) is one the runner sent, the
            // text typed, or, of a box ticked, one the runner didn't send holding its state; a record
            // the runner didn't send that holds the edit is the user's new one, all of it.
            const auto edit = [&](const QStringList &member, bool tickAllowed) {
                const QJsonValue value = valueAt(body, member);
                return !typed.isEmpty() ? value.isString() && value.toString().contains(editedText)
                                        : tickAllowed && !served.holds(member)
                        && (stepped ? value.isDouble() : value == QJsonValue(*ticked));
            };
            QStringList newRecord;
            for (const QStringList &member : std::as_const(sent))
                if (edit(member, true)) {
                    if (member.size() > 1 && !served.holds(member.mid(0, member.size() - 1)))
                        newRecord = member.mid(0, member.size() - 1);
                    break;
                }
            QStringList unsent;
            bool tickAllowed = ticked || stepped;
            for (const QStringList &member : std::as_const(sent)) {
                const QJsonValue value = valueAt(body, member);
                if (value.isObject() || served.holds(member))
                    continue;
                if (!newRecord.isEmpty() && member.mid(0, newRecord.size()) == newRecord)
                    continue;
                if (edit(member, tickAllowed)) {
                    tickAllowed = false;
                    continue;
                }
                // A secret's empty text keeps the stored one: a runner never sends a secret back.
                if (value == QJsonValue(QString()) && secretName.match(member.last()).hasMatch())
                    continue;
                unsent.append(u"“"_s + member.join(u'.') + u"”");
            }
            if (!unsent.isEmpty())
                fault(at + u", its Save after an edit sends " + unsent.join(u", ")
                    + u", which the runner didn't send (" + QString::fromLatin1(request.method) + u' '
                    + QString::fromUtf8(request.rawPath) + u')');
        }
        return true;
    }

    // `failed` failing as the place opens, through each of `kinds` in turn: it says so with Retry
    // or Try Again (which sends them again, the next kind answering), keeps what the other requests
    // read, says no "nothing here"; everything answering, a later load ends the failure.
    void failingAsItOpens(
        const WalkPlace &place, const Good &good, const QStringList &failed, const QList<Plant> &kinds)
    {
        const QString which = failed.size() == 1 ? failed.first() : u"every route"_s;
        QPointer<QAbstractButton> retry;
        QString at;
        bool shownOnce = false;
        bool neverUp = false; // a sheet that comes up once what it asks is in didn't
        for (const Plant &kind : kinds) {
            if (!std::any_of(failed.begin(), failed.end(),
                    [&](const QString &r) { return applies(kind, r, usual.value(r)); }))
                continue; // a reshaping that changes nothing of what they answer
            at = which + u" answering " + faultName(kind) + u" as it opens";
            const Step step(at);
            setFailing(failed, kind);
            bool reopened = false;
            if (retry) {
                if (!retried(retry, failed, at)) {
                    retry = nullptr;
                    continue;
                }
                neverUp = neverUp && !app.heldSheet();
            } else if (!openedAsking(place, failed)) {
                // Then the page that opens it says the failure, with Retry.
                if (place.kind != WalkPlace::Kind::Sheet || faulted.isEmpty() || app.heldSheet())
                    return stuck(at + u", never settles");
                neverUp = true;
            } else {
                reopened = true;
            }
            if (neverUp)
                at += u", its sheet not coming up";
            if (faulted.isEmpty()) {
                // Opened again, signed in afresh too, it sent none of them: the fault would pass
                // unmet. One it sent that the plant left as it was (asked for another) says nothing.
                if (reopened && !asked(failed, false) && !allOnTheClock(failed))
                    fault(sentNothing + (failed.size() == 1 ? failed.first() : u"its routes"_s)
                        + u" when opened again" + with(kind));
                retry = nullptr;
                continue;
            }
            // What a request it didn't send read isn't dropped: a page may send the rest only once
            // its first read succeeded. A route asked fewer times than at a good open had a request of
            // it left unsent, whoever else asked it (the page beneath a deep link reads the list its
            // record names an item of).
            QSet<QString> kept = readByOthers(good.data, failed);
            const QStringList asked = app.requestsSinceMark();
            kept.removeIf([&](const QString &item) {
                return asked.count(routeOf(item)) < good.asks.value(routeOf(item));
            });
            // The sides of a comparison are one read: what is new, fixed or the same needs both,
            // so one failing may show neither (it says which, with Retry, checked as ever).
            kept.removeIf([&](const QString &item) {
                const QString kind = kindOf(routeOf(item));
                return !kind.isEmpty() && std::any_of(failed.begin(), failed.end(), [&](const QString &f) {
                    return kindOf(f) == kind;
                });
            });
            const Shown shown
                = checked(at, failed, kind.kind, good, kept, neverUp, paneReads == failed.size());
            if (!shown.how.isEmpty() && !shown.retry)
                fault(at + u", offers no Retry or Try Again (" + shown.how + u')');
            shownOnce = shownOnce || !shown.how.isEmpty();
            retry = shown.retry;
            // A pane that read less than it saves, or a reply without its members: its Save writes
            // only what the runner sent and what the user edited. A Save done, the next kind opens
            // the pane afresh.
            if (place.kind == WalkPlace::Kind::Pane
                && (kind.kind == Fault::EmptyObject || kind.kind == Fault::OptionalLeftOut
                    || kind.kind == Fault::OneOfItsOwn
                    || (kind.kind == Fault::ServerError && paneReads > failed.size()))
                && savesOnlyWhatWasSent(at, good.routes))
                retry = nullptr;
        }
        // The Retry of the page beneath is what brings a sheet that never came up.
        if (shownOnce)
            laterGoodLoad(neverUp ? Way::Retry : Way(m_wayTurn++ % 3), good, at);
        failing.clear();
    }

    // Presses `retry` while `routes` still fail: one of them is sent again.
    bool retried(QAbstractButton *retry, const QStringList &routes, const QString &at)
    {
        app.mark();
        retry->click();
        if (!app.settle()) {
            fault(at + u": Retry never settles");
            return false;
        }
        const QStringList asked = app.routes();
        if (std::none_of(routes.begin(), routes.end(), [&](const QString &r) { return asked.contains(r); })) {
            fault(at + u": Retry doesn't send it again");
            return false;
        }
        return true;
    }

    // Everything answering again, a load started `way` ends the failure and shows what was read.
    void laterGoodLoad(Way way, const Good &good, const QString &at)
    {
        failing.clear();
        const Shown before = failureShown(app.shown(), anyFailure);
        if (!start(way, before.retry)) {
            way = Way::Retry;
            if (!start(way, before.retry))
                return;
        }
        if (!app.settle())
            return fault(at + u": the later " + wayName(way) + u" never settles");
        // On the app's clock: a pane's banner fades out on it before it hides.
        (void)app.f->clock.runUntil(
            [&] { return failureShown(app.shown(), anyFailure).how.isEmpty(); }, 1'000, 100);
        if (const Shown after = failureShown(app.shown(), anyFailure); !after.how.isEmpty())
            fault(at + u": its " + after.how + u" outlives a good " + wayName(way) + u" (" + after.message
                + u')');
        else if (!good.data.isEmpty() && dataShown(good.routes).isEmpty())
            fault(at + u": a good " + wayName(way) + u" shows nothing of what it read");
    }

    bool start(Way way, QAbstractButton *retry)
    {
        app.mark();
        switch (way) {
        case Way::Refresh:
            if (RefreshButton *button = RefreshButton::keyTarget(app.shown())) {
                button->click();
                return true;
            }
            return false;
        case Way::CtrlR:
            if (app.heldSheet() || !RefreshButton::keyTarget(app.page()))
                return false;
            for (QAction *action : app.view->actions())
                if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_R)) {
                    action->trigger();
                    return true;
                }
            return false;
        case Way::Retry:
            if (retry) {
                retry->click();
                return true;
            }
            return false;
        }
        return false;
    }

    // `failed` failing on a refresh with the place shown, through each of `kinds` in turn (the first
    // through Refresh, each next through the Retry it shows, else Refresh again): the place keeps
    // what it showed and says the failure with Retry (sending it again, checked once a place:
    // `retried`) and no "nothing here"; a later good load (Refresh, Ctrl+R and Retry in turn) ends
    // the failure. A route a refresh does not send again fails only as the place opens, walked above.
    void failingOnRefresh(const WalkPlace &place, const Good &good, const QStringList &failed,
        const QList<Plant> &kinds, const QStringList &sentAsItOpened, bool &retried)
    {
        const QString which = failed.size() == 1 ? failed.first() : u"every route"_s;
        // What it shows now is what a failed refresh keeps.
        const QSet<QString> before = dataShown(good.routes);
        const auto askedAgain = [&] {
            const QStringList asked = app.routes();
            return std::any_of(
                failed.begin(), failed.end(), [&](const QString &r) { return asked.contains(r); });
        };
        QPointer<QAbstractButton> retry;
        QString at;
        bool shownOnce = false;
        for (const Plant &kind : kinds) {
            if (!std::any_of(failed.begin(), failed.end(),
                    [&](const QString &r) { return applies(kind, r, usual.value(r)); }))
                continue;
            at = which + u" answering " + faultName(kind) + u" on a refresh";
            const Step step(at);
            setFailing(failed, kind);
            bool refreshed = false;
            if (retry) {
                app.mark();
                retry->click();
                if (!app.settle())
                    return stuck(at + u", its Retry never settles");
                refreshed = askedAgain();
            }
            if (!refreshed) {
                RefreshButton *button = RefreshButton::keyTarget(app.shown());
                if (!button)
                    break;
                app.mark();
                button->click();
                if (!app.settle())
                    return stuck(at + u", never settles");
                refreshed = askedAgain();
            }
            if (!refreshed) {
                // A route the open before the refresh didn't send either meets none of its faults.
                if (std::none_of(failed.begin(), failed.end(),
                        [&](const QString &r) { return sentAsItOpened.contains(r); })
                    && !allOnTheClock(failed))
                    fault(sentNothing + which + u" when opened again" + with(kind) + u" on a refresh");
                break;
            }
            if (faulted.isEmpty()) {
                retry = nullptr;
                continue;
            }
            const Shown shown = checked(at, failed, kind.kind, good, before);
            if (!shown.how.isEmpty() && !shown.retry)
                fault(at + u", offers no Retry or Try Again (" + shown.how + u')');
            if (shown.retry && !retried) {
                retried = true;
                if (!this->retried(shown.retry, failed, at))
                    return (void)(failing.clear(), opened(place));
            }
            shownOnce = shownOnce || !shown.how.isEmpty();
            retry = shown.retry;
        }
        if (shownOnce)
            laterGoodLoad(Way(m_wayTurn++ % 3), good, at);
        failing.clear();
        // Back to what the place shows with everything answering.
        if (!failureShown(app.shown(), anyFailure).how.isEmpty() || dataShown(good.routes) != good.data)
            opened(place);
    }

    // Every route refusing the session on a refresh: the sign-in form, the pane's own gate, or the
    // cloud's session-ended prompt; then signed in again.
    void unauthorized(const WalkPlace &place, const QStringList &routes)
    {
        setFailing(routes, { Fault::Unauthorized, {} });
        const bool cloud = std::all_of(
            routes.begin(), routes.end(), [](const QString &r) { return r.startsWith(u"cloud "); });
        // A sheet that comes up once what it asks is in doesn't: the session ends all the same.
        const bool up = opened(place);
        if (!up && (place.kind != WalkPlace::Kind::Sheet || faulted.isEmpty() || app.heldSheet()))
            return stuck(u"401 as it opens, never settles"_s);
        // One already signed out shows the sign-in without asking anything.
        if (up && faulted.isEmpty() && !allOnTheClock(routes))
            fault(sentNothing + u"its routes when opened again with 401");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget *root = app.view.get();
        const QList<RunnerPane *> panes = root->findChildren<RunnerPane *>();
        const bool paneAsks = std::any_of(panes.begin(), panes.end(), [](RunnerPane *pane) {
            return pane->isVisible() && pane->presentation() == RunnerPaneModel::Presentation::SignedOut;
        }) || saysToSignIn(root);
        const bool asked
            = visibleOne<CloudSignInView>(root) || visibleOne<RunnerSignInView>(root) || paneAsks;
        if (!asked)
            fault((cloud ? u"the cloud's routes"_s : u"its routes"_s) + u" answering 401 show no sign-in");
        failing.clear();
        if (!app.restore())
            fault(u"the application doesn't come back after signing in again"_s);
    }
};

} // namespace FailureWalking

namespace FailureWalking {

// "owner | place | route": a place's faults through that route ("-": the place's own, such as a
// failure to begin with).
struct KnownFault
{
    QString owner;
    QString place;
    QString route;
    QString kind; // what the route answered ("{}"), where only that answer's faults are known
    QString key() const { return place + u" | " + route + (kind.isEmpty() ? QString() : u" | " + kind); }
    bool matches(const QString &fault) const
    {
        const auto restMatches = [&](const QString &rest) {
            return route == u"-" ? !rest.contains(u" answering ")
                                 : rest.startsWith(route + u" answering " + kind);
        };
        // A place with a * stands for every place its name fits (where how a place is reached, and so
        // its name, changes from run to run).
        if (place.contains(u'*')) {
            const QRegularExpression fits(
                u'^' + QRegularExpression::escape(place).replace(u"\\*"_s, u".*"_s) + u'$');
            const qsizetype from = fault.indexOf(u' ');
            for (qsizetype at = fault.indexOf(u": ", from); from >= 0 && at >= 0;
                 at = fault.indexOf(u": ", at + 2))
                if (const QString name = fault.mid(from + 1, at - from - 1);
                    fits.match(name).hasMatch() && restMatches(fault.mid(at + 2)))
                    return true;
            return false;
        }
        const qsizetype at = fault.indexOf(u' ' + place + u": ");
        if (at < 0 || at > 16)
            return false;
        return restMatches(fault.mid(at + place.size() + 3));
    }
};

QList<KnownFault> knownFaults()
{
    QList<KnownFault> out;
    QFile file(QStringLiteral(PELORIN_APP_TESTS_DIR "/FailureWalkKnown.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'#') || line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(u" | "_s);
        if (parts.size() == 3 || parts.size() == 4)
            out.append({ parts[0].trimmed(), parts[1].trimmed(), parts[2].trimmed(),
                parts.size() == 4 ? parts[3].trimmed() : QString() });
    }
    return out;
}

} // namespace FailureWalking

FailureWalkPart failureWalkPart(const QString &root)
{
    enum class Group { Pages, Testing, Cloud, Settings };
    const auto groupOf = [](const QString &name) {
        if (name.startsWith(u"settings:"))
            return Group::Settings;
        if (name.startsWith(u"cloud") || name.startsWith(u'/'))
            return Group::Cloud;
        return name.endsWith(u"Testing") ? Group::Testing : Group::Pages;
    };
    // The roots of a group alternate between its two parts, in the order the program lists them.
    QStringList order;
    for (SidebarItem item : SidebarItems::all())
        order.append(SidebarItems::rawValue(item));
    for (SettingsPane pane : SettingsCatalog::allPanes())
        order.append(u"settings:"_s + SettingsCatalog::rawValue(pane));
    const Group group = groupOf(root);
    qsizetype rank = 0;
    for (const QString &name : std::as_const(order)) {
        if (name == root)
            break;
        rank += groupOf(name) == group;
    }
    const bool more = rank % 2 == 1;
    switch (group) {
    case Group::Pages:
        return more ? FailureWalkPart::PagesMore : FailureWalkPart::Pages;
    case Group::Testing:
        return more ? FailureWalkPart::TestingMore : FailureWalkPart::Testing;
    case Group::Settings:
        return more ? FailureWalkPart::SettingsMore : FailureWalkPart::Settings;
    case Group::Cloud:
        break;
    }
    return FailureWalkPart::Cloud;
}

void walkFailures(const std::function<bool(const QString &root)> &roots)
{
    using namespace FailureWalking;
    QElapsedTimer clock;
    clock.start();
    Walker w;
    QVERIFY(w.app.start());
    // What the shell reads for its sidebar, nothing else opened: it reads it again when its clock
    // comes round and whenever the session is restored, so as any place opens.
    w.app.mark();
    QCoro::waitFor(w.app.model().refreshCloudNav());
    QVERIFY(w.app.settle());
    const QStringList onTheClock = w.app.routes();
    w.clockRoutes = QSet<QString>(onTheClock.begin(), onTheClock.end());
    qInfo("The shell's own, again on its clock: %s", qPrintable(onTheClock.join(u", ")));
    WalkFind find;
    // PELORIN_WALK_ROOTS=runs,settings:secrets walks those roots only, where the part has them.
    const QStringList only = qEnvironmentVariable("PELORIN_WALK_ROOTS").split(u',', Qt::SkipEmptyParts);
    find.roots = [roots, only](
                     const QString &root) { return roots(root) && (only.isEmpty() || only.contains(root)); };
    const WalkPlaces places = findPlaces(w.app, find);
    QVERIFY2(!places.places.isEmpty(), "no place found");
    const bool verbose = qEnvironmentVariableIsSet("PELORIN_WALK_VERBOSE");
    qInfo("Found %s in %.0f s", qPrintable(places.summary()), clock.elapsed() / 1000.0);
    QHash<QString, Walker::Turns> turnsAt;
    for (const WalkPlace &place : places.places) {
        const qint64 began = clock.elapsed();
        const qsizetype faults = w.found.size();
        w.walkedNames.insert(place.name);
        turnsAt.insert(place.name, w.turns());
        w.walk(place);
        if (verbose)
            qInfo("%6.1f s %s, %lld faults: %s", (clock.elapsed() - began) / 1000.0, qPrintable(place.name),
                qlonglong(w.found.size() - faults), qPrintable(w.found.mid(faults).join(u"; ")));
        QVERIFY2(!QTest::currentTestFailed(), qPrintable(w.where));
    }
    qInfo("Walked %d of %s, through %d routes (%lld distinct) in %.0f s", w.walkedPlaces,
        qPrintable(places.summary()), w.walkedRoutes, qlonglong(w.distinctRoutes.size()),
        clock.elapsed() / 1000.0);
    for (const auto &[when, met] :
        { std::pair { "as it opens", &w.metAsItOpens }, { "on a refresh", &w.metOnARefresh } }) {
        QStringList counts;
        for (auto it = met->begin(); it != met->end(); ++it)
            counts.append(it.key() + u" × "_s + QString::number(it.value().size()));
        counts.sort();
        qInfo("Routes met %s: %s", when, qPrintable(counts.join(u", "_s)));
    }
    qInfo("%d plants ended at the decoder, as a bare string does; %d answered as another plant had",
        w.metAtTheDecoder, w.metAlready);
    QStringList held(w.recordsHeld.begin(), w.recordsHeld.end());
    held.sort();
    qInfo("%lld record types held to the table of readings as their routes read them: %s",
        qlonglong(held.size()), qPrintable(held.join(u", "_s)));
    // The runner's replies read as records the table names: a walk that holds none of them to it
    // checks nothing of how they are read.
    if (w.recordsNamed > 0 && w.recordsHeldCount == 0)
        w.found.append(u"no record read as the table of readings says is held to it"_s);
    w.found.removeDuplicates();
    // Faults their folders' owners are mending, listed with them until they land (FailureWalkKnown.txt):
    // each is told apart. Some show only on some runs (how a load races its failure), so an entry
    // that didn't fail this time is only named.
    QStringList unknown;
    QSet<QString> stillFailing;
    const QList<KnownFault> known = knownFaults();
    for (const QString &fault : std::as_const(w.found)) {
        const auto entry
            = std::find_if(known.begin(), known.end(), [&](const KnownFault &k) { return k.matches(fault); });
        if (entry == known.end())
            unknown.append(fault);
        else
            stillFailing.insert(entry->key());
    }
    // A fault is one the place shows again when walked again the same way: what a load under a busy
    // machine shows only sometimes is named, not failed.
    QStringList again;
    for (const WalkPlace &place : places.places) {
        const QString where = kindName(place.kind) + u" " + place.name + u": ";
        if (std::none_of(unknown.begin(), unknown.end(),
                [&](const QString &f) { return f.startsWith(where) && !f.contains(sentNothing); }))
            continue;
        const Walker::Turns after = w.turns();
        const qsizetype from = w.found.size();
        w.setTurns(turnsAt.value(place.name));
        w.walk(place);
        again += w.found.mid(from);
        w.found.resize(from);
        w.setTurns(after);
    }
    for (qsizetype i = unknown.size() - 1; i >= 0; --i)
        if (!again.contains(unknown[i]) && !unknown[i].contains(sentNothing)) {
            qInfo("shown once, not when walked again: %s", qPrintable(unknown[i]));
            unknown.removeAt(i);
        }
    for (const KnownFault &entry : known)
        if (w.walkedNames.contains(entry.place) && !stillFailing.contains(entry.key()))
            qInfo("listed in FailureWalkKnown.txt, not failing this time: %s", qPrintable(entry.key()));
    qInfo("%lld faults of %lld listed places, as FailureWalkKnown.txt expects",
        qlonglong(w.found.size() - unknown.size()), qlonglong(stillFailing.size()));
    if (!unknown.isEmpty())
        QFAIL(qPrintable(u"\n"_s + unknown.join(u"\n")));
}

} // namespace Pelorin::Test
