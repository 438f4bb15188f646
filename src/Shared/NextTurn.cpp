#include "NextTurn.h"

#include <QCoreApplication>
#include <QPointer>
#include <map>

namespace Pelorin {

namespace {

struct Pending
{
    quint64 nextId = 1;
    std::map<quint64, std::function<void()>> jobs;
    QPointer<QCoreApplication> drainsAtExitOf;

    // Runs one job if it is still waiting; false when it ran already.
    bool run(quint64 id)
    {
        auto node = jobs.extract(id);
        if (node.empty())
            return false;
        node.mapped()();
        return true;
    }
};

Pending &pending()
{
    static Pending state;
    return state;
}

// Jobs may queue more jobs while they run; those run here too, there is no later turn.
void drainAtExit()
{
    auto &state = pending();
    // Qt calls each exit routine once: a job queued after this one ran (by another exit routine)
    // registers it again.
    state.drainsAtExitOf = nullptr;
    while (!state.jobs.empty())
        state.run(state.jobs.begin()->first);
}

} // namespace

void runOnNextTurn(std::function<void()> job)
{
    auto &state = pending();
    auto *app = QCoreApplication::instance();
    if (!app) {
        // No loop to wait for: the application is gone or not yet made.
        job();
        return;
    }
    if (state.drainsAtExitOf != app) {
        state.drainsAtExitOf = app;
        qAddPostRoutine(drainAtExit);
    }
    const quint64 id = state.nextId++;
    state.jobs.emplace(id, std::move(job));
    QMetaObject::invokeMethod(
        app, [id] { pending().run(id); }, Qt::QueuedConnection);
}

} // namespace Pelorin
