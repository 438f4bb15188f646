#pragma once
// The sheet that adds a custom OAuth app: the form, the token URL's problem under its field, the
// last failure, Cancel and Add. It closes itself once the opener has reloaded its list.
#include "Settings/Connect/ConnOAuthAppModel.h"

#include "Widgets/EditSheet.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class SecretField;

class ConnOAuthAppSheet : public EditSheet
{
    Q_OBJECT
public:
    ConnOAuthAppSheet(AppModel &app, ConnOAuthAppModel::Reload reload, QWidget *parent = nullptr);

    ConnOAuthAppModel &model() const { return *m_model; }
    QPushButton *addButton() const { return m_add; }
    QLabel *urlProblemLabel() const { return m_urlProblem; }
    QLabel *errorLabel() const { return m_error; }

private:
    void update();
    void edited();

    std::shared_ptr<ConnOAuthAppModel> m_model;
    QLineEdit *m_name;
    QLineEdit *m_clientId;
    QString m_secret;
    SecretField *m_secretField = nullptr;
    QLineEdit *m_tokenUrl;
    QLabel *m_urlProblem;
    QLineEdit *m_scopes;
    QLineEdit *m_description;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_add;
};

} // namespace Pelorin
