#pragma once
// The two tables of a webapp's page: its runs, in the page model's sort, and its named tests, in
// the runner's order. Columns are data tables; texts stay plain and the kit's delegate paints the
// roles, with one of our own for the runs' badges and counts. Main thread.
#include "BetaTesting/BetaTestingTables.h"
#include "TestingKit/TestingCells.h"

namespace Pelorin {

class BetaRunsModel;
struct BetaTest;

namespace BetaTesting {
// An abbreviated date with a short time in the locale; "—" without one.
QString dateText(const std::optional<QDateTime> &date);
} // namespace BetaTesting

class BetaRunsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Status, Started, Test, Findings, Severities, Pages, Duration };
    static const QList<BetaColumn> &columns();
    // The four counts of the C / H / M / L cell, as a list of qint64.
    static constexpr int CountsRole = Qt::UserRole + 40;

    BetaRunsTableModel(BetaRunsModel &page, std::function<QDateTime()> now, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A header click on a sortable column; the others do nothing.
    void sort(int column, Qt::SortOrder order) override;
    int sortColumn() const; // of the first rule, -1 when it has no column
    Qt::SortOrder sortOrder() const;

    const BetaRun *runAt(int row) const;
    int rowOf(const QString &id) const;
    bool hasActiveRuns() const;
    // Redraws the durations of active runs, on the page's one-second tick.
    void tick();

private:
    void rebuild();

    BetaRunsModel &m_page;
    std::function<QDateTime()> m_now;
    QList<BetaRun> m_rows;
};

class BetaTestsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Scenarios, Budget, Schedule, Runs, LastRun };
    static const QList<BetaColumn> &columns();

    BetaTestsTableModel(BetaRunsModel &page, std::function<QDateTime()> now, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const BetaTest *testAt(int row) const;
    int rowOf(const QString &id) const;

private:
    void rebuild();

    BetaRunsModel &m_page;
    std::function<QDateTime()> m_now;
    QList<BetaTest> m_rows;
};

// The runs table's cells: the status capsule over the phase of an active run, the findings count
// with its worst severity's badge, and the four coloured counts; every other cell as the kit paints it.
class BetaRunsCellDelegate : public TestingCellDelegate
{
    Q_OBJECT
public:
    using TestingCellDelegate::TestingCellDelegate;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace Pelorin
