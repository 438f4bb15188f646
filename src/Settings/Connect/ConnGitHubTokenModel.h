#pragma once
// The personal access token tab: stores a typed token with the runner, makes "pat" the active
// method and has the runner test it; or removes the stored token. A stored token is never shown:
// only the field's stored state and the Remove button tell of it.
#include "Settings/Connect/ConnGitHubTabModel.h"
#include "Shared/JSONRecord.h"

namespace Pelorin {

// The test's answer: who the token signs in as, when it says.
struct ConnGitHubLogin
{
    std::optional<QString> login;
    PELORIN_JSON_READ_RECORD(ConnGitHubLogin)
    static constexpr FieldTable fields { field("login", &ConnGitHubLogin::login) };
};

class ConnGitHubTokenModel : public ConnGitHubTabModel
{
    Q_OBJECT
public:
    using ConnGitHubTabModel::ConnGitHubTabModel;

    const QString &token() const { return m_token; }
    void setToken(const QString &token);
    // The runner holds a token (its masked sentinel counts).
    bool stored() const;
    bool canSave() const { return !busy() && (!m_token.isEmpty() || stored()); }

    void startSaveAndTest();
    void startRemove();
    QCoro::Task<> saveAndTest();
    QCoro::Task<> remove();

private:
    QString m_token;
};

} // namespace Pelorin
