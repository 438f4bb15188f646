#include "EventSteps.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMetaEnum>
#include <QThread>

#include <chrono>
#include <time.h>
#include <vector>

namespace Pelorin::Test {

namespace {

EventSteps *active = nullptr;

// One delivery under way. A step's: where it started in CPU time, at which loop level, and what
// loops nested in it ran. Every delivery's: its wall-clock start and its longest delivery inside,
// to name what took the time.
struct Frame
{
    qint64 start = 0;
    int loopLevel = 0;
    qint64 nested = 0;
    bool scope = false; // a Scope: every delivery inside it is a step of its own
    bool step = false;
    bool notOurs = false;
    qint64 wallStart = 0;
    const QMetaObject *receiver = nullptr;
    const QMetaObject *receiverParent = nullptr;
    QString receiverName;
    int type = 0;
    qint64 heaviestNs = 0;
    QString heaviest; // "QLabel#name Paint > …"
};

qint64 wallNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An event type's name, looked up once: the enumeration is searched from its start.
const QString &typeName(int type)
{
    static QHash<int, QString> names;
    auto it = names.find(type);
    if (it == names.end()) {
        const char *key = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        it = names.insert(type, key ? QString::fromLatin1(key) : QString::number(type));
    }
    return *it;
}

QString named(const Frame &frame)
{
    QString name = QString::fromLatin1(frame.receiver ? frame.receiver->className() : "");
    if (!frame.receiverName.isEmpty())
        name += u'#' + frame.receiverName;
    // A viewport, a scroll bar: told by what holds it.
    if (frame.receiverName.startsWith(u"qt_") && frame.receiverParent)
        name += u" of " + QString::fromLatin1(frame.receiverParent->className());
    return name + u' ' + typeName(frame.type);
}

std::vector<Frame> &frames()
{
    static std::vector<Frame> stack;
    return stack;
}

qint64 cpuNow()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The step's own time; what it took goes to the step it is nested in, which does not count it.
// A delivery that is no step of its own names itself to the one it is in, when it took longest.
// A step in no other that took less wall-clock time than `unnoted` took less CPU time too: its
// own is not read (0).
qint64 finish(Frame &done, qint64 unnoted = 0)
{
    done = std::move(frames().back());
    frames().pop_back();
    if (!done.step) {
        const qint64 wall = wallNow() - done.wallStart;
        if (!frames().empty() && wall > frames().back().heaviestNs) {
            frames().back().heaviestNs = wall;
            frames().back().heaviest
                = named(done) + (done.heaviest.isEmpty() ? QString() : u" > " + done.heaviest);
        }
        return 0;
    }
    if (frames().empty() && wallNow() - done.wallStart < unnoted)
        return 0;
    const qint64 total = cpuNow() - done.start;
    if (!frames().empty())
        frames().back().nested += total;
    return total - done.nested;
}

} // namespace

EventSteps::EventSteps(qint64 limitNs)
    : m_limit(limitNs)
{
    Q_ASSERT(!active);
    active = this;
}

EventSteps::~EventSteps()
{
    active = nullptr;
}

void EventSteps::note(qint64 ns, const QString &what)
{
    ++m_count;
    if (ns <= m_longest.ns && ns <= m_limit)
        return;
    const Step step { ns, m_context, what };
    if (ns > m_longest.ns)
        m_longest = step;
    if (ns > m_limit)
        m_over.append(step);
}

bool EventSteps::timedDelivery(QObject *receiver, QEvent *event, Deliver deliver, void *context)
{
    if (!active || !onMainThread())
        return deliver(context, receiver, event);
    const int level = QThread::currentThread()->loopLevel();
    const bool starts = frames().empty() || frames().back().scope || level > frames().back().loopLevel;
    // Read before: the delivery may delete the receiver.
    Frame frame;
    frame.loopLevel = starts ? level : frames().back().loopLevel;
    frame.step = starts;
    frame.receiver = receiver ? receiver->metaObject() : nullptr;
    frame.receiverName = receiver ? receiver->objectName() : QString();
    frame.receiverParent = receiver && receiver->parent() ? receiver->parent()->metaObject() : nullptr;
    frame.notOurs = starts && active->m_notOurs && active->m_notOurs(receiver);
    frame.type = int(event->type());
    frame.wallStart = wallNow();
    frame.start = starts ? cpuNow() : 0;
    frames().push_back(std::move(frame));
    const bool result = deliver(context, receiver, event);
    Frame done;
    if (!starts) {
        finish(done);
        return result;
    }
    // Most steps are shorter than the longest so far: named only when noted.
    const qint64 own = finish(done, active ? std::min(active->m_longest.ns, active->m_limit) : 0);
    // A step is none of the one it happened in (finish() took it off); one not ours is noted nowhere.
    if (!active || done.notOurs)
        return result;
    if (own <= active->m_longest.ns && own <= active->m_limit)
        ++active->m_count;
    else
        active->note(own, done.heaviest.isEmpty() ? named(done) : named(done) + u" > " + done.heaviest);
    return result;
}

EventSteps::Scope::Scope(const QString &what)
    : m_what(what)
    , m_open(active && onMainThread())
{
    if (m_open) {
        Frame frame;
        frame.start = cpuNow();
        frame.loopLevel = QThread::currentThread()->loopLevel();
        frame.scope = frame.step = true;
        frames().push_back(std::move(frame));
    }
}

EventSteps::Scope::~Scope()
{
    if (!m_open)
        return;
    Frame done;
    const qint64 own = finish(done);
    if (active)
        active->note(own, done.heaviest.isEmpty() ? m_what : m_what + u" > " + done.heaviest);
}

} // namespace Pelorin::Test
