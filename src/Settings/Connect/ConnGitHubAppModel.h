#pragma once
// The GitHub App tab: while no app is configured, a credentials form (app id, slug, PEM private key,
// webhook secret) that the runner verifies with GitHub and keeps; once configured, the app, its
// installations, the choice of the one the runner uses, replacing the credentials and
// disconnecting. What the tab knows of the stored app comes only from the sheet's GitHub object.
#include "Settings/Connect/ConnGitHubTabModel.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QList>

namespace Pelorin {

// One installation of the GitHub App; its id is what a choice sends.
struct ConnGitHubInstallation
{
    qint64 id = 0;
    std::optional<Outside> account;
    std::optional<Outside> targetType;
    std::optional<QDateTime> createdAt;
    PELORIN_JSON_READ_RECORD(ConnGitHubInstallation)
    static constexpr FieldTable fields {
        field("id", &ConnGitHubInstallation::id),
        field("account", &ConnGitHubInstallation::account),
        field("targetType", &ConnGitHubInstallation::targetType),
        field("createdAt", &ConnGitHubInstallation::createdAt, Wire::RunnerDate {}),
    };

    // What a configuration answers.
    struct Verified
    {
        std::optional<Outside> appName;
        PELORIN_JSON_READ_RECORD(Verified)
        static constexpr FieldTable fields { field("appName", &Verified::appName) };
    };

    // What a choice answers.
    struct Chosen
    {
        std::optional<Outside> account;
        PELORIN_JSON_READ_RECORD(Chosen)
        static constexpr FieldTable fields { field("account", &Chosen::account) };
    };
};

class ConnGitHubAppModel : public ConnGitHubTabModel
{
    Q_OBJECT
public:
    // A key file larger than this is no key: it is not read.
    static constexpr qint64 maximumKeyFileSize = 1024 * 1024;

    using ConnGitHubTabModel::ConnGitHubTabModel;

    QString appId() const { return m_appId; }
    QString appSlug() const { return m_appSlug; }
    const QString &privateKey() const { return m_privateKey; }
    const QString &webhookSecret() const { return m_webhookSecret; }
    void setFields(const QString &appId, const QString &appSlug, const QString &webhookSecret);
    void setPrivateKey(const QString &key);
    // The whole file as strict UTF-8, or an empty key when it is too large or not UTF-8.
    void loadKeyFile(const QString &path);
    const QList<ConnGitHubInstallation> &installations() const { return m_installations; }
    // Whether a list was read: one that failed at first shows no "No installations".
    bool installationsRead() const { return m_installationsRead; }
    bool loadingInstallations() const { return m_loadingInstallations; }
    bool reconfiguring() const { return m_reconfiguring; }
    void setReconfiguring(bool on);

    bool pemValid() const;
    // The stored app's texts (ConnMask): id, slug, selected installation.
    QString storedAppId() const;
    QString storedSlug() const;
    QString storedInstallation() const;
    bool configured() const { return !storedAppId().isEmpty(); }
    bool showsForm() const { return !configured() || m_reconfiguring; }
    bool canVerify() const;

    static ShownText installationTitle(const ConnGitHubInstallation &installation);

    // The tab came on screen: the fields from the stored app, then the installations when configured.
    void shown();
    void startConfigure();
    void startLoadInstallations();
    void startSelect(qint64 id);
    void startDisconnect();

    QCoro::Task<> configure();
    QCoro::Task<> loadInstallations();
    QCoro::Task<> select(qint64 id);
    QCoro::Task<> disconnect();

protected:
    void githubChanged() override;

private:
    QString m_appId;
    QString m_appSlug;
    QString m_privateKey;
    QString m_webhookSecret;
    QList<ConnGitHubInstallation> m_installations;
    bool m_installationsRead = false;
    bool m_loadingInstallations = false;
    bool m_reconfiguring = false;
    bool m_wasConfigured = false;
    quint64 m_loadGeneration = 0;
};

} // namespace Pelorin
