#pragma once
// The Workflows tab's table: one row per workflow statistics entry, shown in the order of the sort
// criteria (runs descending at first). A header click makes its column the first criterion; rows
// equal on every criterion keep the runner's order. New data keeps the criteria.
// Main thread only.
#include "Analytics/AnalyticsWorkflowsText.h"

#include <QAbstractTableModel>

namespace Pelorin {

class AnalyticsWorkflowTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        HealthColorRole = Qt::UserRole + 1, // int of NamedColor
        HealthTextRole, // the capitalised status (hover text of the dot)
        WarnRole, // bool: the success share shows orange
        IdRole,
        NameRole,
    };

    explicit AnalyticsWorkflowTableModel(QObject *parent = nullptr);

    void setRows(QList<AnalyticsWorkflowRow> rows); // in the runner's order
    const QList<AnalyticsWorkflowRow> &rows() const { return m_rows; }
    const QList<AnalyticsWorkflowRow> &shown() const { return m_shown; }
    const QList<AnalyticsWorkflowsText::SortCriterion> &criteria() const { return m_sort; }
    // The clicked rows' first match in the runner's order.
    std::optional<AnalyticsWorkflowRow> rowToOpen(const QModelIndexList &indexes) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void reorder();

    QList<AnalyticsWorkflowRow> m_rows;
    QList<AnalyticsWorkflowRow> m_shown;
    QList<AnalyticsWorkflowsText::SortCriterion> m_sort = AnalyticsWorkflowsText::defaultSort();
};

} // namespace Pelorin
