#pragma once
// The API Tokens tab: the runner's tokens with their scopes, use and expiry, "New Token" (a token
// is shown once, in the reveal sheet) and "Revoke…". Main thread.
#include "Panes/PaneList.h"
#include "Settings/Connect/ConnTokensModel.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace Pelorin {

class AppModel;
class ConnNewTokenSheet;
class RunnerPane;

class ConnTokensView : public QWidget
{
    Q_OBJECT
public:
    explicit ConnTokensView(AppModel &app, QWidget *parent = nullptr);

    static const QList<ConnTokenScope> &scopes() { return ConnTokensModel::scopes(); }

    ConnTokensModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QPushButton *newTokenButton() const { return m_new; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *footerLabel() const { return m_footer; }
    // A row per token, in the model's order, with Revoke… as its action.
    PaneList *list() const { return m_list; }
    ConnNewTokenSheet *sheet() const { return m_sheet; }
    // Shows the new-token sheet (what "New Token" does).
    void showNewTokenSheet();
    // Asks before revoking `token` (what "Revoke…" does).
    void confirmRevoke(const ConnToken &token);

private:
    void refresh();
    void showReveal();

    AppModel &m_app;
    ConnTokensModel *m_model;
    QPushButton *m_new;
    QLabel *m_empty;
    QLabel *m_footer;
    PaneList *m_list;
    ConnNewTokenSheet *m_sheet = nullptr;
    RunnerPane *m_gate = nullptr;
};

} // namespace Pelorin
