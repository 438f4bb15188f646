#pragma once
// The workflows table's rows: the listed items of a WorkflowList, eight columns (the last holds the
// run button). Cells give their text; the delegates paint pills, badges and the button from the
// item itself. Rows are replaced as a whole (a reset) whenever the list changes. Main thread.
#include "WorkflowList.h"

#include <QAbstractTableModel>
#include <functional>

namespace Pelorin {

class WorkflowTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        NameColumn,
        TagsColumn,
        ProjectColumn,
        StepsColumn,
        InputsColumn,
        SourceColumn,
        UpdatedColumn,
        RunColumn,
        ColumnCount
    };
    enum Role { IdRole = Qt::UserRole + 1 };

    // `projectName` gives a project's name, or nothing for none or an unknown id.
    WorkflowTableModel(const WorkflowList &list,
        std::function<std::optional<QString>(const std::optional<QString> &)> projectName,
        QObject *parent = nullptr);

    void setRows(QList<int> rows);
    const QList<int> &rows() const { return m_rows; }
    const WorkflowItem &item(int row) const;
    // The row of an id, or -1 when it is not listed.
    int rowOf(const QString &id) const;

    // The column a head click sorts by; none for Project, Inputs and the run column.
    static std::optional<WFSortKey::Column> sortColumn(int column);
    static int columnOf(WFSortKey::Column column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // What a row draws of an item's texts, made when the rows are set: a paint elides these, never
    // the whole texts.
    struct Shown
    {
        QString name;
        QString description; // empty without one
        QStringList tags; // the first three, each a pill's start
        qsizetype moreTags = 0;
        QString tagsText; // every tag, each isolated, ", "
        QString inputsText;
    };
    const Shown &shown(int row) const { return m_shown.at(row); }
    static Shown shownOf(const WorkflowItem &item);

    // Cell texts.
    static QString stepsText(const WorkflowItem &item); // "—" when unknown
    static QString inputsText(const WorkflowItem &item); // names, each isolated, ", "; "—" when none

private:
    const WorkflowList &m_list;
    std::function<std::optional<QString>(const std::optional<QString> &)> m_projectName;
    QList<int> m_rows;
    QList<Shown> m_shown;
    mutable QHash<QString, int> m_rowOfId; // built on first use after a reset
};

} // namespace Pelorin
