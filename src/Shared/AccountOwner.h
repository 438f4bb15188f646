#pragma once
// What one account keeps in memory, in one place: the runner account's stores live in the owner
// RunnerAuth holds for it, a cloud user's in the one CloudSession holds, never in a static. A
// store is made on first use and reached through the owner of its account, so whatever another
// account signs in to reaches that account's stores only.
//
// Two kinds of store:
// - read(): what the account read or keeps running (caches, lists, pending routes, live sessions):
//   it goes as soon as another account signs in, or the account is gone.
// - written(): what the user wrote and has not sent or saved (drafts, an unsent message, a key only
//   they may see): it waits in the owner through a sign-out or an ended session and comes back
//   when the same user signs in again, also after another account came in between; no other
//   account ever reaches it.
//
// A holder that must outlive the switch (a page writing its draft back as it goes) keeps the
// shared pointer it was handed: what it writes stays with the account it was made for. A store that
// goes is let go on a later turn, after the views retired with its account (RetireView).
//
//   auto drafts = app.auth().account().written<WFEditorDrafts>();
//   auto thumbnails = app.auth().account().read<ThumbnailCache>();
//
// Main thread only.
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <type_traits>
#include <typeindex>

namespace Pelorin {

class AccountOwner
{
public:
    AccountOwner(QString user, quint64 serial);
    AccountOwner(const AccountOwner &) = delete;
    AccountOwner &operator=(const AccountOwner &) = delete;

    // Whose: the name or id the service tells for the account; empty for nobody.
    const QString &user() const { return m_user; }
    // Unique for the launch, whatever the user's name: what KeptFor calls the account.
    QString id() const { return QString::number(m_serial); }

    // The account's store of type T, made with `args` on first use.
    template<typename T, typename... Args> std::shared_ptr<T> read(Args &&...args)
    {
        return store<T>(false, std::forward<Args>(args)...);
    }
    template<typename T, typename... Args> std::shared_ptr<T> written(Args &&...args)
    {
        return store<T>(true, std::forward<Args>(args)...);
    }

private:
    friend class AccountOwners;

    template<typename T, typename... Args> std::shared_ptr<T> store(bool written, Args &&...args)
    {
        Entry &entry = m_stores[std::type_index(typeid(T))];
        if (!entry.store) {
            entry.store = made<T>(std::forward<Args>(args)...);
            entry.written = written;
        }
        return std::static_pointer_cast<T>(entry.store);
    }
    template<typename T, typename... Args> static std::shared_ptr<T> made(Args &&...args)
    {
        T *store = new T(std::forward<Args>(args)...);
        if constexpr (std::is_base_of_v<QObject, T>) // it may be in the middle of a signal
            return std::shared_ptr<T>(store, [](T *gone) { gone->deleteLater(); });
        else
            return std::shared_ptr<T>(store);
    }
    // Another account came in: what was read goes (on a later turn). True when something written
    // waits here.
    bool leave();
    // Lets `stores` go once the events posted so far have run.
    static void releaseLater(QList<std::shared_ptr<void>> stores);

    struct Entry
    {
        std::shared_ptr<void> store;
        bool written = false;
    };
    QString m_user;
    quint64 m_serial;
    QHash<std::type_index, Entry> m_stores;
};

// The owners of one service's accounts: the current one, and those of users who left something
// written. Held by the service's session (RunnerAuth, CloudSession).
class AccountOwners
{
public:
    AccountOwners();

    // The owner of the account signed in now, or of the one signed in last while nobody is (what
    // its user wrote waits there); nobody's before any sign-in.
    AccountOwner &current() const { return *m_current; }
    const std::shared_ptr<AccountOwner> &currentShared() const { return m_current; }

    // `user` signed in. Another user's owner becomes current (the one of earlier in this launch
    // for a user seen before); the owner that was current drops what it read and is kept only
    // while it holds something written. Nobody's owner becomes the first user's. True when another
    // account is current now.
    bool enter(const QString &user);
    // The current account is now known as `user` (renamed): the same owner.
    void rename(const QString &user);
    // The current account is gone (deleted, or the service has none now): its owner goes whole
    // and nobody's is current. True when it changed anything.
    bool forgetCurrent();
    // The owner of `user`, signed in or not; made (not current) when none. For what must wait
    // for its user.
    AccountOwner &of(const QString &user);

private:
    std::shared_ptr<AccountOwner> made(const QString &user);

    quint64 m_serial = 0;
    std::shared_ptr<AccountOwner> m_current;
    QHash<QString, std::shared_ptr<AccountOwner>> m_waiting; // users not current, by user
};

} // namespace Pelorin
