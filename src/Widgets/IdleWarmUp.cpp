/*
 * Runs queued steps one at a time from zero-length timers: schedule appends and arms a timer, and
 * each step that returns arms the next. The queue is one static without a lock.
 */
#include "Widgets/IdleWarmUp.h"

#include <QCoreApplication>
#include <QTimer>

namespace Pelorin::IdleWarmUp {

namespace {

struct IdleWarmUpQueue
{
    QList<Step> steps;
    bool turnDue = false;
};

IdleWarmUpQueue &idleWarmUpQueue()
{
    static IdleWarmUpQueue queue;
    return queue;
}

void idleWarmUpNext()
{
    IdleWarmUpQueue &queue = idleWarmUpQueue();
    if (queue.turnDue || queue.steps.isEmpty() || !QCoreApplication::instance())
        return;
    queue.turnDue = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        IdleWarmUpQueue &queue = idleWarmUpQueue();
        queue.turnDue = false;
        if (queue.steps.isEmpty())
            return;
        // Taken off before it runs, so a step may call schedule itself; turnDue then keeps the
        // call below from arming a second timer.
        const Step step = queue.steps.takeFirst();
        step();
        idleWarmUpNext();
    });
}

} // namespace

void schedule(QList<Step> steps)
{
    idleWarmUpQueue().steps.append(std::move(steps));
    idleWarmUpNext();
}

bool isIdle()
{
    const IdleWarmUpQueue &queue = idleWarmUpQueue();
    return queue.steps.isEmpty() && !queue.turnDue;
}

} // namespace Pelorin::IdleWarmUp
