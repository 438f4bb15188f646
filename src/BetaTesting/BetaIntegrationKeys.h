#pragma once
// The issue-tracker and monitoring keys of one webapp, kept only in the desktop's keyring (one
// item per webapp id under one service) and sent to the runner only when a finding is filed.
// The item holds a compact JSON object with a member per non-empty field; no item stands for
// all-empty keys. Texts are kept exactly as typed.
//
// A read that fails is an error, never empty keys: a caller that saved after it would delete
// keys it could not see. The cache is what menus read: nothing there touches the keyring.
#include "Shared/Keychain.h"

#include "Shared/ShownText.h"
#include <QHash>
#include <QObject>
#include <QString>
#include <expected>
#include <optional>

namespace Pelorin {

class AppModel;

struct BetaIntegrationKeys
{
    QString linearApiKey;
    QString linearTeamId;
    QString jiraBaseUrl;
    QString jiraEmail;
    QString jiraApiToken;
    QString jiraProjectKey;
    QString pagerdutyKey;
    QString sentryDsn;
    QString datadogApiKey;

    static inline const QString keychainService = QStringLiteral("ai.pelorin.mac.beta-integrations");

    // The stored member of each field, in form order: the one binding of names to fields.
    struct Field
    {
        const char *name;
        QString BetaIntegrationKeys::*member;
    };
    static const QList<Field> &fields();

    bool hasLinear() const { return !linearApiKey.isEmpty() && !linearTeamId.isEmpty(); }
    bool hasJira() const
    {
        return !jiraBaseUrl.isEmpty() && !jiraEmail.isEmpty() && !jiraApiToken.isEmpty()
            && !jiraProjectKey.isEmpty();
    }
    bool isEmpty() const { return *this == BetaIntegrationKeys(); }

    // The item's text; empty when every field is. A damaged text reads as empty keys.
    QString storedText() const;
    static BetaIntegrationKeys fromStored(const QString &text);

    static QCoro::Task<std::expected<BetaIntegrationKeys, KeychainError>> load(
        Keychain &keychain, QString id);
    // Writes the item, or removes it when every field is empty.
    QCoro::Task<std::expected<void, KeychainError>> save(Keychain &keychain, const QString &id) const;

    friend bool operator==(const BetaIntegrationKeys &, const BetaIntegrationKeys &) = default;
};

namespace BetaKeysText {
QString loadFailed(); // what the editor's section says after a failed read
ShownText saveFailed(const KeychainError &error);
} // namespace BetaKeysText

// The keys last read or saved, per webapp id, for the life of the application model.
class BetaKeysCache : public QObject
{
    Q_OBJECT
public:
    static BetaKeysCache &of(AppModel &app);

    std::optional<BetaIntegrationKeys> cached(const QString &id) const;
    // Reads the item again; nothing after a failed read, which keeps what was cached.
    QCoro::Task<std::optional<BetaIntegrationKeys>> refresh(QString id);
    void store(const QString &id, const BetaIntegrationKeys &keys);

Q_SIGNALS:
    void changed(const QString &id);

private:
    BetaKeysCache(AppModel &app, QObject *parent);

    AppModel &m_app;
    QHash<QString, BetaIntegrationKeys> m_keys;
};

} // namespace Pelorin
