#include "ReplyShapes.h"

#include "Shared/DecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Pelorin::Test {

namespace {

constexpr QLatin1StringView stampKey("walkPart");
const QString walkDate = u"2026-01-01T00:00:00Z"_s;

QByteArray bytesOf(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: the one element of an array, unwrapped.
    return QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

std::optional<QJsonValue> parsed(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QJsonValue valueAt(const QJsonValue &root, QStringList path)
{
    QJsonValue value = root;
    for (const QString &key : path) {
        bool index = false;
        const int at = key.toInt(&index);
        value = index && value.isArray() ? value.toArray().at(at) : value.toObject().value(key);
    }
    return value;
}

QJsonValue withValueAt(const QJsonValue &root, QStringList path, const QJsonValue &value)
{
    if (path.isEmpty())
        return value;
    const QString key = path.takeFirst();
    bool index = false;
    const int at = key.toInt(&index);
    if (index && root.isArray() && at >= 0) {
        QJsonArray array = root.toArray();
        while (array.size() <= at)
            array.append(QJsonObject());
        array[at] = withValueAt(array.at(at), path, value);
        return array;
    }
    QJsonObject object = root.toObject();
    object.insert(key, withValueAt(object.value(key), path, value));
    return object;
}

QJsonValue stampedValue(const QJsonValue &value, const QString &stamp, const QString &path)
{
    const auto inner = [&](const QString &key) { return path.isEmpty() ? key : path + u'.' + key; };
    if (value.isArray()) {
        QJsonArray out;
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            out.append(stampedValue(array.at(i), stamp, inner(QString::number(i))));
        return out;
    }
    if (!value.isObject())
        return value;
    QJsonObject out;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue member = it.value();
        out.insert(it.key(),
            member.isObject() || member.isArray() ? stampedValue(member, stamp, inner(it.key())) : member);
    }
    out.insert(stampKey, QString(stamp + path));
    return out;
}

// The member a path ends in (the list's, for an element).
QString keyOf(const QStringList &path)
{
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
    if (kind == u"an array")
        return QJsonArray { QJsonObject() };
    if (kind == u"an object")
        return QJsonObject();
    return std::nullopt;
}

// The texts and numbers a hand-written decoder may take where its rule is its own.
const QList<QJsonValue> &candidates()
{
    static const QList<QJsonValue> all { walkDate, u"https://walk.example"_s, u"completed"_s, u"running"_s,
        u"passed"_s, u"failed"_s, u"pending"_s, u"info"_s, u"low"_s, u"high"_s, u"GET"_s, u"chrome"_s,
        u"user"_s, u"manual"_s, u"daily"_s, u"active"_s, u"open"_s, u"success"_s, u"error"_s, u"text"_s,
        u"json"_s, u"0 9 * * *"_s, u"#336699"_s, u"1.0.0"_s, u"00000000-0000-4000-8000-000000000001"_s,
        u"walk@example.com"_s, u"2026-01-01"_s, 1, 0, 200, 0.5, true, QJsonObject(), QJsonArray() };
    return all;
}

} // namespace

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
        if (!error->path)
            return std::nullopt;
        const QStringList path = *error->path;
        switch (error->kind) {
        case DecodingError::Kind::KeyNotFound:
            value = withValueAt(value, path + QStringList { error->key }, guessFor(error->key, id));
            break;
        case DecodingError::Kind::ValueNotFound:
        case DecodingError::Kind::TypeMismatch: {
            const std::optional<QJsonValue> wanted = expectedValue(error->debugDescription, keyOf(path), id);
            if (wanted && valueAt(value, path) != *wanted) {
                value = withValueAt(value, path, *wanted);
                break;
            }
            // A decoder's own rule: what it takes is guessed.
            int &next = tried[path.join(u'.')];
            if (next >= candidates().size())
                return std::nullopt;
            value = withValueAt(value, path, candidates().at(next++));
            break;
        }
        case DecodingError::Kind::DataCorrupted: {
            const QString debug = error->debugDescription;
            if (const qsizetype options = debug.indexOf(u"; one of: "); options >= 0) {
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

ReplyShapes &ReplyShapes::instance()
{
    static ReplyShapes shapes;
    return shapes;
}

ReplyShapes::ReplyShapes()
{
    RunnerClient::setShapeObserver(
        [this](const JSONValue &reply, const RunnerClient::ReplyShape &shape) { learn(reply, shape); });
}

QByteArray ReplyShapes::stamped(const QByteArray &body, const QString &route)
{
    const QString key = route + u'\n' + QString::number(qHash(body));
    if (const auto known = m_stamped.constFind(key); known != m_stamped.constEnd())
        return *known;
    const std::optional<QJsonValue> value = parsed(body);
    const QByteArray out = value ? bytesOf(stampedValue(*value, route + u'#', {})) : body;
    m_stamped.insert(key, out);
    return out;
}

void ReplyShapes::learn(const JSONValue &reply, const RunnerClient::ReplyShape &shape)
{
    const QMutexLocker lock(&m_lock); // pages may decode off the main thread
    // The part's stamp: its own, or its first element's for a list.
    bool list = false;
    std::optional<QString> stamp = reply[QString(stampKey)].string();
    if (!stamp && reply.isArray()) {
        stamp = reply[0][QString(stampKey)].string();
        list = true;
    }
    if (!stamp) {
        if (qEnvironmentVariableIsSet("WALK_SHAPES"))
            qInfo().noquote() << "unstamped" << reply.keys().mid(0, 6) << reply.isArray();
        return;
    }
    const QString route = stamp->section(u'#', 0, -2);
    QStringList path = stamp->section(u'#', -1).split(u'.', Qt::SkipEmptyParts);
    if (list && !path.isEmpty())
        path.removeLast();
    QList<Part> &parts = m_parts[route];
    for (const Part &part : parts) {
        if (part.path == path)
            return;
    }
    parts.append({ path, shape });
    if (qEnvironmentVariableIsSet("WALK_SHAPES"))
        qInfo().noquote() << "learned" << route << path.join(u'.');
    // What the route answered before is read another way now.
    for (auto it = m_answers.begin(); it != m_answers.end();) {
        if (it.key().startsWith(route + u'\n'))
            it = m_answers.erase(it);
        else
            ++it;
    }
}

std::optional<QByteArray> ReplyShapes::answer(const QString &route, const QByteArray &body)
{
    const QMutexLocker lock(&m_lock);
    const auto parts = m_parts.constFind(route);
    if (parts == m_parts.constEnd())
        return std::nullopt;
    const QString key = route + u'\n' + QString::number(qHash(body));
    if (const auto known = m_answers.constFind(key); known != m_answers.constEnd())
        return *known;
    std::optional<QByteArray> out;
    if (std::optional<QJsonValue> value = parsed(body)) {
        static const QRegularExpression ids(u"/(w\\d+)(?=/|$|\\?)"_s);
        QString id = u"w1"_s;
        for (const QRegularExpressionMatch &match : ids.globalMatch(route))
            id = match.captured(1);
        bool changed = false;
        for (const Part &part : *parts) {
            const QJsonValue was = valueAt(*value, part.path);
            const std::optional<QJsonValue> repaired = repairedToShape(was, part.shape, id);
            if (!repaired && qEnvironmentVariableIsSet("WALK_SHAPES"))
                qInfo().noquote() << "no shape met for" << route << part.path.join(u'.');
            if (repaired && *repaired != was) {
                value = withValueAt(*value, part.path, *repaired);
                changed = true;
                ++m_repaired;
            }
        }
        if (changed)
            out = bytesOf(*value);
        if (qEnvironmentVariableIsSet("WALK_SHAPES"))
            qInfo().noquote() << "answered" << route << (changed ? "repaired" : "as it was");
    }
    m_answers.insert(key, out);
    return out;
}

int ReplyShapes::learned() const
{
    const QMutexLocker lock(&m_lock);
    int count = 0;
    for (const QList<Part> &parts : m_parts)
        count += int(parts.size());
    return count;
}

} // namespace Pelorin::Test
