/*
 * Turns a webapp's tracker keys into keyring text and back, and remembers them in memory for
 * readers that must not wait. One table of names and member pointers drives both directions, so
 * they cannot drift apart. Loading and saving go through the keychain as tasks; the cache calls
 * load() and announces a change only when the keys differ.
 */
#include "BetaTesting/BetaIntegrationKeys.h"

#include "AppModel/AppModel.h"
#include "Shared/JSONValue.h"

#include <QPointer>

namespace Pelorin {

// The names are the stored format: renaming one makes keys already saved under the old name read
// as empty. A new field needs a row here, or it is neither written nor read.
const QList<BetaIntegrationKeys::Field> &BetaIntegrationKeys::fields()
{
    using K = BetaIntegrationKeys;
    static const QList<Field> table {
        { "linearApiKey", &K::linearApiKey },
        { "linearTeamId", &K::linearTeamId },
        { "jiraBaseUrl", &K::jiraBaseUrl },
        { "jiraEmail", &K::jiraEmail },
        { "jiraApiToken", &K::jiraApiToken },
        { "jiraProjectKey", &K::jiraProjectKey },
        { "pagerdutyKey", &K::pagerdutyKey },
        { "sentryDsn", &K::sentryDsn },
        { "datadogApiKey", &K::datadogApiKey },
    };
    return table;
}

QString BetaIntegrationKeys::storedText() const
{
    QList<JSONValue::Member> members;
    for (const Field &field : fields())
        if (!(this->*field.member).isEmpty())
            members.append({ QString::fromLatin1(field.name), JSONValue(this->*field.member) });
    if (members.isEmpty())
        return {};
    return QString::fromUtf8(JSONValue::object(std::move(members)).serialize().value_or(QByteArray()));
}

BetaIntegrationKeys BetaIntegrationKeys::fromStored(const QString &text)
{
    BetaIntegrationKeys keys;
    const std::optional<JSONValue> value = JSONValue::parse(text.toUtf8());
    if (!value || !value->isObject())
        return keys;
    for (const Field &field : fields()) {
        const JSONValue member = (*value)[field.name];
        // A number or boolean is accepted too and read through string(); an object, array or null
        // leaves the field empty without spoiling the others.
        const bool scalar = member.isString() || member.isNumber() || member.isBool();
        keys.*field.member = scalar ? member.string().value_or(QString()) : QString();
    }
    return keys;
}

QCoro::Task<std::expected<BetaIntegrationKeys, KeychainError>> BetaIntegrationKeys::load(
    Keychain &keychain, QString id)
{
    const auto stored = co_await keychain.lookup(std::move(id));
    // Two layers: the outer one tells whether the keyring could be read, the inner one whether it
    // holds an item. Only a successful read without an item yields empty keys.
    if (!stored)
        co_return std::unexpected(stored.error());
    co_return *stored ? fromStored(**stored) : BetaIntegrationKeys();
}

// Not a coroutine itself: it passes on the keychain's own task.
QCoro::Task<std::expected<void, KeychainError>> BetaIntegrationKeys::save(
    Keychain &keychain, const QString &id) const
{
    const QString text = storedText();
    return text.isEmpty() ? keychain.remove(id) : keychain.write(text, id);
}

QString BetaKeysText::loadFailed()
{
    return QStringLiteral("The keyring couldn't be read, so these keys can't be shown or changed now. "
                          "Unlock it and open the editor again.");
}

// Each text says that the webapp was saved, so call this only after that save has succeeded.
ShownText BetaKeysText::saveFailed(const KeychainError &error)
{
    switch (error.kind()) {
    case KeychainError::Kind::Unavailable:
        return ShownText::ours(
            QStringLiteral("The webapp was saved, but no keyring is available for the tracker keys."));
    case KeychainError::Kind::Denied:
        return ShownText::ours(
            QStringLiteral("The webapp was saved, but the keyring is locked or refused the tracker keys. "
                           "Unlock it and save again."));
    case KeychainError::Kind::Failed:
        break;
    }
    return ShownText::ours(
        QStringLiteral("The webapp was saved, but the keyring couldn't store the tracker keys."));
}

BetaKeysCache::BetaKeysCache(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{ }

// The cache is made on first use as a direct child of the application model. That parent is how
// later calls find it, and it also deletes it.
BetaKeysCache &BetaKeysCache::of(AppModel &app)
{
    if (auto *cache = app.findChild<BetaKeysCache *>(QString(), Qt::FindDirectChildrenOnly))
        return *cache;
    return *new BetaKeysCache(app, &app);
}

std::optional<BetaIntegrationKeys> BetaKeysCache::cached(const QString &id) const
{
    const auto it = m_keys.constFind(id);
    return it == m_keys.cend() ? std::nullopt : std::optional(*it);
}

QCoro::Task<std::optional<BetaIntegrationKeys>> BetaKeysCache::refresh(QString id)
{
    // The cache may be destroyed while the read is awaited. The keys are still returned then, but
    // not stored.
    QPointer self(this);
    const auto keys
        = co_await BetaIntegrationKeys::load(m_app.keychain(BetaIntegrationKeys::keychainService), id);
    if (!keys)
        co_return std::nullopt;
    if (self)
        store(id, *keys);
    co_return *keys;
}

void BetaKeysCache::store(const QString &id, const BetaIntegrationKeys &keys)
{
    // An id not cached yet compares unequal even to empty keys, so the first store always records
    // them and emits changed().
    if (cached(id) == keys)
        return;
    m_keys.insert(id, keys);
    Q_EMIT changed(id);
}

} // namespace Pelorin

#include "moc_BetaIntegrationKeys.cpp"
