#include "Shared/AccountOwner.h"

#include <QCoreApplication>

namespace Pelorin {

AccountOwner::AccountOwner(QString user, quint64 serial)
    : m_user(std::move(user))
    , m_serial(serial)
{ }

bool AccountOwner::leave()
{
    bool keeps = false;
    QList<std::shared_ptr<void>> gone;
    for (auto it = m_stores.begin(); it != m_stores.end();) {
        if (it->written) {
            keeps = true;
            ++it;
        } else {
            gone.append(std::move(it->store));
            it = m_stores.erase(it);
        }
    }
    releaseLater(std::move(gone));
    return keeps;
}

void AccountOwner::releaseLater(QList<std::shared_ptr<void>> stores)
{
    if (stores.isEmpty() || !QCoreApplication::instance())
        return;
    // The views of the account retire (deleted later) in the same turn: they may still hold a store.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [stores = std::move(stores)] {}, Qt::QueuedConnection);
}

AccountOwners::AccountOwners()
    : m_current(made(QString()))
{ }

std::shared_ptr<AccountOwner> AccountOwners::made(const QString &user)
{
    return std::make_shared<AccountOwner>(user, ++m_serial);
}

bool AccountOwners::enter(const QString &user)
{
    if (m_current->user() == user)
        return false;
    if (m_current->user().isEmpty() && !m_waiting.contains(user)) {
        // Nobody's holds no account's data, only what was left before any sign-in (a run a link
        // asked for): the first account to sign in takes it.
        m_current->m_user = user;
        return true;
    }
    std::shared_ptr<AccountOwner> next = m_waiting.take(user);
    if (!next)
        next = made(user);
    std::shared_ptr<AccountOwner> left = std::exchange(m_current, std::move(next));
    if (left->leave() && !left->user().isEmpty())
        m_waiting.insert(left->user(), std::move(left));
    return true;
}

void AccountOwners::rename(const QString &user)
{
    if (m_current->user().isEmpty() || m_current->user() == user)
        return;
    // A user of that name who waits is another account: theirs goes, as two cannot share a name.
    m_waiting.remove(user);
    m_current->m_user = user;
}

bool AccountOwners::forgetCurrent()
{
    if (m_current->user().isEmpty() && m_current->m_stores.isEmpty())
        return false;
    std::shared_ptr<AccountOwner> gone = std::exchange(m_current, made(QString()));
    QList<std::shared_ptr<void>> stores;
    for (AccountOwner::Entry &entry : gone->m_stores)
        stores.append(std::move(entry.store));
    AccountOwner::releaseLater(std::move(stores));
    return true;
}

AccountOwner &AccountOwners::of(const QString &user)
{
    if (m_current->user() == user)
        return *m_current;
    std::shared_ptr<AccountOwner> &waiting = m_waiting[user];
    if (!waiting)
        waiting = made(user);
    return *waiting;
}

} // namespace Pelorin
