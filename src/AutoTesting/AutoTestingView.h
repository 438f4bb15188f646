#pragma once
// The Auto Testing page: the start form (address, GitHub token for a repository, Start), the
// sessions table with its menu and delete confirmation, and Refresh (Ctrl+R); a session's page is
// stacked over the list on the model's path. It owns its model, which starts when the page is first
// shown.
#include "AutoTesting/AutoTestingModel.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace Pelorin {

class AppModel;
class AutoSessionsTable;
class ErrorBanner;
class LoadingOverlay;
class NavStack;
class RefreshButton;

class AutoTestingView : public QWidget
{
    Q_OBJECT
public:
    explicit AutoTestingView(AppModel &app, QWidget *parent = nullptr);

    AutoTestingModel &model() const { return *m_model; }
    AutoSessionsTable *rows() const { return m_rows; }
    QLineEdit *urlField() const { return m_url; }
    QLineEdit *tokenField() const { return m_token; }
    QPushButton *startButton() const { return m_start; }
    QLabel *startError() const { return m_error; }
    NavStack *stack() const { return m_stack; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the listed sessions

    QMenu *makeMenu(const QSet<QString> &ids, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildList();
    void syncForm();
    void syncList();
    void start();

    AppModel &m_app;
    AutoTestingModel *m_model;
    AutoSessionsTable *m_rows;
    NavStack *m_stack;
    QLabel *m_subtitle = nullptr;
    QLabel *m_icon = nullptr;
    QLineEdit *m_url = nullptr;
    QLineEdit *m_token = nullptr;
    QPushButton *m_start = nullptr;
    QLabel *m_error = nullptr;
    RefreshButton *m_refresh = nullptr;
    QTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    ErrorBanner *m_loadError = nullptr;
};

} // namespace Pelorin
