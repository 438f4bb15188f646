/*
 * Repairs a fake runner's JSON replies until the program's own decoders accept them, with shapes
 * picked up from watching those decoders run. Control passes through three observer callbacks in
 * order: answered() keeps a named reply's body, parsed() ties the parsed document to that body's
 * route, and learn() finds which part of the document was decoded and stores its shape. answer()
 * then runs repairedToShape() on each stored part and caches the outcome by route and body. The
 * free functions do the JSON work on paths of keys and indices. The callbacks and lookups share
 * their lists under m_lock, because parsing and decoding may happen on other threads.
 */
#include "ReplyShapes.h"

#include "Shared/DecodingError.h"
#include "Shared/JSONDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace Pelorin::Test {

namespace {
const QString walkDate = u"2026-01-01T00:00:00Z"_s;
} // namespace

// QJsonDocument holds an object or an array, so a scalar needs the detour below: true is written
// as [true], mid(1) leaves true], and chopped(1) leaves true. An undefined value comes out as
// null, because a QJsonArray stores it so.
QByteArray bytesOf(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: the one element of an array, unwrapped.
    return QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

std::optional<QJsonValue> jsonOf(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Never fails: a missing key, an index out of range or a step into a scalar gives an undefined
// value, and the remaining steps stay undefined. A numeric step is an index only where an array
// stands; in an object it is looked up as a key.
QJsonValue valueAt(const QJsonValue &root, const QStringList &path)
{
    QJsonValue value = root;
    for (const QString &key : path) {
        bool index = false;
        const int at = key.toInt(&index);
        value = index && value.isArray() ? value.toArray().at(at) : value.toObject().value(key);
    }
    return value;
}

// Works on copies: each level takes one step off the path, rebuilds its own array or object around
// the changed child and returns it, so `root` itself is untouched.
QJsonValue withValueAt(const QJsonValue &root, QStringList path, const QJsonValue &value)
{
    if (path.isEmpty())
        return value;
    const QString key = path.takeFirst();
    bool index = false;
    const int at = key.toInt(&index);
    if (index && root.isArray() && at >= 0) {
        QJsonArray array = root.toArray();
        // Pads with empty objects up to the index: index 2 in a list of one row appends two, and
        // the last of them is then replaced.
        while (array.size() <= at)
            array.append(QJsonObject());
        array[at] = withValueAt(array.at(at), path, value);
        return array;
    }
    // Anything but an object turns into an empty one here, so a scalar or null in the middle of
    // the path gives way to an object holding the next key.
    QJsonObject object = root.toObject();
    object.insert(key, withValueAt(object.value(key), path, value));
    return object;
}

// A value that can't be parsed back from its bytes counts as refused too.
bool refuses(const RunnerClient::ReplyShape &shape, const QJsonValue &value)
{
    const std::optional<JSONValue> json = JSONValue::parse(bytesOf(value));
    return !json || shape(*json).has_value();
}

ShapeRead readAs(const RunnerClient::ReplyShape &shape, const JSONValue &value, std::type_index type)
{
    ShapeRead out;
    // The watch has to exist before the shape runs. Records read well are counted even when the
    // shape as a whole then refuses the value.
    const JSONDecoder::RecordWatch watch([&](const std::type_info &read, const JSONValue &, bool well) {
        if (well && std::type_index(read) == type)
            ++out.read;
    });
    out.refused = shape(value).has_value();
    return out;
}

namespace {

// Where `part` lies in `value` (the keys and indices to it), when it is one of its parts.
bool pathTo(const JSONValue &value, const JSONValue &part, QStringList &path)
{
    // Depth first, adding to `path` on the way down and taking each step off again when it leads
    // nowhere. On false the path is as the caller passed it; on true it holds the whole way to the
    // part.
    if (JSONValue::same(value, part))
        return true;
    if (value.isObject()) {
        for (const QString &key : value.keys()) {
            path.append(key);
            if (pathTo(value[key], part, path))
                return true;
            path.removeLast();
        }
    } else if (value.isArray()) {
        for (qsizetype i = 0; i < value.count(); ++i) {
            path.append(QString::number(i));
            if (pathTo(value.at(i), part, path))
                return true;
            path.removeLast();
        }
    }
    return false;
}

// The member a path ends in (the list's, for an element).
QString keyOf(const QStringList &path)
{
    // For {"runs", "0"} this skips the index and gives "runs"; a path of indices alone, or an
    // empty one, gives an empty text.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        bool index = false;
        path.at(i).toInt(&index);
        if (!index)
            return path.at(i);
    }
    return {};
}

QString textFor(const QString &key, const QString &id)
{
    const QString lower = key.toLower();
    // The suffixes are matched with their capitals, so "runId" is an id and "valid" is not. The
    // order of the tests matters, since the first match decides.
    if (lower == u"id" || key.endsWith(u"Id") || key.endsWith(u"ID"))
        return id;
    if (key.endsWith(u"At") || lower.contains(u"date") || lower.contains(u"time"))
        return walkDate;
    if (lower.contains(u"url"))
        return u"https://walk.example"_s;
    if (lower.contains(u"email"))
        return u"walk@example.com"_s;
    return u"Walk row"_s;
}

// A missing member's error gives its name but no type here, so the name decides. A wrong guess
// costs a step: "items" ends in "ms" and gets 1, and if the decoder then says it expected an
// array, expectedValue() makes it one.
QJsonValue guessFor(const QString &key, const QString &id)
{
    const QString lower = key.toLower();
    if (key.startsWith(u"is") || key.startsWith(u"has") || lower == u"enabled")
        return true;
    if (lower.endsWith(u"count") || lower.startsWith(u"total") || lower.endsWith(u"ms"))
        return 1;
    return textFor(key, id);
}

// What "Expected … but found …" asks for; nothing when the decoder asks for something else.
std::optional<QJsonValue> expectedValue(const QString &debug, const QString &key, const QString &id)
{
    // "Expected a number but found null" captures "a number". The captured words must equal one of
    // the kinds below exactly, or the caller falls back to candidates().
    static const QRegularExpression expected(u"^Expected (.+) but found"_s);
    const QRegularExpressionMatch match = expected.match(debug);
    if (!match.hasMatch())
        return std::nullopt;
    const QString kind = match.captured(1);
    if (kind == u"a string" || kind == u"an enumeration text")
        return textFor(key, id);
    if (kind == u"a boolean")
        return true;
    if (kind == u"a number" || kind == u"an integer")
        return 1;
    if (kind == u"a date string")
        return walkDate;
    // One empty object rather than an empty list, so that a row's decoder has something to refuse
    // and later steps can fill in the row's members.
    if (kind == u"an array")
        return QJsonArray { QJsonObject() };
    if (kind == u"an object")
        return QJsonObject();
    return std::nullopt;
}

// The texts and numbers a hand-written decoder may take where its rule is its own.
const QList<QJsonValue> &candidates()
{
    // Tried from the front, so the order decides which accepted value a reply ends up with. One
    // path can use up to 34 of the steps given to repairedToShape().
    static const QList<QJsonValue> all { walkDate, u"https://walk.example"_s, u"completed"_s, u"running"_s,
        u"passed"_s, u"failed"_s, u"pending"_s, u"info"_s, u"low"_s, u"high"_s, u"GET"_s, u"chrome"_s,
        u"user"_s, u"manual"_s, u"daily"_s, u"active"_s, u"open"_s, u"success"_s, u"error"_s, u"text"_s,
        u"json"_s, u"0 9 * * *"_s, u"#336699"_s, u"1.0.0"_s, u"00000000-0000-4000-8000-000000000001"_s,
        u"walk@example.com"_s, u"2026-01-01"_s, 1, 0, 200, 0.5, true, QJsonObject(), QJsonArray() };
    return all;
}

} // namespace

// Each step writes the value out, parses it, runs the shape and mends the one error reported, so
// errors are uncovered one after another. The value is returned only by a step whose decoding
// succeeds: with 400 steps, at most 399 repairs can be confirmed.
std::optional<QJsonValue> repairedToShape(
    QJsonValue value, const RunnerClient::ReplyShape &shape, const QString &id, int steps)
{
    QHash<QString, int> tried; // by path: the candidates tried where a decoder's own rule refused
    for (int step = 0; step < steps; ++step) {
        const std::optional<JSONValue> json = JSONValue::parse(bytesOf(value));
        if (!json)
            return std::nullopt;
        const std::optional<DecodingError> error = shape(*json);
        if (!error)
            return value;
        // Without a path there is no place to put a repair.
        if (!error->path)
            return std::nullopt;
        const QStringList path = *error->path;
        switch (error->kind) {
        case DecodingError::Kind::KeyNotFound:
            // The path leads to the object that lacks the member, so the key is added to it: path
            // {"runs", "0"} with key "startedAt" puts a date at runs.0.startedAt.
            value = withValueAt(value, path + QStringList { error->key }, guessFor(error->key, id));
            break;
        case DecodingError::Kind::ValueNotFound:
        case DecodingError::Kind::TypeMismatch: {
            const std::optional<QJsonValue> wanted = expectedValue(error->debugDescription, keyOf(path), id);
            // If the wanted value is already there, the decoder refused it by some other rule.
            // Writing it again would repeat the same error until the steps ran out, so the
            // candidates take over.
            if (wanted && valueAt(value, path) != *wanted) {
                value = withValueAt(value, path, *wanted);
                break;
            }
            // A decoder's own rule: what it takes is guessed.
            int &next = tried[path.join(u'.')];
            // The count is kept by path across steps and shared with the DataCorrupted case, so
            // the search goes on from the next candidate instead of starting over.
            if (next >= candidates().size())
                return std::nullopt;
            value = withValueAt(value, path, candidates().at(next++));
            break;
        }
        case DecodingError::Kind::DataCorrupted: {
            const QString debug = error->debugDescription;
            if (const qsizetype options = debug.indexOf(u"; one of: "); options >= 0) {
                // The marker is 10 characters long, so "; one of: low, high" leaves "low, high"
                // and the first option is "low". If that option is already in place and still
                // refused, the repair gives up.
                const QString first = debug.mid(options + 10).section(u", "_s, 0, 0);
                if (first.isEmpty() || valueAt(value, path) == QJsonValue(first))
                    return std::nullopt;
                value = withValueAt(value, path, first);
                break;
            }
            int &next = tried[path.join(u'.')];
            if (next >= candidates().size())
                return std::nullopt;
            value = withValueAt(value, path, candidates().at(next++));
            break;
        }
        case DecodingError::Kind::Unknown:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Made on the first call, which also installs the observer. That call must come before the
// requests to be learned from, as WalkApp::start() does it.
ReplyShapes &ReplyShapes::instance()
{
    static ReplyShapes shapes;
    return shapes;
}

ReplyShapes::ReplyShapes()
{
    // The callbacks hold `this`, which the single static instance in instance() keeps valid while
    // the walks run.
    RunnerClient::ShapeObserver observer;
    observer.answered = [this](const HttpReply &answer) { answered(answer); };
    observer.parsed = [this](const char *bytes, const JSONValue &value) { parsed(bytes, value); };
    observer.decoded
        = [this](const JSONValue &read, const RunnerClient::ReplyShape &shape) { learn(read, shape); };
    RunnerClient::setShapeObserver(std::move(observer));
}

void ReplyShapes::answered(const HttpReply &answer)
{
    const QByteArray route = answer.header(routeHeader);
    if (route.isEmpty())
        return;
    const QMutexLocker lock(&m_lock);
    // The copied QByteArray shares its storage with the answer's body. That keeps the address
    // parsed() compares from being reused while the entry is in the list; the list holds the
    // newest 64.
    m_bodies.append({ answer.body, QString::fromUtf8(route) });
    if (m_bodies.size() > 64)
        m_bodies.removeFirst();
}

void ReplyShapes::parsed(const char *bytes, const JSONValue &value)
{
    const QMutexLocker lock(&m_lock); // bodies may be parsed off the main thread
    for (qsizetype i = m_bodies.size() - 1; i >= 0; --i) {
        // Compared by address, not content, because several routes may answer with equal bytes.
        if (m_bodies.at(i).first.constData() != bytes)
            continue;
        // Kept alive, so no later answer reuses a document's storage while it is looked for.
        m_recent.append({ value, m_bodies.at(i).second });
        if (m_recent.size() > 64)
            m_recent.removeFirst();
        return;
    }
}

void ReplyShapes::learn(const JSONValue &read, const RunnerClient::ReplyShape &shape)
{
    const QMutexLocker lock(&m_lock); // pages may decode off the main thread
    QString route;
    QStringList path;
    // Newest first, stopping at the first document that holds the value. The path is cleared after
    // each miss so that it belongs to the match alone.
    for (qsizetype i = m_recent.size() - 1; i >= 0 && route.isEmpty(); --i) {
        if (JSONValue::sameDocument(m_recent.at(i).first, read) && pathTo(m_recent.at(i).first, read, path))
            route = m_recent.at(i).second;
        else
            path.clear();
    }
    if (route.isEmpty()) {
        if (qEnvironmentVariableIsSet("WALK_SHAPES"))
            qInfo().noquote() << "read of no answer" << read.keys().mid(0, 6) << read.isArray();
        return;
    }
    QList<Part> &parts = m_parts[route];
    const QString type = QString::fromLatin1(shape.target_type().name());
    const auto known
        = std::find_if(parts.begin(), parts.end(), [&](const Part &p) { return p.path == path; });
    // Another page's reader of a part known teaches only the records it reads it as.
    if (known != parts.end() && known->readers.contains(type))
        return;
    // The records it is read as: a type's first read well, where it sits in the part.
    QList<std::pair<std::type_index, JSONValue>> records;
    bool refused = false;
    {
        // The inner block ends the watch as soon as the shape has run. The shape runs with m_lock
        // held, and QMutex isn't recursive, so it must not lead back into this object on the same
        // thread.
        const JSONDecoder::RecordWatch watch(
            [&](const std::type_info &read, const JSONValue &value, bool well) {
                if (well && std::none_of(records.begin(), records.end(), [&](const auto &r) {
                        return r.first == read;
                    }))
                    records.append({ std::type_index(read), value });
            });
        refused = shape(read).has_value();
    }
    // Taken before emplaceBack(), which may move the list's elements and leave `known` invalid.
    // The part keeps its first reader's shape, the one answer() repairs to; later readers add only
    // their type and new records.
    const bool first = known == parts.end();
    Part &part = first ? parts.emplaceBack(Part { path, shape, type, {}, {} }) : *known;
    part.readers.insert(type);
    for (const auto &[record, value] : std::as_const(records)) {
        QStringList at;
        // The path is relative to the part, not to the reply. A record that can't be found inside
        // the part is left out.
        if (std::none_of(part.records.begin(), part.records.end(),
                [&](const RecordRead &r) { return r.type == record; })
            && pathTo(read, value, at))
            part.records.append({ record, at, shape });
    }
    if (qEnvironmentVariableIsSet("WALK_SHAPES")) {
        QStringList named;
        for (const RecordRead &record : part.records)
            named.append(QString::fromLatin1(record.type.name()) + u'@' + record.path.join(u'.'));
        qInfo().noquote() << "learned" << route << path.join(u'.') << named.join(u' ');
    }
    // A further reader changes neither the part's path nor its shape, so the cached answers still
    // hold.
    if (!first)
        return;
    // A route's first read of a part is of its usual answer, never of a fault planted in it.
    if (!refused)
        learnIds(read);
    // What the route answered before is read another way now.
    for (auto it = m_answers.begin(); it != m_answers.end();) {
        // The newline ends the route in the key, so learning "GET /api/run" leaves the answers of
        // "GET /api/runs" alone.
        if (it.key().startsWith(route + u'\n'))
            it = m_answers.erase(it);
        else
            ++it;
    }
}

// Takes no lock itself: learn() calls it with m_lock held. Lists count as levels too, so in
// {"runs":[{"id":"w1"}]} the row is at depth 2, and values deeper than 5 are skipped.
void ReplyShapes::learnIds(const JSONValue &value, int depth)
{
    if (depth > 5)
        return;
    if (value.isArray()) {
        // Each list's rows are alike: the first two name the ids its rows have.
        for (qsizetype i = 0; i < std::min<qsizetype>(value.count(), 2); ++i)
            learnIds(value.at(i), depth + 1);
        return;
    }
    if (!value.isObject())
        return;
    for (const auto &[key, member] : value.members()) {
        // Numbers are kept as text, 7 as "7", so that idNamed() can compare them with the segments
        // of a route.
        if (key == u"id" || key.endsWith(u"Id")) {
            if (const std::optional<QString> text = member.string(); text && !text->isEmpty())
                m_ids.insert(*text);
            else if (const std::optional<qint64> number
                = member.isNumber() ? member.intValue() : std::nullopt)
                m_ids.insert(QString::number(*number));
        } else if (member.isObject() || member.isArray()) {
            learnIds(member, depth + 1);
        }
    }
}

QString ReplyShapes::idNamed(const QString &route) const
{
    const QMutexLocker lock(&m_lock);
    // "GET /api/runs/w1?limit=5" loses its query, then its method, and splits into api, runs and
    // w1. Segments are decoded only after the split, so an encoded slash stays inside its segment.
    const QStringList segments = route.section(u'?', 0, 0).section(u' ', -1).split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = segments.size() - 1; i >= 0; --i)
        if (const QString segment = QUrl::fromPercentEncoding(segments.at(i).toUtf8());
            m_ids.contains(segment))
            return segment;
    return {};
}

std::optional<QByteArray> ReplyShapes::answer(const QString &route, const QByteArray &body)
{
    const QMutexLocker lock(&m_lock);
    // Not cached: a route with nothing learned yet may be learned by the time it is asked for
    // again.
    const auto parts = m_parts.constFind(route);
    if (parts == m_parts.constEnd())
        return std::nullopt;
    // The cache also keeps empty results, so a body that needs no repair or can't be repaired
    // isn't worked through again until a new part of the route is learned.
    const QString key = route + u'\n' + QString::number(qHash(body));
    if (const auto known = m_answers.constFind(key); known != m_answers.constEnd())
        return *known;
    std::optional<QByteArray> out;
    if (std::optional<QJsonValue> value = jsonOf(body)) {
        // The last such segment wins: "/api/projects/w1/runs/w2" gives new ids the text "w2", and
        // a route without one gives "w1". The lookahead leaves the slash unread, so ids in
        // neighbouring segments both match.
        static const QRegularExpression ids(u"/(w\\d+)(?=/|$|\\?)"_s);
        QString id = u"w1"_s;
        for (const QRegularExpressionMatch &match : ids.globalMatch(route))
            id = match.captured(1);
        bool changed = false;
        for (const Part &part : *parts) {
            const QJsonValue was = valueAt(*value, part.path);
            // Each part is repaired in the reply as the parts before it left it. A part that can't
            // be repaired stays as it is and doesn't stop the others.
            const std::optional<QJsonValue> repaired = repairedToShape(was, part.shape, id);
            if (!repaired && qEnvironmentVariableIsSet("WALK_SHAPES"))
                qInfo().noquote() << "no shape met for" << route << part.path.join(u'.');
            if (repaired && *repaired != was) {
                value = withValueAt(*value, part.path, *repaired);
                changed = true;
                // Counts repairs made, not distinct parts: the same part counts again for another
                // body, or once a newly learned part has cleared the route's cache.
                ++m_repaired;
            }
        }
        // Without a change the result stays empty, and the caller sends its own body as it was.
        if (changed)
            out = bytesOf(*value);
        if (qEnvironmentVariableIsSet("WALK_SHAPES"))
            qInfo().noquote() << "answered" << route << (changed ? "repaired" : "as it was");
    }
    m_answers.insert(key, out);
    return out;
}

// Returns a copy taken under the lock, so the caller can go through it while other threads go on
// learning. An unknown route gives an empty list.
QList<ReplyShapes::Part> ReplyShapes::parts(const QString &route) const
{
    const QMutexLocker lock(&m_lock);
    return m_parts.value(route);
}

// A shape read on two routes counts twice, since parts are kept by route.
int ReplyShapes::learned() const
{
    const QMutexLocker lock(&m_lock);
    int count = 0;
    for (const QList<Part> &parts : m_parts)
        count += int(parts.size());
    return count;
}

} // namespace Pelorin::Test
