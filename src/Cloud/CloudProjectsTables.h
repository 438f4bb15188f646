#pragma once
// The two tables of the QA projects page: the cloud projects (name over description, last update,
// a trash button) and the App Testing suites synced to the cloud. Rows keep the order given.
#include "PelorinKit/CloudProject.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>

class QMenu;

namespace Pelorin {

class ProjectsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Project, Updated, Trash, ColumnCount };
    enum Role { DescriptionRole = Qt::UserRole + 1 };

    explicit ProjectsTableModel(QObject *parent = nullptr);
    void setProjects(QList<CloudProject> projects);
    const QList<CloudProject> &projects() const { return m_projects; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<CloudProject> m_projects;
};

class SuitesTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Suite, Repository, Runs, LastTested, ColumnCount };

    explicit SuitesTableModel(QObject *parent = nullptr);
    void setSuites(QList<AppTestSuite> suites);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<AppTestSuite> m_suites;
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
