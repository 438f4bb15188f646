#pragma once
// The texts of an app page's "Pages" section (page analytics), and the top pages table model.
// Pure functions of a PageStats; widget-free.
#include "PelorinKit/GrowthLabel.h"
#include "PelorinKit/PageStats.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace Pelorin {

// "Past 30 days · 42% of tracked views signed in".
QString pagesHeading(const PageStats &stats);

struct PageTile
{
    QString title;
    QString value;
    GrowthLine detail;
    QString symbol;
    friend bool operator==(const PageTile &, const PageTile &) = default;
};
// Signed-in views, anonymous views, signed-in users, visitors, each against the previous period.
QList<PageTile> pageTiles(const PageTotals &totals);

// "Signed in vs anonymous[ vs untracked (…)], per day".
QString pageViewsSubtitle(const PageStats &stats);
// "1.2K pages viewed · top 50"; the " · top" part only when fewer rows came than pages exist (never
// for a page count that is not finite).
QString topPagesSubtitle(const PageStats &stats);

class TopPagesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Page, Views, Visitors, SignedIn, Platforms, ColumnCount };
    enum Role { SortRole = Qt::UserRole + 1, HasPathRole, ViewsRole, PrevViewsRole };

    using QAbstractTableModel::QAbstractTableModel;

    void setStats(const PageStats &stats);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<PageRow> m_rows;
    bool m_multiPlatform = false;
};

// Sorts Page as plain text and Views and Visitors as numbers; the other columns do not sort.
class TopPagesSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TopPagesSortProxy(QObject *parent = nullptr);
    // "Signed in" and "Platforms" keep the current order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace Pelorin
