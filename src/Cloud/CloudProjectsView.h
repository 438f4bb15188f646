#pragma once
// The "QA projects" page: create a project, the account's projects (copy a name, delete after a
// confirmation) and the App Testing suites synced from this computer. Loads when shown and on every
// cloud version change; no timer.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace Pelorin {

class AppModel;
class AccountContent;
class CloudProjectsModel;
class ErrorBanner;
class ProjectsTable;
class RefreshButton;
class SuitesTable;
struct CloudProject;

class CloudProjectsView : public QWidget
{
    Q_OBJECT
public:
    explicit CloudProjectsView(AppModel &app, QWidget *parent = nullptr);
    ~CloudProjectsView() override;

    CloudProjectsModel &model() const { return *m_model; }

    // Opens the deletion's confirmation.
    void confirmDelete(const CloudProject &project);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void syncContent();
    void syncForm();
    void create();

    CloudProjectsModel *m_model;
    RefreshButton *m_refresh;
    AccountContent *m_content;
    ErrorBanner *m_banner;
    QLineEdit *m_name;
    QLineEdit *m_description;
    QPushButton *m_create;
    QLabel *m_formError;
    QLabel *m_noProjects;
    ProjectsTable *m_projects;
    QLabel *m_noSuites;
    SuitesTable *m_suites;
};

} // namespace Pelorin
