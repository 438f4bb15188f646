#pragma once
// Watches a value computed from observed state and hands it to an action when it changes.
//
// The value is recomputed on a later turn of the event loop after any watched signal fires; a burst
// of signals gives one recomputation. The first track() always calls the action; later ones only
// when the value differs from the last one handed over. Main thread. The observer must outlive
// nothing it watches: its connections end with it.
#include <QMetaObject>
#include <QObject>
#include <functional>
#include <optional>

namespace Pelorin {

template<typename T> class StateObserver
{
public:
    StateObserver(std::function<T()> value, std::function<void(const T &)> action)
        : m_value(std::move(value))
        , m_action(std::move(action))
    { }
    StateObserver(const StateObserver &) = delete;
    StateObserver &operator=(const StateObserver &) = delete;

    template<typename Sender, typename Signal> void watch(const Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, &m_context, [this] { schedule(); });
    }
    // For sources that are not a Qt signal of a known type: call the returned function on change.
    std::function<void()> trigger()
    {
        return [this] { schedule(); };
    }
    QObject *context() { return &m_context; }

    void track()
    {
        T value = m_value();
        if (m_last && *m_last == value)
            return;
        m_last = value;
        m_action(value);
    }

private:
    void schedule()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_scheduled = false;
                track();
            },
            Qt::QueuedConnection);
    }

    std::function<T()> m_value;
    std::function<void(const T &)> m_action;
    std::optional<T> m_last;
    bool m_scheduled = false;
    QObject m_context; // the connections' context: they end with the observer
};

} // namespace Pelorin
