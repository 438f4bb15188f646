#pragma once
// Turns under a key, so edits of one thing (a suite) run one after another.
#include "TestingKit/ParkedWaiters.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

namespace Pelorin {

// What the waiters of a KeyedTurns share with it; it outlives its owner while someone waits.
class KeyedTurnsState : public ParkedWaiters
{
    Q_OBJECT
public:
    QSet<QString> busy;
    bool alive = true;
};

// Work under one key (a suite's edits) runs one piece after another: take() waits until the piece
// before it has given the key back. Destroying the owner releases whoever waits, on a later turn,
// and their take() returns false. Main thread.
class KeyedTurns
{
public:
    KeyedTurns();
    ~KeyedTurns();
    KeyedTurns(const KeyedTurns &) = delete;
    KeyedTurns &operator=(const KeyedTurns &) = delete;

    // True once the key is this caller's; false when the owner went away meanwhile.
    QCoro::Task<bool> take(QString key);
    void giveBack(const QString &key);

private:
    static QCoro::Task<bool> take(std::shared_ptr<KeyedTurnsState> state, QString key);

    std::shared_ptr<KeyedTurnsState> m_state;
};

} // namespace Pelorin
