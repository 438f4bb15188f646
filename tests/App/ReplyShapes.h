#pragma once
// What each route of the walks' fake runner is read as, learned from the program's own decoding, so
// the fake answers every route with rows the page reads, with no list of members kept in a test.
//
// The fake stamps each object of a reply with its route and where in the reply the object sits
// (stamped()). When a page decodes a stamped part (RunnerClient::decode), the shape it decoded with is
// kept for that route and part; from then on the route's reply is repaired until each part the program
// read decodes as that shape (answer()): what a shape requires is added, what is of the wrong type is
// made of the right one, and what the shared reply holds besides stays. A shape that can't be met (an
// enumeration's text never guessed) leaves the reply as it was.
//
// One per process, for every walk class the process runs; main thread, but for what the program
// decodes off it.
#include "Runner/RunnerClient.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace Pelorin::Test {

class ReplyShapes
{
public:
    static ReplyShapes &instance();

    // `body` (JSON) with each object stamped with `route` and its place in the reply.
    QByteArray stamped(const QByteArray &body, const QString &route);
    // What `route` answers instead of `body`: `body` repaired to the shapes learned for the route, or
    // nothing when none is learned or none could be met.
    std::optional<QByteArray> answer(const QString &route, const QByteArray &body);

    // How many parts of replies the walks read as a shape of the program's, and how many of them were
    // repaired so that they decode.
    int learned() const;
    int repaired() const { return m_repaired; }

private:
    ReplyShapes();
    void learn(const JSONValue &reply, const RunnerClient::ReplyShape &shape);

    struct Part
    {
        QStringList path; // where in the reply the decoded part sits
        RunnerClient::ReplyShape shape;
    };
    QHash<QString, QList<Part>> m_parts; // by route
    QHash<QString, std::optional<QByteArray>> m_answers; // by route and body
    QHash<QString, QByteArray> m_stamped; // by route and body
    int m_repaired = 0;
    mutable QMutex m_lock;
};

// `value` repaired until `shape` decodes it, or nothing when it can't be (at most `steps` tries).
// `id`: the text an id is given.
std::optional<QJsonValue> repairedToShape(QJsonValue value, const RunnerClient::ReplyShape &shape,
    const QString &id = QStringLiteral("w1"), int steps = 400);

} // namespace Pelorin::Test
