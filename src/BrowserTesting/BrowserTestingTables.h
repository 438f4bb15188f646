#pragma once
// The item models of the Browser Testing tables: the project list, a project's runs and a run's
// results. Each reads its page model and follows it; the page model orders the rows (the table's
// header asks it to), these only present them. Texts are plain; roles below carry what the
// delegates paint. Main thread.
#include "BrowserTesting/BrowserProjectModel.h"
#include "BrowserTesting/BrowserRunDetailModel.h"
#include "BrowserTesting/BrowserTestingModel.h"
#include "TestingKit/TestingRoles.h"

#include <QAbstractTableModel>
#include <functional>

namespace Pelorin {

// Rows that keep their ids in order change in place, so a table keeps its selection; others reset.
class BrowserTableBase : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    template<class T> void replaceRows(QList<T> &rows, QList<T> fresh, int columns)
    {
        const bool same = rows.size() == fresh.size()
            && std::equal(
                rows.begin(), rows.end(), fresh.begin(), [](const T &a, const T &b) { return a.id == b.id; });
        if (!same) {
            beginResetModel();
            rows = std::move(fresh);
            endResetModel();
            return;
        }
        if (rows == fresh)
            return;
        rows = std::move(fresh);
        if (!rows.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(int(rows.size()) - 1, columns - 1));
    }
};

class BrowserProjectTable : public BrowserTableBase
{
    Q_OBJECT
public:
    enum Column { Project, AppUrl, Mode, Runners, Status, Updated, ColumnCount };

    BrowserProjectTable(BrowserTestingModel &page, std::function<QDateTime()> now, QObject *parent = nullptr);

    const BrowserTestProject *project(int row) const;
    // The sort of a header click: the column's key, or nothing for a column that does not sort.
    static std::optional<BrowserTestingModel::SortColumn> sortColumn(int column);
    static QString statusText(const std::optional<BrowserTestRun> &run);
    static QString runnersText(const BrowserTestProject &project);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void rebuild();

    BrowserTestingModel &m_page;
    std::function<QDateTime()> m_now;
    QList<BrowserTestProject> m_rows;
};

class BrowserRunsTable : public BrowserTableBase
{
    Q_OBJECT
public:
    enum Column { Started, Status, Test, Runner, Passed, Duration, ColumnCount };

    BrowserRunsTable(BrowserProjectModel &page, std::function<QDateTime()> now, QObject *parent = nullptr);

    void setSort(BrowserProjectModel::RunSort sort, Qt::SortOrder order);
    static std::optional<BrowserProjectModel::RunSort> sortColumn(int column);
    const BrowserTestRun *run(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void rebuild();

    BrowserProjectModel &m_page;
    std::function<QDateTime()> m_now;
    BrowserProjectModel::RunSort m_sort = BrowserProjectModel::RunSort::Started;
    Qt::SortOrder m_order = Qt::DescendingOrder;
    QList<BrowserTestRun> m_rows;
};

class BrowserResultsTable : public BrowserTableBase
{
    Q_OBJECT
public:
    enum Column { Test, Status, Duration, Error, ColumnCount };

    explicit BrowserResultsTable(BrowserRunDetailModel &page, QObject *parent = nullptr);

    void setSort(BrowserRunDetailModel::ResultSort sort, Qt::SortOrder order);
    static std::optional<BrowserRunDetailModel::ResultSort> sortColumn(int column);
    const BrowserTestResult *result(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void rebuild();

    BrowserRunDetailModel &m_page;
    BrowserRunDetailModel::ResultSort m_sort = BrowserRunDetailModel::ResultSort::TestName;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    QList<BrowserTestResult> m_rows;
};

} // namespace Pelorin
