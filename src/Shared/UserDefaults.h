#pragma once
// The user's settings: one JSON object in $XDG_CONFIG_HOME/Pelorin/defaults.json.
//
// A setting is declared once, beside the code that owns it, with its default:
//
//   inline const Setting<bool> notificationsEnabled{"notificationsEnabled", true};
//   bool on = UserDefaults::standard().get(notificationsEnabled);
//   UserDefaults::standard().set(notificationsEnabled, false);
//
// get() gives the default when the key is absent or holds another JSON type (a number where a
// bool was declared); raw() still shows what is stored, for the rules that tell the two apart. A
// setting of an optional type (Setting<std::optional<QString>>) reads as nothing when absent, and
// setting it to nothing removes the key.
//
// Changes: setting a value equal to the stored one does nothing. Any other change emits
// changed(key) at once and is written on the next turn of the event loop, all at once (QSaveFile),
// with the folder 0700 and the file 0600; flush() writes at once. The standard store also writes
// when the application quits.
//
// A damaged file (unreadable, not JSON, not a JSON object) is renamed aside to
// "defaults.json.bad-<seconds since 1970>" and the defaults are used. A damaged file that cannot
// be moved is never overwritten: changes then live in memory until the process ends.
//
// Values: bool, int, qint64 (exact up to 2^53), double (finite), QString, QStringList, QDateTime
// (stored as ISO 8601 text, UTC, milliseconds), JSONValue (any value), and std::optional of each.
//
// Main thread only.
#include "Shared/Clock.h"
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <optional>
#include <type_traits>

namespace Pelorin {

namespace Internal {
template<typename T> inline constexpr bool isOptional = false;
template<typename T> inline constexpr bool isOptional<std::optional<T>> = true;
} // namespace Internal

template<typename T> struct Setting
{
    const char *key; // Latin-1
    T defaultValue {};

    QString name() const { return QString::fromLatin1(key); }
};

// How a value type is stored: decode() gives nothing for a JSON value of another type.
template<typename T> struct DefaultsCoding;

template<> struct DefaultsCoding<bool>
{
    static std::optional<bool> decode(const JSONValue &value);
    static JSONValue encode(bool value) { return JSONValue(value); }
};
template<> struct DefaultsCoding<int>
{
    static std::optional<int> decode(const JSONValue &value);
    static JSONValue encode(int value) { return JSONValue(value); }
};
template<> struct DefaultsCoding<qint64>
{
    static std::optional<qint64> decode(const JSONValue &value);
    static JSONValue encode(qint64 value) { return JSONValue(value); }
};
template<> struct DefaultsCoding<double>
{
    static std::optional<double> decode(const JSONValue &value);
    static JSONValue encode(double value) { return JSONValue::number(value); }
};
template<> struct DefaultsCoding<QString>
{
    static std::optional<QString> decode(const JSONValue &value);
    static JSONValue encode(const QString &value) { return JSONValue(value); }
};
template<> struct DefaultsCoding<QStringList>
{
    static std::optional<QStringList> decode(const JSONValue &value); // every element a string
    static JSONValue encode(const QStringList &value) { return JSONValue::strings(value); }
};
template<> struct DefaultsCoding<QDateTime>
{
    static std::optional<QDateTime> decode(const JSONValue &value);
    static JSONValue encode(const QDateTime &value); // an invalid date is stored as null
};
template<> struct DefaultsCoding<JSONValue>
{
    static std::optional<JSONValue> decode(const JSONValue &value) { return value; }
    static JSONValue encode(const JSONValue &value) { return value; }
};

class UserDefaults : public QObject
{
    Q_OBJECT
public:
    // The store of this process, over standardPath(); created on first use and flushed when the
    // application quits.
    static UserDefaults &standard();
    // $XDG_CONFIG_HOME/Pelorin/defaults.json (~/.config when the variable is unset).
    static QString standardPath();

    // A store over `path`, read at once. `clock` dates the name of a damaged file moved aside.
    explicit UserDefaults(QString path, Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~UserDefaults() override; // flushes

    QString path() const { return m_path; }

    template<typename T> T get(const Setting<T> &setting) const
    {
        if constexpr (Internal::isOptional<T>) {
            const auto value = typed<typename T::value_type>(setting.name());
            return value ? T(*value) : setting.defaultValue;
        } else {
            return typed<T>(setting.name()).value_or(setting.defaultValue);
        }
    }

    template<typename T> void set(const Setting<T> &setting, const std::type_identity_t<T> &value)
    {
        if constexpr (Internal::isOptional<T>) {
            if (value)
                setValue(setting.name(), DefaultsCoding<typename T::value_type>::encode(*value));
            else
                remove(setting.name());
        } else {
            setValue(setting.name(), DefaultsCoding<T>::encode(value));
        }
    }

    template<typename T> void remove(const Setting<T> &setting) { remove(setting.name()); }

    // The stored value as it is, whatever its type; nothing when the key is absent.
    std::optional<JSONValue> raw(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }
    // A value that JSON cannot carry (a non-finite number) is refused and logged.
    void setValue(const QString &key, const JSONValue &value);
    void remove(const QString &key);

    // Writes pending changes now. False when they could not be written (they stay pending).
    bool flush();

    // False when a damaged file could not be moved aside: nothing is written this run.
    bool isWritable() const { return m_writable; }

Q_SIGNALS:
    // The stored value of `key` changed (set, replaced or removed). Emitted before the write.
    void changed(const QString &key);

private:
    template<typename T> std::optional<T> typed(const QString &key) const
    {
        const auto it = m_values.constFind(key);
        if (it == m_values.cend())
            return std::nullopt;
        return DefaultsCoding<T>::decode(*it);
    }

    void load();
    void setAside(const QString &why);
    void scheduleWrite();
    void writeInBackground();
    QByteArray serialized() const;
    static bool write(const QString &path, const QByteArray &bytes);

    QString m_path;
    Clock &m_clock;
    QMap<QString, JSONValue> m_values;
    bool m_writable = true;
    bool m_dirty = false;
    bool m_writeScheduled = false;
    // A write waits for the disk (the file is synced before it replaces the old one), so the queued
    // writes go out on a thread of their own, one at a time, in order. One that failed there is
    // written again by flush().
    std::atomic<bool> m_writeFailed = false;
    QThreadPool m_writer;
};

} // namespace Pelorin
