#pragma once
// The account's tokens (API tokens and signed-in devices, one list split by kind), and their
// creation and revocation. The secret of a new API token stays in `newToken`, in memory only, until
// its owner clears it; it is never logged.
//
// A change made while a load runs outdates that load (its list predates the change); one fresh load
// with the change's client and handler then follows.
#include "PelorinKit/LoadableStore.h"

namespace Pelorin {

class TokensStore final : public LoadableStore
{
    Q_OBJECT
    Q_PROPERTY(QString busyId READ busyIdText NOTIFY busyIdChanged)

public:
    explicit TokensStore(QObject *parent = nullptr)
        : LoadableStore(parent)
    { }

    // Nothing until the first successful load or create.
    const std::optional<QList<ApiToken>> &tokens() const { return m_tokens; }
    QList<ApiToken> apiTokens() const { return ofKind(ApiToken::Kind::Api); }
    QList<ApiToken> devices() const { return ofKind(ApiToken::Kind::Device); }
    // The id of the token whose revocation runs (the one started last).
    const std::optional<QString> &busyId() const { return m_busyId; }
    QString busyIdText() const { return m_busyId.value_or(QString()); }
    const std::optional<Outside> &newToken() const { return m_newToken; }
    // The owner clears the secret once the user closed its one-time display.
    void setNewToken(std::optional<Outside> token);

    QCoro::Task<> load(CloudAPI &api, Handler handle, CancellationToken cancel = {});
    // Nothing on success or cancellation, else the handler's message; `error` is left alone. The
    // secret is the asking user's: when `stillAsker` says no once the answer is in, nothing of the
    // new token is kept here, the secret goes to `keepForAsker` (which keeps it for that user), and
    // the message says it was made for another account.
    QCoro::Task<std::optional<ShownText>> create(QString name, CloudAPI &api, Handler handle,
        CancellationToken cancel = {}, std::function<bool()> stillAsker = {},
        std::function<void(Outside)> keepForAsker = {});
    static ShownText createdForAnotherUser();
    QCoro::Task<std::optional<ShownText>> revoke(
        QString id, CloudAPI &api, Handler handle, CancellationToken cancel = {});
    // Forgets the list, the error and the secret; a running revocation keeps its busy marker.
    void reset();

Q_SIGNALS:
    void tokensChanged();
    void busyIdChanged();
    void newTokenChanged();

private:
    QList<ApiToken> ofKind(ApiToken::Kind kind) const;
    void setTokens(std::optional<QList<ApiToken>> tokens);
    QCoro::Task<> reloadIfOutdated(CloudAPI &api, Handler handle, CancellationToken cancel);

    std::optional<QList<ApiToken>> m_tokens;
    std::optional<QString> m_busyId;
    std::optional<Outside> m_newToken;
    Slot m_load;
};

} // namespace Pelorin
