#pragma once
// The item models of the Beta Testing tables, as data tables of columns, sorted in the page model.
// Texts stay plain; the kit's delegate paints the roles. Main thread.
#include "BetaTesting/BetaTestingRecords.h"

#include <QAbstractTableModel>
#include <functional>

namespace Pelorin {

class BetaTestingModel;

struct BetaColumn
{
    QString header;
    int minWidth = 0;
    int idealWidth = 0; // fixed when equal to the minimum
    int sortKey = -1; // the page model's sort key, or -1
};

class BetaWebappsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Webapp, Url, Login, Runs, Schedule, Reliability, LastTested };
    static const QList<BetaColumn> &columns();

    BetaWebappsTableModel(BetaTestingModel &page, std::function<QDateTime()> now, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A header click on a sortable column; the others do nothing.
    void sort(int column, Qt::SortOrder order) override;

    const BetaProject *projectAt(int row) const;
    int rowOf(const QString &id) const; // -1 when not shown
    int sortColumn() const; // of the first rule
    Qt::SortOrder sortOrder() const;

private:
    void rebuild();

    BetaTestingModel &m_page;
    std::function<QDateTime()> m_now;
    QList<BetaProject> m_rows;
};

} // namespace Pelorin
