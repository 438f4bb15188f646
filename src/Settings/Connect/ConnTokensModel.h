#pragma once
// The runner API tokens tab's state: the tokens as the runner lists them, creating one (its full
// value goes into a one-time reveal and nowhere else) and revoking one. Widget-free, main thread.
#include "Panes/PaneState.h"
#include "Settings/Connect/ConnReveal.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

namespace Pelorin {

class AppModel;

struct ConnTokenCreated
{
    std::optional<Outside> token;
    PELORIN_JSON_READ_RECORD(ConnTokenCreated)
    static constexpr FieldTable fields { field("token", &ConnTokenCreated::token) };
};

// An API token as the runner lists it (its preview only, never the token); one without an id
// shows but can't be revoked.
struct ConnToken
{
    std::optional<Outside> id;
    std::optional<Outside> name;
    std::optional<QList<Outside>> scopes;
    std::optional<Outside> preview;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> lastUsedAt;
    std::optional<QDateTime> expiresAt;
    PELORIN_JSON_READ_RECORD(ConnToken)
    static constexpr FieldTable fields {
        field("id", &ConnToken::id, Wire::Id {}),
        field("name", &ConnToken::name),
        field("scopes", &ConnToken::scopes),
        field("token_preview", &ConnToken::preview),
        field("created_at", &ConnToken::createdAt, Wire::RunnerDate {}),
        field("last_used_at", &ConnToken::lastUsedAt, Wire::RunnerDate {}),
        field("expires_at", &ConnToken::expiresAt, Wire::RunnerDate {}),
    };
};

struct ConnTokenScope
{
    QString id; // what the runner knows
    QString title;
    QString description;
};

class ConnTokensModel : public QObject
{
    Q_OBJECT
public:
    // The six scopes, in display order.
    static const QList<ConnTokenScope> &scopes();

    explicit ConnTokensModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const QList<ConnToken> &tokens() const { return m_tokens; }
    const std::optional<ConnReveal> &reveal() const { return m_reveal; }
    void clearReveal();

    QCoro::Task<> load(CancellationToken cancel = {});
    // The reply's `tokens`, or unreadable (nothing changes).
    PaneResult apply(QList<ConnToken> tokens);
    PaneResult apply(const JSONValue &reply);

    // The POST body; "expiresAt" in whole milliseconds, halves away from zero.
    static JSONValue createBody(
        const QString &name, const QStringList &scopes, const std::optional<QDateTime> &expiry);
    // None once created (the reveal is set and the list reloaded), else the text the sheet shows.
    QCoro::Task<std::optional<ShownText>> create(
        QString name, QStringList scopes, std::optional<QDateTime> expiry);
    // Sends nothing for a token without an id; on success drops every token with that id.
    void revoke(const ConnToken &token);

    // The row texts at `now`.
    static ShownText title(const ConnToken &token); // as its row shows it
    static QString dialogTitle(const ConnToken &token);
    static ShownText detail(const ConnToken &token, const QDateTime &now);
    static bool isExpired(const ConnToken &token, const QDateTime &now);

Q_SIGNALS:
    void changed();
    void revealChanged();

private:
    QCoro::Task<> revokeTask(QString id);

    AppModel &m_app;
    PaneState *m_state;
    QList<ConnToken> m_tokens;
    std::optional<ConnReveal> m_reveal;
};

// The new-token sheet's input: name, scopes, optional expiry.
struct ConnNewTokenDraft
{
    QString name;
    QSet<QString> scopes { QStringLiteral("read:workflows"), QStringLiteral("read:runs") };
    bool expires = true;
    QDateTime expiry;

    explicit ConnNewTokenDraft(const QDateTime &now);
    // Spaces and tabs trimmed from both ends; line breaks stay.
    QString trimmedName() const;
    // The chosen ids in the order of the scope table.
    QStringList scopeList() const;
    std::optional<QDateTime> expiryDate() const { return expires ? std::optional(expiry) : std::nullopt; }
    bool canCreate() const { return !trimmedName().isEmpty() && !scopes.isEmpty(); }
};

} // namespace Pelorin
