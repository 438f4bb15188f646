#include "WorkflowList.h"

#include <QLocale>
#include <algorithm>
#include <numeric>

namespace Pelorin {

WorkflowList::WorkflowList()
    : m_collator(QLocale())
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

QString WorkflowList::folded(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

void WorkflowList::setItems(const QList<WorkflowItem> &items)
{
    m_items = items;
    m_nameKeys.clear();
    m_tagKeys.clear();
    m_searchTexts.clear();
    m_nameKeys.reserve(size_t(items.size()));
    m_tagKeys.reserve(size_t(items.size()));
    m_searchTexts.reserve(size_t(items.size()));
    for (const WorkflowItem &item : m_items) {
        m_nameKeys.push_back(m_collator.sortKey(item.name));
        m_tagKeys.push_back(m_collator.sortKey(item.tagsLabel()));
        QStringList texts { folded(item.name), folded(item.description.value_or(QString())),
            folded(item.id) };
        for (const QString &tag : item.tags)
            texts.append(folded(tag));
        m_searchTexts.push_back(std::move(texts));
    }
    resort();
}

void WorkflowList::setSort(const QList<WFSortKey> &sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    resort();
}

int WorkflowList::compare(int a, int b) const
{
    const WorkflowItem &x = m_items.at(a);
    const WorkflowItem &y = m_items.at(b);
    for (const WFSortKey &key : m_sort) {
        int order = 0;
        switch (key.column) {
        case WFSortKey::Column::Name:
            order = m_nameKeys[size_t(a)].compare(m_nameKeys[size_t(b)]);
            break;
        case WFSortKey::Column::Tags:
            order = m_tagKeys[size_t(a)].compare(m_tagKeys[size_t(b)]);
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
    std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) { return compare(a, b) < 0; });
}

bool WorkflowList::matches(int index, const QString &foldedSearch) const
{
    const QStringList &texts = m_searchTexts[size_t(index)];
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
        if (filter.tag && !item.tags.contains(*filter.tag))
            continue;
        if (!search.isEmpty() && !matches(index, search))
            continue;
        rows.append(index);
    }
    return rows;
}

QList<WFSortKey> WorkflowList::clicked(QList<WFSortKey> sort, WFSortKey::Column column)
{
    if (!sort.isEmpty() && sort.first().column == column) {
        sort.first().ascending = !sort.first().ascending;
        return sort;
    }
    WFSortKey key { column, true };
    for (qsizetype i = 0; i < sort.size(); ++i) {
        if (sort.at(i).column == column) {
            key = sort.takeAt(i);
            key.ascending = true;
            break;
        }
    }
    sort.prepend(key);
    return sort;
}

} // namespace Pelorin
