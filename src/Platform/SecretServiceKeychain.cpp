#include "Platform/SecretServiceKeychain.h"

#include "Shared/Log.h"
#include "Shared/NextTurn.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringDecoder>
#include <qt6keychain/keychain.h>

#include <coroutine>
#include <deque>
#include <dlfcn.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace Pelorin {

// First come, first served; the next waiter resumes on a later turn of the event loop.
struct SecretServiceKeychain::Turns
{
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiters;

    struct Awaiter
    {
        Turns &turns;
        bool await_ready() noexcept { return !std::exchange(turns.busy, true); }
        void await_suspend(std::coroutine_handle<> waiter) { turns.waiters.push_back(waiter); }
        void await_resume() noexcept { }
    };
    Awaiter take() { return Awaiter { *this }; }

    void release()
    {
        if (waiters.empty()) {
            busy = false;
            return;
        }
        const auto next = waiters.front();
        waiters.pop_front();
        runOnNextTurn([next] { next.resume(); });
    }
};

namespace {

struct SecretStoreHold
{
    bool held = false;
    std::vector<std::coroutine_handle<>> waiters;
};

SecretStoreHold &secretStoreHold()
{
    static SecretStoreHold hold;
    return hold;
}

struct SecretStoreReleased
{
    bool await_ready() const noexcept { return !secretStoreHold().held; }
    void await_suspend(std::coroutine_handle<> waiter) { secretStoreHold().waiters.push_back(waiter); }
    void await_resume() const noexcept { }
};

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template<typename Job>
std::unique_ptr<Job, DeleteLater> makeJob(const QString &service, const QString &account)
{
    std::unique_ptr<Job, DeleteLater> job(new Job(service));
    job->setAutoDelete(false);
    // qtkeychain would otherwise keep the value in a QSettings file when the store is unreachable.
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

KeychainError toKeychainError(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return KeychainError(KeychainError::Kind::Denied, error);
    case QKeychain::CouldNotDeleteEntry:
        return KeychainError(KeychainError::Kind::Failed, error);
    default:
        // With the libsecret backend an unreachable Secret Service surfaces as OtherError.
        return KeychainError(KeychainError::Kind::Unavailable, error);
    }
}

bool reachedNoStore(QKeychain::Error error)
{
    return error != QKeychain::NoError && error != QKeychain::EntryNotFound
        && toKeychainError(error).kind() == KeychainError::Kind::Unavailable;
}

// qtkeychain's libsecret backend goes through libsecret's one shared connection to the Secret
// Service, with the session it opened there. A store that stopped leaves that session dead, and
// every later job fails on it, also once the store runs again: the connection goes after a job
// that reached no store, and the next job opens a new one. Nothing to drop while qtkeychain has not
// loaded libsecret (another backend, or no job yet).
void forgetSecretServiceConnection()
{
    void *libsecret = dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!libsecret)
        return;
    using Disconnect = void (*)();
    if (const auto disconnect = reinterpret_cast<Disconnect>(dlsym(libsecret, "secret_service_disconnect")))
        disconnect();
    dlclose(libsecret);
}

// Starts the job and waits for it. Some backends finish inside start(), before anyone could
// await the signal, hence the flag.
QCoro::Task<QKeychain::Error> run(QKeychain::Job *job)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done] { *done = true; });
    job->start();
    if (!*done)
        co_await qCoro(job, &QKeychain::Job::finished);
    const QKeychain::Error error = job->error();
    if (reachedNoStore(error))
        forgetSecretServiceConnection();
    co_return error;
}

// A job made by `make`, run, and made and run once more on a new connection when it reached no
// store: the store may have restarted since the connection was opened. The job that ran last.
template<typename Job>
QCoro::Task<std::unique_ptr<Job, DeleteLater>> runAfresh(
    std::function<std::unique_ptr<Job, DeleteLater>()> make)
{
    auto job = make();
    const QKeychain::Error first = co_await run(job.get());
    if (!reachedNoStore(first))
        co_return job;
    job = make();
    co_await run(job.get());
    co_return job;
}

QCoro::Task<std::expected<std::optional<QString>, KeychainError>> readItem(QString service, QString account)
{
    const std::function<std::unique_ptr<QKeychain::ReadPasswordJob, DeleteLater>()> make
        = [service, account] { return makeJob<QKeychain::ReadPasswordJob>(service, account); };
    const auto job = co_await runAfresh(make);
    const auto error = job->error();
    if (error == QKeychain::EntryNotFound)
        co_return std::optional<QString>();
    if (error != QKeychain::NoError) {
        Log::auth().error(u"Keychain read "_s + account + u" failed: error "_s + QString::number(error));
        co_return std::unexpected(toKeychainError(error));
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(job->binaryData());
    if (decoder.hasError())
        co_return std::optional<QString>();
    co_return std::optional(text);
}

QCoro::Task<std::expected<void, KeychainError>> removeItem(QString service, QString account)
{
    const std::function<std::unique_ptr<QKeychain::DeletePasswordJob, DeleteLater>()> make
        = [service, account] { return makeJob<QKeychain::DeletePasswordJob>(service, account); };
    const auto job = co_await runAfresh(make);
    const auto error = job->error();
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        co_return {};
    Log::auth().error(u"Keychain delete "_s + account + u" failed: error "_s + QString::number(error));
    co_return std::unexpected(toKeychainError(error));
}

QCoro::Task<std::expected<void, KeychainError>> writeItem(QString service, QString value, QString account)
{
    // Delete first, so that a failed write never leaves an older value behind to be read later.
    co_await removeItem(service, account);
    const std::function<std::unique_ptr<QKeychain::WritePasswordJob, DeleteLater>()> make
        = [service, value, account] {
              auto job = makeJob<QKeychain::WritePasswordJob>(service, account);
              job->setTextData(value);
              return job;
          };
    const auto job = co_await runAfresh(make);
    const auto error = job->error();
    if (error != QKeychain::NoError) {
        Log::auth().fault(u"Keychain write "_s + account + u" failed: error "_s + QString::number(error));
        co_return std::unexpected(toKeychainError(error));
    }
    co_return {};
}

} // namespace

bool SecretServiceKeychain::storeReachable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    for (const QString &name :
        { u"org.freedesktop.secrets"_s, u"org.kde.kwalletd5"_s, u"org.kde.kwalletd6"_s }) {
        if (bus.interface()->isServiceRegistered(name).value() || activatable.contains(name))
            return true;
    }
    return false;
}

void SecretServiceKeychain::hold()
{
    secretStoreHold().held = true;
}

void SecretServiceKeychain::release()
{
    auto &hold = secretStoreHold();
    hold.held = false;
    for (const auto waiter : std::exchange(hold.waiters, {}))
        runOnNextTurn([waiter] { waiter.resume(); });
}

SecretServiceKeychain::SecretServiceKeychain(QString service)
    : Keychain(std::move(service))
    , m_turns(std::make_shared<Turns>())
{ }

// Each operation copies what it needs before its first suspension: the Keychain may be destroyed
// while the store answers.
QCoro::Task<std::expected<std::optional<QString>, KeychainError>> SecretServiceKeychain::lookup(
    QString account)
{
    const auto turns = m_turns;
    const QString service = this->service();
    SecretStoreReleased released;
    co_await released;
    co_await turns->take();
    auto value = co_await readItem(service, account);
    turns->release();
    co_return value;
}

QCoro::Task<std::expected<void, KeychainError>> SecretServiceKeychain::write(QString value, QString account)
{
    const auto turns = m_turns;
    const QString service = this->service();
    SecretStoreReleased released;
    co_await released;
    co_await turns->take();
    auto result = co_await writeItem(service, value, account);
    turns->release();
    co_return result;
}

QCoro::Task<std::expected<void, KeychainError>> SecretServiceKeychain::remove(QString account)
{
    const auto turns = m_turns;
    const QString service = this->service();
    SecretStoreReleased released;
    co_await released;
    co_await turns->take();
    auto result = co_await removeItem(service, account);
    turns->release();
    co_return result;
}

} // namespace Pelorin
