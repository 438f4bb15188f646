#pragma once
// What each route of the walks' fake runner is read as, learned from the program's own decoding, so
// the fake answers every route with rows the page reads, with no list of members kept in a test.
//
// The fake names each answer's route in a header (routeHeader). The program tells of each answer, of
// each body it parses, and of each value it decodes with the shape it decoded it with
// (RunnerClient::ShapeObserver): a value that is a part of a named answer teaches that route's part
// its shape. From then on the
// route's reply is repaired until each part the program read decodes as that shape (answer()): what
// a shape requires is added, what is of the wrong type is made of the right one, and what the shared
// reply holds besides stays. A shape that can't be met (an enumeration's text never guessed) leaves
// the reply as it was.
//
// One per process, for every walk class the process runs; main thread, but for what the program
// decodes off it.
#include "Runner/RunnerClient.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <typeindex>

namespace Pelorin::Test {

class ReplyShapes
{
public:
    static ReplyShapes &instance();

    static constexpr const char *routeHeader = "X-Walk-Route";

    // What `route` answers instead of `body`: `body` repaired to the shapes learned for the route, or
    // nothing when none is learned or none could be met.
    std::optional<QByteArray> answer(const QString &route, const QByteArray &body);

    // How many parts of replies the walks read as a shape of the program's, and how many of them were
    // repaired so that they decode.
    int learned() const;
    int repaired() const { return m_repaired; }

    // A record the program read in a part, by its type, and the reader that read it.
    struct RecordRead
    {
        std::type_index type;
        QStringList path; // where in the part the first one read sits
        RunnerClient::ReplyShape shape;
    };
    struct Part
    {
        QStringList path; // where in the reply the decoded part sits
        RunnerClient::ReplyShape shape;
        QString type; // the type it decodes as: one per shape, whichever route reads it
        QList<RecordRead> records; // the records read in it, a type's first, by any reader
        QSet<QString> readers; // the types of the readers that read it
    };
    // The parts learned of `route`'s reply so far.
    QList<Part> parts(const QString &route) const;

    // The id `route` names: its last path segment that is an id the program decoded (a record's "id"
    // or "…Id", text or number, in a reply read well), as its text; empty when none is.
    QString idNamed(const QString &route) const;

private:
    ReplyShapes();
    void answered(const HttpReply &answer);
    void parsed(const char *bytes, const JSONValue &value);
    void learn(const JSONValue &read, const RunnerClient::ReplyShape &shape);
    void learnIds(const JSONValue &value, int depth = 0);

    QHash<QString, QList<Part>> m_parts; // by route
    QHash<QString, std::optional<QByteArray>> m_answers; // by route and body
    QList<std::pair<QByteArray, QString>> m_bodies; // the answers' bodies last named, newest last
    QList<std::pair<JSONValue, QString>> m_recent; // the answers parsed last, newest last, by route
    QSet<QString> m_ids; // the ids decoded, as text
    int m_repaired = 0;
    mutable QMutex m_lock;
};

// `value` repaired until `shape` decodes it, or nothing when it can't be (at most `steps` tries).
// `id`: the text an id is given.
std::optional<QJsonValue> repairedToShape(QJsonValue value, const RunnerClient::ReplyShape &shape,
    const QString &id = QStringLiteral("w1"), int steps = 400);

// The value at `path` in `root` (keys, and indices of arrays), and `root` with `value` put there.
QJsonValue valueAt(const QJsonValue &root, const QStringList &path);
QJsonValue withValueAt(const QJsonValue &root, QStringList path, const QJsonValue &value);
QByteArray bytesOf(const QJsonValue &value);
// Whether `shape` refuses `value`.
bool refuses(const RunnerClient::ReplyShape &shape, const QJsonValue &value);

// How `shape` reads `value`: whether it refuses it, and how many records of `type` it read well.
struct ShapeRead
{
    bool refused = false;
    int read = 0;
};
ShapeRead readAs(const RunnerClient::ReplyShape &shape, const JSONValue &value, std::type_index type);

} // namespace Pelorin::Test
