#pragma once
// The live activity lines of Auto Testing sessions. The runner keeps none of its "auto_test_log"
// lines, so the client collects them: one store per runner account (a read store of its owner,
// RunnerAuth::account(), gone when another account signs in), listening from its first start(), keeping per
// session id the newest `capacity` lines in arrival order (never sorted by their time). Lines sent before the
// store listened are never seen. It keeps the `sessionCapacity` sessions heard from last (a session's first
// line may push out the one quiet the longest), and a message longer than `lineLength` characters ends in an
// ellipsis (a session's 2,000 lines of a megabyte each would not fit in memory). Each line holds the form its
// row draws, made once when it arrives.
//
// A line without a usable "sessionId" (null, an array or an object) is dropped; a number or boolean
// id files the line under its text ("7"). Missing "level" reads "info", "message" the empty text,
// "timestamp" the arrival time on the application's clock.
//
// Main thread only. Every accepted line emits lineAdded once.
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>
#include <optional>

namespace Pelorin {

class AppModel;
class Clock;
class EventStream;
class EventSubscription;

struct AutoTestLogEntry
{
    QUuid id;
    QString level;
    Outside message;
    std::optional<QString> phase;
    QDateTime timestamp;
    // What the activity list draws of the message: its first lines, bounded once here, never per paint.
    ShownText shownMessage;

    friend bool operator==(const AutoTestLogEntry &, const AutoTestLogEntry &) = default;
};

class AutoTestLogStore : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype capacity = 2000;
    static constexpr qsizetype sessionCapacity = 50;
    static constexpr qsizetype lineLength = 1000;

    AutoTestLogStore(EventStream &events, Clock &clock, QObject *parent = nullptr);
    ~AutoTestLogStore() override;

    // The signed-in runner account's store: made on first use.
    static AutoTestLogStore &of(AppModel &app);

    // Starts the listener unless it runs already; returns at once.
    void start();
    bool isListening() const { return m_listening; }

    // A session's lines, oldest first; empty for a session not heard of.
    QList<AutoTestLogEntry> lines(const QString &sessionId) const { return m_logs.value(sessionId); }
    qsizetype count(const QString &sessionId) const;
    const QHash<QString, QList<AutoTestLogEntry>> &logs() const { return m_logs; }

    // One "auto_test_log" payload: adds one line or nothing.
    void append(const JSONValue &payload);

Q_SIGNALS:
    // One line was added at the end of a session's list; `droppedFirst` when the oldest line went.
    void lineAdded(const QString &sessionId, bool droppedFirst);
    // A session's lines were let go to make room for another session's.
    void sessionDropped(const QString &sessionId);

private:
    QCoro::Task<> listen(EventSubscription events, CancellationToken cancel);

    EventStream &m_events;
    Clock &m_clock;
    QHash<QString, QList<AutoTestLogEntry>> m_logs;
    QStringList m_heard; // the session ids, the one heard from longest ago first
    bool m_listening = false;
    TaskRunner m_listener;
};

} // namespace Pelorin
