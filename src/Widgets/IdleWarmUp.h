#pragma once
// Process-wide caches a view would otherwise fill on its first open (font engines and their
// shaping, rendered symbols), filled once the first window is on screen: one small step per turn
// of the event loop, so the user's input is handled between any two of them. Main thread.
#include <QList>

#include <functional>

namespace Pelorin::IdleWarmUp {

using Step = std::function<void()>;

// Queues `steps` after those already waiting; each runs on its own turn of the event loop.
void schedule(QList<Step> steps);
// Whether every step queued so far has run.
bool isIdle();

} // namespace Pelorin::IdleWarmUp
