#pragma once
// The item models of the Load Testing tables: the projects of the list page and the runs of a
// project's page, as data tables of columns, sorted in the model by the page model's sort; their
// cells carry the kit's TestingRoles. A project's spinner (a run in progress) is a role the kit's
// delegate paints; an event that changes it redraws the row, nothing polls. Main thread.
#include "LoadTesting/LoadTestingRecords.h"
#include "Shared/NamedColor.h"
#include "TestingKit/TestingRoles.h"

#include <QAbstractTableModel>
#include <functional>

namespace Pelorin {

class LoadTestingModel;
class LoadProjectModel;

// Width of a column in points: its minimum (wholeCellsWidth: what its cells need) and its
// ideal; fixed when they are equal.
struct LoadTestingColumn
{
    QString header;
    int minWidth = 0;
    int idealWidth = 0;
    bool sortable = false;
};

class LoadProjectTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Project, Mode, Target, Folder, Runs, LastRun };
    static const QList<LoadTestingColumn> &columns();

    // `now` for the relative dates.
    LoadProjectTableModel(LoadTestingModel &page, std::function<QDateTime()> now, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Only the sortable columns change the page's sort.
    void sort(int column, Qt::SortOrder order) override;

    const LoadTestProject *projectAt(int row) const;
    int rowOf(const QString &id) const; // -1 when not shown
    // The sort as a column and order, for the header's indicator.
    int sortColumn() const;

private:
    void rebuild();
    void runningDidChange();

    LoadTestingModel &m_page;
    std::function<QDateTime()> m_now;
    QList<LoadTestProject> m_rows;
};

class LoadRunTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Started, Status, Kind, Result, P95, PeakRps, Duration };
    static const QList<LoadTestingColumn> &columns();

    LoadRunTableModel(LoadProjectModel &page, std::function<QDateTime()> now, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    const LoadTestRun *runAt(int row) const;
    int sortColumn() const;

private:
    void rebuild();
    void runsDidChange();

    LoadProjectModel &m_page;
    std::function<QDateTime()> m_now;
    QList<LoadTestRun> m_rows;
};

namespace LoadTesting {
// A date as the tables show it: abbreviated date, short time, in the locale; "—" without one.
QString dateText(const std::optional<QDateTime> &date);
// A rate with grouping and no fraction digits ("1,235"); "—" without one or when not finite.
QString wholeNumber(std::optional<double> value);
} // namespace LoadTesting

} // namespace Pelorin
