#pragma once
// A value a settings pane shows and edits, declared once: how to read it, how to write it and
// which signal says it changed. It is made from a store key (a Setting<T> in a UserDefaults) or
// from an observable member of a model (a getter, a setter and its change signal); a pane's model
// hands these out and bindTo() (PaneBinding.h) ties each to its control both ways, so no option
// is wired by hand in several places.
//
//   PaneValue<bool> notify = PaneValue<bool>::setting(defaults, Notifier::enabledSetting);
//   PaneChoice<Appearance> look { PaneValue<Appearance>::member(&app, &AppModel::appearance,
//       &AppModel::setAppearance, &AppModel::appearanceChanged), { { Appearance::Dark, "Dark" }, … } };
//
// A cheap copyable value. The objects it reads must outlive the controls bound to it (the binding
// ends with the control). Main thread.
#include "Shared/UserDefaults.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <utility>

namespace Pelorin {

template<typename T> class PaneValue
{
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T &)>;
    // Connects `onChange` to the value's change signal for as long as `context` lives.
    using Observer = std::function<QMetaObject::Connection(QObject *context, std::function<void()> onChange)>;

    PaneValue(Getter get, Setter set, Observer observe)
        : m_get(std::move(get))
        , m_set(std::move(set))
        , m_observe(std::move(observe))
    { }

    // A member of `object`: `get` reads it, `set` writes it, `changed` announces a change.
    template<typename Object, typename R, typename A, typename Signal>
    static PaneValue member(Object *object, R (Object::*get)() const, void (Object::*set)(A), Signal changed)
    {
        return PaneValue([object, get] { return T((object->*get)()); },
            [object, set](const T &value) { (object->*set)(value); },
            [object, changed](QObject *context, std::function<void()> onChange) {
                return QObject::connect(object, changed, context, std::move(onChange));
            });
    }

    // A key of `store` with its default.
    static PaneValue setting(UserDefaults &store, const Setting<T> &setting)
    {
        return PaneValue([store = &store, setting] { return store->get(setting); },
            [store = &store, setting](const T &value) { store->set(setting, value); },
            [store = &store, setting](QObject *context, std::function<void()> onChange) {
                return QObject::connect(store, &UserDefaults::changed, context,
                    [key = setting.name(), onChange = std::move(onChange)](const QString &changed) {
                        if (changed == key)
                            onChange();
                    });
            });
    }

    T get() const { return m_get(); }
    void set(const T &value) const { m_set(value); }
    QMetaObject::Connection observe(QObject *context, std::function<void()> onChange) const
    {
        return m_observe(context, std::move(onChange));
    }

private:
    Getter m_get;
    Setter m_set;
    Observer m_observe;
};

// A value with a fixed set of choices, each with its label, in the order a control lists them.
template<typename T> struct PaneChoice
{
    PaneValue<T> value;
    QList<std::pair<T, QString>> options;

    // The option's position, or -1 when the value is none of them.
    qsizetype indexOf(const T &current) const
    {
        for (qsizetype i = 0; i < options.size(); ++i) {
            if (options.at(i).first == current)
                return i;
        }
        return -1;
    }
};

} // namespace Pelorin
