#pragma once
// The rows a testing page model has ordered, presented as a table: the page model sorts and
// filters, the table only shows what it is handed. Main thread.
#include <QAbstractTableModel>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace Pelorin {

template<class Row> class TestingRowsTable : public QAbstractTableModel
{
public:
    const Row *row(int at) const { return at >= 0 && at < m_rows.size() ? &m_rows[at] : nullptr; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_titles.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
            || section >= m_titles.size())
            return {};
        return m_titles[section];
    }

protected:
    TestingRowsTable(QStringList titles, QObject *parent)
        : QAbstractTableModel(parent)
        , m_titles(std::move(titles))
    { }

    // The row a data() call names, or nothing when its row or column is out of range.
    const Row *rowAt(const QModelIndex &index) const
    {
        return index.column() >= 0 && index.column() < m_titles.size() ? row(index.row()) : nullptr;
    }

    // Rows that keep their ids in order change in place, so a table keeps its selection; others reset.
    void setRows(QList<Row> fresh)
    {
        const bool same = m_rows.size() == fresh.size()
            && std::equal(m_rows.begin(), m_rows.end(), fresh.begin(),
                [](const Row &a, const Row &b) { return a.id == b.id; });
        if (!same) {
            beginResetModel();
            m_rows = std::move(fresh);
            endResetModel();
            return;
        }
        if (m_rows == fresh)
            return;
        m_rows = std::move(fresh);
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_titles.size()) - 1));
    }

private:
    QList<Row> m_rows;
    QStringList m_titles;
};

// A table whose rows the user orders by a header click: the page model sorts them as it is asked.
template<class Row, class Sort> class TestingSortedTable : public TestingRowsTable<Row>
{
public:
    void setSort(Sort sort, Qt::SortOrder order)
    {
        m_sort = sort;
        m_order = order;
        rebuild();
    }

    // The sort of a header click on `column` among the columns that sort, or nothing.
    static std::optional<Sort> sortOf(int column, std::initializer_list<std::pair<int, Sort>> sorting)
    {
        for (const auto &[sorted, sort] : sorting)
            if (sorted == column)
                return sort;
        return std::nullopt;
    }

protected:
    using Sorted = std::function<QList<Row>(Sort, Qt::SortOrder)>;
    TestingSortedTable(QStringList titles, Sort sort, Qt::SortOrder order, Sorted sorted, QObject *parent)
        : TestingRowsTable<Row>(std::move(titles), parent)
        , m_sorted(std::move(sorted))
        , m_sort(sort)
        , m_order(order)
    {
        rebuild();
    }

    void rebuild() { this->setRows(m_sorted(m_sort, m_order)); }

private:
    Sorted m_sorted;
    Sort m_sort;
    Qt::SortOrder m_order;
};

} // namespace Pelorin
