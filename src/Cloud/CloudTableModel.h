#pragma once
// The tables of the cloud pages: rows of one record type shown through a table of columns (title,
// text, tooltip, colour, alignment and, for a sortable column, an ordering). A header click sorts
// the rows stably on that column (equal keys keep the reply order); a column without an ordering
// ignores the click. Without a sort column the rows show in the reply's order. New rows keep the
// sort. A cell's text is made once, when the rows are set, never at a paint. Main thread only.
#include "Shared/NamedColor.h"
#include "Shared/OutsideText.h"

#include <QAbstractTableModel>
#include <QList>

#include <QStringList>
#include <algorithm>

#include <functional>
#include <optional>

namespace Pelorin {

template<class Row> struct CloudColumn
{
    QString title;
    std::function<QString(const Row &)> text;
    // Empty: the column cannot sort.
    std::function<bool(const Row &, const Row &)> less;
    std::function<QString(const Row &)> toolTip;
    std::function<std::optional<NamedColor>(const Row &)> color;
    // A change badge drawn after the text (text and colour).
    std::function<std::pair<QString, NamedColor>(const Row &)> badge;
    // A coloured dot (hex text) drawn before the text.
    std::function<QString(const Row &)> dot;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool monospacedDigits = false;
    int width = 0; // 0: stretches
};

// The role of a cell's colour: an int of NamedColor, or nothing for the text colour.
inline constexpr int cloudColorRole = Qt::UserRole + 40;
// The badge after a cell's text: a QStringList of its text and the int of its NamedColor.
inline constexpr int cloudBadgeRole = Qt::UserRole + 41;
// The hex colour of the dot before a cell's text.
inline constexpr int cloudDotRole = Qt::UserRole + 42;

template<class Row> class CloudTableModel : public QAbstractTableModel
{
public:
    struct Sort
    {
        int column = 0;
        Qt::SortOrder order = Qt::DescendingOrder;
        friend bool operator==(const Sort &, const Sort &) = default;
    };

    explicit CloudTableModel(
        QList<CloudColumn<Row>> columns, std::optional<Sort> sort = std::nullopt, QObject *parent = nullptr)
        : QAbstractTableModel(parent)
        , m_columns(std::move(columns))
        , m_sort(sort)
    { }

    const QList<CloudColumn<Row>> &columns() const { return m_columns; }
    void setRows(QList<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_texts.clear();
        m_texts.reserve(m_rows.size());
        for (const Row &row : m_rows) {
            QStringList texts;
            texts.reserve(m_columns.size());
            for (const CloudColumn<Row> &column : m_columns)
                texts.append(column.text ? column.text(row) : QString());
            m_texts.append(std::move(texts));
        }
        reorder();
        endResetModel();
    }
    // In the order shown.
    const QList<Row> &shown() const { return m_shown; }
    const std::optional<Sort> &currentSort() const { return m_sort; }
    void clearSort()
    {
        if (!m_sort)
            return;
        beginResetModel();
        m_sort.reset();
        reorder();
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_shown.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const Row &row = m_shown.at(index.row());
        const CloudColumn<Row> &column = m_columns.at(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return m_texts.at(m_order.at(index.row())).at(index.column());
        case Qt::ToolTipRole:
            return column.toolTip ? QVariant(OutsideText::toolTip(column.toolTip(row))) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(column.alignment);
        case cloudColorRole:
            if (column.color) {
                if (const auto color = column.color(row))
                    return int(*color);
            }
            return {};
        case cloudBadgeRole:
            if (column.badge) {
                const auto [text, color] = column.badge(row);
                return QStringList { text, QString::number(int(color)) };
            }
            return {};
        case cloudDotRole:
            return column.dot ? QVariant(column.dot(row)) : QVariant();
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_columns.at(section).title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(m_columns.at(section).alignment);
        return {};
    }
    void sort(int column, Qt::SortOrder order) override
    {
        if (column < 0 || column >= m_columns.size() || !m_columns.at(column).less)
            return;
        const Sort next { column, order };
        if (m_sort == next)
            return;
        Q_EMIT layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        QList<int> sources;
        for (const QModelIndex &index : before)
            sources.append(m_order.value(index.row(), -1));
        m_sort = next;
        reorder();
        QModelIndexList after;
        for (qsizetype i = 0; i < before.size(); ++i) {
            const int row = int(m_order.indexOf(sources.at(i)));
            after.append(row < 0 ? QModelIndex() : index(row, before.at(i).column()));
        }
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged();
    }

private:
    void reorder()
    {
        m_order.clear();
        for (int i = 0; i < m_rows.size(); ++i)
            m_order.append(i);
        if (m_sort) {
            const auto &less = m_columns.at(m_sort->column).less;
            const bool ascending = m_sort->order == Qt::AscendingOrder;
            std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                return ascending ? less(m_rows.at(a), m_rows.at(b)) : less(m_rows.at(b), m_rows.at(a));
            });
        }
        m_shown.clear();
        for (int i : m_order)
            m_shown.append(m_rows.at(i));
    }

    QList<CloudColumn<Row>> m_columns;
    std::optional<Sort> m_sort;
    QList<Row> m_rows;
    QList<QStringList> m_texts; // by reply position, then column
    QList<int> m_order; // shown position -> reply position
    QList<Row> m_shown;
};

} // namespace Pelorin
