#pragma once
// The sheet describing a new runner API token: name, expiry, scopes. It never sees the token: it
// hands its input to `create` and closes when that reports success, else shows the returned text.
#include "Settings/Connect/ConnTokensModel.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class ConnNewTokenSheet : public EditSheet
{
    Q_OBJECT
public:
    using Create = std::function<QCoro::Task<std::optional<ShownText>>(
        QString name, QStringList scopes, std::optional<QDateTime> expiry)>;

    ConnNewTokenSheet(Create create, const QDateTime &now, QWidget *parent = nullptr);

    const ConnNewTokenDraft &draft() const { return m_draft; }
    bool busy() const { return m_busy; }
    QLineEdit *nameField() const { return m_name; }
    QCheckBox *expiresToggle() const { return m_expires; }
    QDateEdit *expiryPicker() const { return m_expiry; }
    // In the order of the scope table.
    const QList<QCheckBox *> &scopeToggles() const { return m_scopes; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void refresh();
    QCoro::Task<> submit();

    Create m_create_action;
    ConnNewTokenDraft m_draft;
    bool m_busy = false;
    QLineEdit *m_name;
    QCheckBox *m_expires;
    QDateEdit *m_expiry;
    QList<QCheckBox *> m_scopes;
    QLabel *m_error;
    QPushButton *m_create;
    QPushButton *m_cancel;
};

} // namespace Pelorin
