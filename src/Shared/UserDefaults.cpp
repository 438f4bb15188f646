#include "UserDefaults.h"

#include "Shared/ISODate.h"
#include "Shared/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <climits>
#include <cmath>

namespace Pelorin {

namespace {

constexpr QFile::Permissions folderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions fileMode = QFile::ReadOwner | QFile::WriteOwner;

std::optional<double> integral(const JSONValue &value, double low, double high)
{
    if (!value.isNumber())
        return std::nullopt;
    const double number = *value.doubleValue();
    if (!std::isfinite(number) || std::trunc(number) != number || number < low || number > high)
        return std::nullopt;
    return number;
}

bool ensureFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QDir().mkdir(folder, folderMode);
    }
    // Also for a folder made by someone else: the settings are the user's alone.
    return QFileInfo(folder).isDir() && QFile::setPermissions(folder, folderMode);
}

void flushStandard()
{
    UserDefaults::standard().flush();
}

} // namespace

std::optional<bool> DefaultsCoding<bool>::decode(const JSONValue &value)
{
    return value.isBool() ? value.boolValue() : std::nullopt;
}

std::optional<int> DefaultsCoding<int>::decode(const JSONValue &value)
{
    const auto number = integral(value, INT_MIN, INT_MAX);
    return number ? std::optional(int(*number)) : std::nullopt;
}

std::optional<qint64> DefaultsCoding<qint64>::decode(const JSONValue &value)
{
    // The largest double below 2^63; anything larger does not fit.
    const auto number = integral(value, -9223372036854775808.0, 9223372036854774784.0);
    return number ? std::optional(qint64(*number)) : std::nullopt;
}

std::optional<double> DefaultsCoding<double>::decode(const JSONValue &value)
{
    return value.isNumber() ? value.doubleValue() : std::nullopt;
}

std::optional<QString> DefaultsCoding<QString>::decode(const JSONValue &value)
{
    return value.isString() ? value.string() : std::nullopt;
}

std::optional<QStringList> DefaultsCoding<QStringList>::decode(const JSONValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const JSONValue &element : value.elements()) {
        if (!element.isString())
            return std::nullopt;
        texts.append(*element.string());
    }
    return texts;
}

std::optional<QDateTime> DefaultsCoding<QDateTime>::decode(const JSONValue &value)
{
    return value.isString() ? ISODate::parse(*value.string()) : std::nullopt;
}

JSONValue DefaultsCoding<QDateTime>::encode(const QDateTime &value)
{
    return value.isValid() ? JSONValue(value.toUTC().toString(Qt::ISODateWithMs)) : JSONValue();
}

UserDefaults &UserDefaults::standard()
{
    // Never destroyed: it is written at quit, and a write that comes later still finds it.
    static UserDefaults *const instance = [] {
        auto *defaults = new UserDefaults(standardPath());
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(
                app, &QCoreApplication::aboutToQuit, defaults, [defaults] { defaults->flush(); });
        qAddPostRoutine(flushStandard);
        return defaults;
    }();
    return *instance;
}

QString UserDefaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Pelorin/defaults.json");
}

UserDefaults::UserDefaults(QString path, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_clock(clock)
{
    m_writer.setMaxThreadCount(1);
    load();
}

UserDefaults::~UserDefaults()
{
    flush();
}

void UserDefaults::load()
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return setAside(QStringLiteral("is unreadable"));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return setAside(QStringLiteral("is unreadable"));
    const auto document = JSONValue::parse(bytes);
    if (!document)
        return setAside(QStringLiteral("is not JSON"));
    if (!document->isObject())
        return setAside(QStringLiteral("is not a JSON object"));
    for (const auto &[key, value] : document->members())
        m_values.insert(key, value);
}

void UserDefaults::setAside(const QString &why)
{
    // The content may hold anything the user typed; only names go to the log.
    const QString name = QFileInfo(m_path).fileName();
    const QString aside = m_path + u".bad-" + QString::number(m_clock.now().toSecsSinceEpoch());
    if (QFile::rename(m_path, aside)) {
        Log::app().error(u"Settings file " % name % u' ' % why % u"; moved aside to "
            % QFileInfo(aside).fileName() % u", defaults in use");
        return;
    }
    m_writable = false;
    Log::app().error(u"Settings file " % name % u' ' % why
        % u" and cannot be moved aside; defaults in use, changes are not saved");
}

std::optional<JSONValue> UserDefaults::raw(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.cend() ? std::nullopt : std::optional(*it);
}

void UserDefaults::setValue(const QString &key, const JSONValue &value)
{
    if (!value.serialize()) {
        Log::app().error(u"Setting " % key % u" not stored: a number JSON cannot carry");
        return;
    }
    const auto it = m_values.constFind(key);
    if (it != m_values.cend() && *it == value)
        return;
    m_values.insert(key, value);
    scheduleWrite();
    Q_EMIT changed(key);
}

void UserDefaults::remove(const QString &key)
{
    if (m_values.remove(key) == 0)
        return;
    scheduleWrite();
    Q_EMIT changed(key);
}

void UserDefaults::scheduleWrite()
{
    m_dirty = true;
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_writeScheduled = false;
            writeInBackground();
        },
        Qt::QueuedConnection);
}

void UserDefaults::writeInBackground()
{
    if (!m_dirty || !m_writable)
        return;
    m_dirty = false;
    m_writer.start([this, path = m_path, bytes = serialized()] {
        if (!write(path, bytes))
            m_writeFailed = true;
    });
}

bool UserDefaults::flush()
{
    m_writer.waitForDone();
    if (m_writeFailed.exchange(false))
        m_dirty = true;
    if (!m_dirty)
        return true;
    if (!m_writable)
        return false;
    if (!write(m_path, serialized()))
        return false;
    m_dirty = false;
    return true;
}

QByteArray UserDefaults::serialized() const
{
    QList<JSONValue::Member> members;
    members.reserve(m_values.size());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        members.append({ it.key(), it.value() });
    // Cannot fail: setValue() refuses what JSON cannot carry.
    return JSONValue::object(members)
        .serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted)
        .value();
}

bool UserDefaults::write(const QString &path, const QByteArray &bytes)
{
    if (!ensureFolder(QFileInfo(path).absolutePath())) {
        Log::app().error(QStringLiteral("Settings not saved: their folder cannot be made private"));
        return false;
    }
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(fileMode)
        && file.write(bytes) == bytes.size() && file.commit();
    if (!written)
        Log::app().error(u"Settings not saved: " % Log::describe(file.error()));
    return written;
}

} // namespace Pelorin

#include "moc_UserDefaults.cpp"
