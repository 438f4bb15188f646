// The Linux layer of the Permissions pane.
//
// Accessibility: automation reads and drives other applications through AT-SPI, which is on when
// the session's accessibility bus says org.a11y.Status.IsEnabled; a request switches it on.
// Screen Recording: on X11 any client may capture the screen; on Wayland only through the
// ScreenCast portal, so it counts as granted once a portal request of this process succeeded.
#include "Platform/ChildProcess.h"
#include "Platform/PlatformPermissions.h"
#include "Shared/Log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <coroutine>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

const QString a11yService = u"org.a11y.Bus"_s;
const QString a11yPath = u"/org/a11y/bus"_s;
const QString a11yStatus = u"org.a11y.Status"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;
const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString screenCastInterface = u"org.freedesktop.portal.ScreenCast"_s;
const QString requestInterface = u"org.freedesktop.portal.Request"_s;

bool &portalScreenCastGranted()
{
    static bool granted = false; // for the life of the process
    return granted;
}

// One ScreenCast portal round: create a session, let the user pick a source, start it. Success
// means the desktop lets this application capture the screen; the session is closed at once.
// Deletes itself when done, whatever the outcome.
class ScreenCastRequest final : public QObject
{
    Q_OBJECT
public:
    explicit ScreenCastRequest(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
        QString sender = m_bus.baseService().mid(1);
        sender.replace(u'.', u'_');
        m_requestPrefix = portalPath + u"/request/"_s + sender + u'/';
    }

    void begin() { call(u"CreateSession"_s, {}, { { u"session_handle_token"_s, token() } }, Step::Created); }

public Q_SLOTS:
    void onResponse(uint code, const QVariantMap &results)
    {
        m_bus.disconnect(portalService, m_pending, requestInterface, u"Response"_s, this,
            SLOT(onResponse(uint, QVariantMap)));
        if (code != 0)
            return finish(false);
        switch (m_step) {
        case Step::Created:
            m_session = results.value(u"session_handle"_s).toString();
            if (m_session.isEmpty())
                return finish(false);
            call(u"SelectSources"_s, { QVariant::fromValue(QDBusObjectPath(m_session)) },
                { { u"types"_s, 1u | 2u }, { u"multiple"_s, false } }, Step::Selected);
            return;
        case Step::Selected:
            call(u"Start"_s, { QVariant::fromValue(QDBusObjectPath(m_session)), QString() }, {},
                Step::Started);
            return;
        case Step::Started:
            return finish(true);
        }
    }

private:
    enum class Step { Created, Selected, Started };

    static QString token() { return u"pelorin"_s + QString::number(QRandomGenerator::global()->generate()); }

    void call(const QString &method, QVariantList arguments, QVariantMap options, Step step)
    {
        const QString handleToken = token();
        options.insert(u"handle_token"_s, handleToken);
        m_step = step;
        // Listen before asking, so an answer cannot slip by between the call and the subscription.
        m_pending = m_requestPrefix + handleToken;
        m_bus.connect(portalService, m_pending, requestInterface, u"Response"_s, this,
            SLOT(onResponse(uint, QVariantMap)));
        auto message = QDBusMessage::createMethodCall(portalService, portalPath, screenCastInterface, method);
        arguments.append(options);
        message.setArguments(arguments);
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, 5 * 60 * 1000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            if (watcher->isError()) {
                Log::ui().notice(u"Screen cast portal refused: "_s + watcher->error().name());
                finish(false);
            }
        });
    }

    void finish(bool granted)
    {
        if (m_done)
            return;
        m_done = true;
        if (granted)
            portalScreenCastGranted() = true;
        if (!m_session.isEmpty())
            m_bus.asyncCall(QDBusMessage::createMethodCall(
                portalService, m_session, u"org.freedesktop.portal.Session"_s, u"Close"_s));
        deleteLater();
    }

    QDBusConnection m_bus;
    QString m_requestPrefix;
    QString m_pending;
    QString m_session;
    Step m_step = Step::Created;
    bool m_done = false;
};

// Keeps a started settings program's output pipes drained until it closes them, so it never
// blocks or dies writing its warnings; the process itself is left to run.
class DetachedProgram final : public QObject
{
public:
    explicit DetachedProgram(std::unique_ptr<ChildProcess> child)
        : m_child(std::move(child))
    {
        for (int fd : { m_child->takeStdout(), m_child->takeStderr() }) {
            auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd] {
                char buffer[4096];
                if (::read(fd, buffer, sizeof buffer) > 0)
                    return;
                notifier->setEnabled(false);
                ::close(fd);
                if (++m_closed == 2)
                    deleteLater();
            });
        }
    }

private:
    std::unique_ptr<ChildProcess> m_child;
    int m_closed = 0;
};

// Waits for a D-Bus call's answer, or for a cancel, which ends the wait at once: the answer comes
// on a later turn at the soonest (even one that failed before it was sent), and that turn may never
// come to a pane being closed. A call answered already is not waited for. Copyable, as GCC 12 copies
// a named awaiter: the copies share one wait.
class AnswerOrCancel
{
public:
    AnswerOrCancel(QDBusPendingCallWatcher &watcher, const CancellationToken &cancel)
        : m_watcher(&watcher)
        , m_cancel(cancel)
    { }

    bool await_ready() const { return m_watcher->isFinished() || m_cancel.isCancelled(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        std::weak_ptr<Wait> weak = m_wait;
        // Queued: the waiting coroutine destroys the watcher, which must not happen in its signal.
        // The watcher's end takes a still-queued answer with it.
        m_wait->answered = QObject::connect(
            m_watcher, &QDBusPendingCallWatcher::finished, m_watcher,
            [weak, waiting] {
                if (auto wait = weak.lock())
                    wait->cancelled = {};
                waiting.resume();
            },
            Qt::QueuedConnection);
        m_wait->cancelled = m_cancel.onCancel([weak, waiting] {
            if (auto wait = weak.lock())
                QObject::disconnect(wait->answered);
            waiting.resume();
        });
    }
    void await_resume() const noexcept { }

private:
    struct Wait
    {
        QMetaObject::Connection answered;
        CancellationToken::Registration cancelled;
    };
    QDBusPendingCallWatcher *m_watcher;
    CancellationToken m_cancel;
    std::shared_ptr<Wait> m_wait = std::make_shared<Wait>();
};

class LinuxPermissions final : public PlatformPermissions
{
public:
    QCoro::Task<bool> isGranted(Permission permission, CancellationToken cancel) override
    {
        if (permission == Permission::ScreenRecording)
            co_return screenRecording();
        if (cancel.isCancelled())
            co_return false;
        auto message = QDBusMessage::createMethodCall(a11yService, a11yPath, propertiesInterface, u"Get"_s);
        message.setArguments({ a11yStatus, u"IsEnabled"_s });
        QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(message, 5000));
        AnswerOrCancel answer { watcher, cancel }; // named: see Gcc12Coroutines.h
        co_await answer;
        if (cancel.isCancelled())
            co_return false; // reading the unanswered reply would block until it came
        const QDBusPendingReply<QDBusVariant> reply = watcher;
        co_return !reply.isError() && reply.value().variant().toBool();
    }

    void request(Permission permission) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (permission == Permission::Accessibility) {
            auto message
                = QDBusMessage::createMethodCall(a11yService, a11yPath, propertiesInterface, u"Set"_s);
            message.setArguments({ a11yStatus, u"IsEnabled"_s, QVariant::fromValue(QDBusVariant(true)) });
            bus.asyncCall(message);
            return;
        }
        if (isWayland() && bus.isConnected())
            (new ScreenCastRequest(bus))->begin();
    }

    void openSettings(Permission permission) override
    {
        const auto command = settingsCommand(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), permission);
        if (!command)
            return;
        const QString executable = QStandardPaths::findExecutable(command->program);
        if (executable.isEmpty())
            return;
        QHash<QString, QString> environment;
        const auto system = QProcessEnvironment::systemEnvironment();
        for (const QString &key : system.keys())
            environment.insert(key, system.value(key));
        auto child = ChildProcess::spawn({ executable, command->arguments, environment, {} });
        if (!child) {
            Log::ui().error(u"Couldn't open the desktop's settings: "_s + child.error().description);
            return;
        }
        new DetachedProgram(std::move(*child));
    }

private:
    static bool isWayland() { return QGuiApplication::platformName().startsWith(u"wayland"_s); }

    static bool screenRecording()
    {
        if (QGuiApplication::platformName() == u"xcb"_s)
            return true;
        if (isWayland())
            return portalScreenCastGranted();
        return qEnvironmentVariable("XDG_SESSION_TYPE") == u"x11"_s;
    }
};

} // namespace

std::unique_ptr<PlatformPermissions> PlatformPermissions::forThisDesktop()
{
    return std::make_unique<LinuxPermissions>();
}

std::optional<SettingsCommand> settingsCommand(
    const QString &currentDesktop, PlatformPermissions::Permission permission)
{
    const bool accessibility = permission == PlatformPermissions::Permission::Accessibility;
    for (const QString &name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        const QString desktop = name.trimmed().toLower();
        if (desktop == u"gnome"_s || desktop == u"unity"_s || desktop == u"budgie"_s)
            return SettingsCommand { u"gnome-control-center"_s,
                { accessibility ? u"universal-access"_s : u"privacy"_s } };
        if (desktop == u"kde"_s)
            return SettingsCommand { u"systemsettings"_s,
                accessibility ? QStringList { u"kcm_access"_s } : QStringList() };
        if (desktop == u"x-cinnamon"_s || desktop == u"cinnamon"_s)
            return SettingsCommand { u"cinnamon-settings"_s,
                { accessibility ? u"universal-access"_s : u"privacy"_s } };
        if (desktop == u"xfce"_s)
            return SettingsCommand {
                accessibility ? u"xfce4-accessibility-settings"_s : u"xfce4-settings-manager"_s, {}
            };
        if (desktop == u"mate"_s)
            return SettingsCommand { accessibility ? u"mate-at-properties"_s : u"mate-control-center"_s, {} };
        if (desktop == u"lxqt"_s)
            return SettingsCommand { u"lxqt-config"_s, {} };
    }
    return std::nullopt;
}

} // namespace Pelorin

#include "LinuxPermissions.moc"
