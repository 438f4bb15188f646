#pragma once
// The "Developers" page: getting started (create an app, send data, an AI assistant's prompt), the
// account's API tokens (create, the new secret shown once, revoke after a confirmation), the
// developer resources and the ingest limits. Loads when shown and on every cloud version change.
#include "Shared/Outside.h"

#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace Pelorin {

class ActionErrorAlert;
class AppModel;
class CopyButton;
class DevelopersModel;
class ErrorBanner;
class RefreshButton;
class TokenTable;
struct ApiToken;

class DevelopersView : public QWidget
{
    Q_OBJECT
public:
    explicit DevelopersView(AppModel &app, QWidget *parent = nullptr);
    ~DevelopersView() override;

    DevelopersModel &model() const { return *m_model; }
    // Opens the revocation's confirmation.
    void confirmRevoke(const ApiToken &token);

    // "pl_ingest_…": the website snippet's stand-in for a real key.
    static const QString keyPlaceholder;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *gettingStarted();
    QWidget *tokensCard();
    QWidget *resourcesCard();
    QWidget *limitsCard();
    void syncApps();
    void syncTokens();
    void syncCreate();

    DevelopersModel *m_model;
    RefreshButton *m_refresh;
    ErrorBanner *m_banner;
    QLabel *m_createApp = nullptr;
    QVBoxLayout *m_promptSlot = nullptr;
    QWidget *m_prompt = nullptr;
    QString m_promptName;
    QLineEdit *m_tokenName = nullptr;
    QPushButton *m_create = nullptr;
    QWidget *m_secretBox = nullptr;
    QLabel *m_secret = nullptr;
    Outside m_secretShown; // the whole secret the label shows the start of
    CopyButton *m_copySecret = nullptr;
    QHBoxLayout *m_secretRow = nullptr;
    QLabel *m_noTokens = nullptr;
    TokenTable *m_table = nullptr;
    ActionErrorAlert *m_alert = nullptr;
};

} // namespace Pelorin
