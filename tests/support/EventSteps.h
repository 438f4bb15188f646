#pragma once
// The main thread's steps, timed while an EventSteps lives: each event's delivery, from its start to
// its end, counts as one step of the program's (a click's handling, a reply's, a layout's, a paint).
// Timed in the thread's CPU time, so another process's load or a wait in the kernel is not counted,
// and less what event loops nested in it ran (a dialog's exec), whose events are steps of their own.
// A delivery inside another at the same loop level (a sendEvent, a layout's resize) is part of it.
// Main thread only; the test main delivers every event through timedDelivery().
//
//   Test::EventSteps steps(100'000'000);       // notes steps over 100 ms
//   ... walk ...
//   for (const auto &step : steps.overLimit()) ...
#include <QList>
#include <QString>
#include <functional>

class QEvent;
class QObject;

namespace Pelorin::Test {

class EventSteps
{
public:
    struct Step
    {
        qint64 ns = 0;
        QString context; // where the test was
        QString what; // the receiver's class and the event's type, or the scope's name
    };

    explicit EventSteps(qint64 limitNs);
    ~EventSteps();
    EventSteps(const EventSteps &) = delete;
    EventSteps &operator=(const EventSteps &) = delete;

    // Named in each step noted from now on: where the test is.
    void setContext(const QString &context) { m_context = context; }
    // Deliveries to receivers this accepts are not the program's (the test's fakes answering): not
    // noted, and not counted in a step they happen inside.
    void setNotOurs(std::function<bool(const QObject *receiver)> notOurs) { m_notOurs = std::move(notOurs); }
    const QList<Step> &overLimit() const { return m_over; }
    const Step &longest() const { return m_longest; }
    quint64 count() const { return m_count; }

    // Code the test runs itself as one step, as a user's action would run it in a delivery: the
    // deliveries inside it (a wait's turns of the loop) are steps of their own, not part of it.
    class Scope
    {
    public:
        explicit Scope(const QString &what);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        QString m_what;
        bool m_open = false;
    };

    // For the test main: `deliver(context, receiver, event)` delivers the event, timed while an
    // EventSteps lives.
    using Deliver = bool (*)(void *context, QObject *receiver, QEvent *event);
    static bool timedDelivery(QObject *receiver, QEvent *event, Deliver deliver, void *context);

private:
    void note(qint64 ns, const QString &what);

    qint64 m_limit;
    QString m_context;
    std::function<bool(const QObject *)> m_notOurs;
    QList<Step> m_over;
    Step m_longest;
    quint64 m_count = 0;
};

} // namespace Pelorin::Test
