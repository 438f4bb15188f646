#pragma once
// The item models of the Browser Testing tables: the project list, a project's runs and a run's
// results. Each reads its page model and follows it; the page model orders the rows (the table's
// header asks it to), these only present them. Texts are plain; roles below carry what the
// delegates paint. Main thread.
#include "BrowserTesting/BrowserProjectModel.h"
#include "BrowserTesting/BrowserRunDetailModel.h"
#include "BrowserTesting/BrowserTestingModel.h"
#include "TestingKit/TestingRoles.h"
#include "TestingKit/TestingRowsTable.h"

#include <functional>

namespace Pelorin {

class BrowserProjectTable : public TestingRowsTable<BrowserTestProject>
{
    Q_OBJECT
public:
    enum Column { Project, AppUrl, Mode, Runners, Status, Updated, ColumnCount };

    BrowserProjectTable(BrowserTestingModel &page, std::function<QDateTime()> now, QObject *parent = nullptr);

    // The sort of a header click: the column's key, or nothing for a column that does not sort.
    static std::optional<BrowserTestingModel::SortColumn> sortColumn(int column);
    static QString statusText(const std::optional<BrowserTestRun> &run);
    static QString runnersText(const BrowserTestProject &project);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    void rebuild();

    BrowserTestingModel &m_page;
    std::function<QDateTime()> m_now;
};

class BrowserRunsTable : public TestingSortedTable<BrowserTestRun, BrowserProjectModel::RunSort>
{
    Q_OBJECT
public:
    enum Column { Started, Status, Test, Runner, Passed, Duration, ColumnCount };

    BrowserRunsTable(BrowserProjectModel &page, std::function<QDateTime()> now, QObject *parent = nullptr);

    static std::optional<BrowserProjectModel::RunSort> sortColumn(int column);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::function<QDateTime()> m_now;
};

class BrowserResultsTable : public TestingSortedTable<BrowserTestResult, BrowserRunDetailModel::ResultSort>
{
    Q_OBJECT
public:
    enum Column { Test, Status, Duration, Error, ColumnCount };

    explicit BrowserResultsTable(BrowserRunDetailModel &page, QObject *parent = nullptr);

    static std::optional<BrowserRunDetailModel::ResultSort> sortColumn(int column);

    QVariant data(const QModelIndex &index, int role) const override;
};

} // namespace Pelorin
