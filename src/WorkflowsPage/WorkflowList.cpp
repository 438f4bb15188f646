/*
 * Sorts and filters the workflow items by index, without moving the items themselves. setItems()
 * makes or reuses the keys of each item, and both it and setSort() end in resort(), which stores
 * the sorted indices in m_order. visible() then walks m_order and keeps the indices that pass, so
 * its result needs no sorting. m_items and m_keys run in parallel: one index serves both.
 */
#include "WorkflowList.h"

#include <QLocale>
#include <algorithm>
#include <numeric>

namespace Pelorin {

WorkflowList::WorkflowList()
    : m_collator(QLocale())
{
    // Numeric mode puts "build 9" before "build 10". Both options have to be set before keysFor()
    // makes a key, since sort keys compare properly only when made under the same settings.
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

// An accented letter typed as one character or as letter plus mark gives the same text. Search and
// item texts must both pass through here to match.
QString WorkflowList::folded(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

WorkflowList::ItemKeys WorkflowList::keysFor(const WorkflowItem &item) const
{
    // A missing description becomes an empty text, which no non-empty search can match.
    QStringList texts { folded(item.name.wire()),
        folded(item.description ? item.description->wire() : QString()), folded(item.id) };
    QStringList tags;
    for (const Outside &tag : item.tags) {
        texts.append(folded(tag.wire()));
        tags.append(tag.wire());
    }
    return { item.name, item.description, item.tags, m_collator.sortKey(item.name.wire()),
        m_collator.sortKey(tags.join(u", ")), std::move(texts) };
}

void WorkflowList::setItems(const QList<WorkflowItem> &items)
{
    m_items = items;
    m_keys.clear();
    m_keys.reserve(size_t(items.size()));
    QHash<QString, std::shared_ptr<const ItemKeys>> byId;
    byId.reserve(items.size());
    for (const WorkflowItem &item : m_items) {
        std::shared_ptr<const ItemKeys> keys = m_keysById.value(item.id);
        // The id found the entry, so only the other texts the keys derive from are compared. An
        // unknown id yields a null pointer and gets new keys.
        if (!keys || keys->name != item.name || keys->description != item.description
            || keys->tags != item.tags)
            keys = std::make_shared<const ItemKeys>(keysFor(item));
        byId.insert(item.id, keys);
        m_keys.push_back(std::move(keys));
    }
    // The new hash holds only current items, so the keys of removed ones are released here.
    m_keysById = std::move(byId);
    resort();
}

void WorkflowList::setSort(const QList<WFSortKey> &sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    resort();
}

// The first comparator that tells the two apart decides. With Tags ascending, then Name
// descending, equal tags fall through to Name, where -1 is turned into 1.
int WorkflowList::compare(int a, int b) const
{
    const WorkflowItem &x = m_items.at(a);
    const WorkflowItem &y = m_items.at(b);
    for (const WFSortKey &key : m_sort) {
        int order = 0;
        switch (key.column) {
        case WFSortKey::Column::Name:
            order = m_keys[size_t(a)]->nameKey.compare(m_keys[size_t(b)]->nameKey);
            break;
        case WFSortKey::Column::Tags:
            order = m_keys[size_t(a)]->tagKey.compare(m_keys[size_t(b)]->tagKey);
            break;
        case WFSortKey::Column::Steps:
            order = x.stepSortKey() < y.stepSortKey() ? -1 : (x.stepSortKey() > y.stepSortKey() ? 1 : 0);
            break;
        case WFSortKey::Column::Source:
            // "Library" before "Runner registry" in every locale's order.
            order = int(x.source) - int(y.source);
            break;
        case WFSortKey::Column::Updated: {
            const QDateTime dx = x.updatedSortKey();
            const QDateTime dy = y.updatedSortKey();
            order = dx < dy ? -1 : (dy < dx ? 1 : 0);
            break;
        }
        }
        if (order != 0)
            return key.ascending ? order : -order;
    }
    return 0;
}

void WorkflowList::resort()
{
    m_order.resize(m_items.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    // The indices start in library order and the sort is stable, so ties keep that order, under
    // descending columns too.
    std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) { return compare(a, b) < 0; });
}

bool WorkflowList::matches(int index, const QString &foldedSearch) const
{
    const QStringList &texts = m_keys[size_t(index)]->searchTexts;
    return std::any_of(texts.cbegin(), texts.cend(),
        [&foldedSearch](const QString &text) { return text.contains(foldedSearch); });
}

QList<int> WorkflowList::visible(const Filter &filter) const
{
    const QString search = folded(filter.search);
    QList<int> rows;
    rows.reserve(m_order.size());
    for (const int index : m_order) {
        const WorkflowItem &item = m_items.at(index);
        if (!filter.project.passes(item.projectId))
            continue;
        if (filter.tag && !item.tags.contains(Outside(*filter.tag)))
            continue;
        if (!search.isEmpty() && !matches(index, search))
            continue;
        rows.append(index);
    }
    return rows;
}

// From Name ascending, Tags descending, a click on Tags gives Tags ascending, Name ascending; a
// second click gives Tags descending, Name ascending.
QList<WFSortKey> WorkflowList::clicked(QList<WFSortKey> sort, WFSortKey::Column column)
{
    if (!sort.isEmpty() && sort.first().column == column) {
        sort.first().ascending = !sort.first().ascending;
        return sort;
    }
    WFSortKey key { column, true };
    for (qsizetype i = 0; i < sort.size(); ++i) {
        if (sort.at(i).column == column) {
            // Taking the old entry out keeps the column from appearing twice once it is prepended.
            key = sort.takeAt(i);
            key.ascending = true;
            break;
        }
    }
    sort.prepend(key);
    return sort;
}

} // namespace Pelorin
