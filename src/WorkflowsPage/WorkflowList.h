#pragma once
// Which workflows the page's table lists, and in which order. Keys are made once per library
// change: collation keys of the text columns (the file-name order: case-insensitive, runs of digits
// by value, in the user's locale) and NFC, case-folded search texts. The order of every item under
// the current sort is kept; a filter change only walks it, so a keystroke costs one pass.
// Main thread (the collator is not shared).
#include "WorkflowRoute.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace Pelorin {

// One comparator of the table's sort.
struct WFSortKey
{
    enum class Column { Name, Tags, Steps, Source, Updated };
    Column column = Column::Name;
    bool ascending = true;
    friend bool operator==(const WFSortKey &, const WFSortKey &) = default;
};

class WorkflowList
{
public:
    WorkflowList();

    // The library's items, in the library's order; rebuilds every key.
    void setItems(const QList<WorkflowItem> &items);
    const QList<WorkflowItem> &items() const { return m_items; }
    // The comparators in order; items equal under all keep the library's order.
    void setSort(const QList<WFSortKey> &sort);
    const QList<WFSortKey> &sort() const { return m_sort; }

    struct Filter
    {
        WFProjectFilter project;
        std::optional<QString> tag; // exact
        QString search; // as typed: not trimmed
    };
    // Indices into items() of the items that pass, sorted.
    QList<int> visible(const Filter &filter) const;

    // The sort after a click on a column's head: that column first (a second click on the first
    // column reverses it), the others after it in their order.
    static QList<WFSortKey> clicked(QList<WFSortKey> sort, WFSortKey::Column column);
    // The search text as the keys hold it: NFC, case-folded.
    static QString folded(const QString &text);

private:
    int compare(int a, int b) const;
    void resort();
    bool matches(int index, const QString &foldedSearch) const;

    // What one item's keys were made from, and the keys; a reload that leaves an item's texts as
    // they were reuses them, so a library change costs only the items it changed.
    struct ItemKeys
    {
        Outside name;
        std::optional<Outside> description;
        QList<Outside> tags;
        QCollatorSortKey nameKey;
        QCollatorSortKey tagKey;
        QStringList searchTexts; // name, description, id, then each tag
    };
    ItemKeys keysFor(const WorkflowItem &item) const;

    QCollator m_collator;
    QList<WorkflowItem> m_items;
    QList<WFSortKey> m_sort { WFSortKey {} };
    std::vector<std::shared_ptr<const ItemKeys>> m_keys; // per item
    QHash<QString, std::shared_ptr<const ItemKeys>> m_keysById;
    QList<int> m_order;
};

} // namespace Pelorin
