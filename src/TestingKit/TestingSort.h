#pragma once
// The sorting of the testing pages' tables: rules tried in order, the first that tells two rows
// apart deciding, and the newest row of a list. Pure functions; any thread.
#include <QList>
#include <Qt>
#include <functional>
#include <optional>

namespace Pelorin::TestingSort {

// -1, 0 or 1 as `a` is below, equal to or above `b`.
template<typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// True when the first rule (a `key` and an `order`) under which `compare(key)` is not 0 puts `a`
// before `b`; `compare(key)` is negative when `a` is below `b` under that key. False for rows no
// rule tells apart, so a stable sort keeps their order.
template<typename Rules, typename Compare> bool before(const Rules &rules, Compare &&compare)
{
    for (const auto &rule : rules) {
        const int c = compare(rule.key);
        if (c != 0)
            return rule.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return false;
}

// The row whose `key` is the greatest, the first of equal ones; nothing for no rows.
template<typename Row, typename Key> std::optional<Row> latest(const QList<Row> &rows, Key &&key)
{
    if (rows.isEmpty())
        return std::nullopt;
    const Row *found = &rows.first();
    for (const Row &row : rows) {
        if (std::invoke(key, row) > std::invoke(key, *found))
            found = &row;
    }
    return *found;
}

} // namespace Pelorin::TestingSort
