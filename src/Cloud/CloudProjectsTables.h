#pragma once
// The two tables of the QA projects page: the cloud projects (name over description, last update,
// a trash button) and the App Testing suites synced to the cloud. Rows keep the order given.
#include "Cloud/CloudAccountParts.h"
#include "PelorinKit/CloudProject.h"

#include <QTableView>
#include <functional>

class QMenu;

namespace Pelorin {

class ProjectsTableModel : public AccountRecordTable<CloudProject>
{
public:
    enum Column { Project, Updated, Trash };
    enum Role { DescriptionRole = Qt::UserRole + 1 };

    explicit ProjectsTableModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;
};

class SuitesTableModel : public AccountRecordTable<AppTestSuite>
{
public:
    enum Column { Suite, Repository, Runs, LastTested };

    explicit SuitesTableModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;
};

class ProjectsTable : public QTableView
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 36;
    static constexpr int visibleRows = 12;

    // `remove` asks the page to confirm the deletion of a project.
    explicit ProjectsTable(std::function<void(const CloudProject &)> remove, QWidget *parent = nullptr);
    void setProjects(QList<CloudProject> projects);
    // "Copy Name", then "Delete Project…"; no items off the rows.
    QMenu *menuAt(const QPoint &point);

private:
    ProjectsTableModel *m_model;
    std::function<void(const CloudProject &)> m_remove;
};

class SuitesTable : public QTableView
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 28;
    static constexpr int visibleRows = 12;

    explicit SuitesTable(QWidget *parent = nullptr);
    void setSuites(QList<AppTestSuite> suites);

private:
    SuitesTableModel *m_model;
};

} // namespace Pelorin
