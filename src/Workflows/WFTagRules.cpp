#include "WFTagRules.h"

#include <algorithm>

namespace Pelorin::WFTagRules {

namespace {

constexpr double OpenWidth = 400;

} // namespace

QStringList filteredSuggestions(const QStringList &suggestions, const QStringList &tags, const QString &draft)
{
    QStringList out;
    for (const QString &suggestion : suggestions) {
        if (tags.contains(suggestion))
            continue;
        if (!draft.isEmpty() && !suggestion.contains(draft, Qt::CaseInsensitive))
            continue;
        out.append(suggestion);
    }
    return out;
}

QStringList adding(const QStringList &tags, const QString &draft)
{
    const QString tag = draft.trimmed();
    if (tag.isEmpty() || tag.size() > MaxTagLength || tags.contains(tag))
        return tags;
    return tags + QStringList { tag };
}

QStringList removing(const QStringList &tags, const QString &tag)
{
    QStringList out = tags;
    out.removeAll(tag);
    return out;
}

QSizeF flowSize(const QList<QSizeF> &sizes, std::optional<double> width, double spacing)
{
    if (sizes.isEmpty())
        return { width.value_or(0), 0 };
    const double wrap = width.value_or(OpenWidth);
    double x = 0, y = 0, rowHeight = 0, widest = 0;
    for (const QSizeF &size : sizes) {
        if (x > 0 && x + size.width() > wrap) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        widest = std::max(widest, x + size.width());
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return { width.value_or(widest), y + rowHeight };
}

QList<QPointF> flowPlaces(const QList<QSizeF> &sizes, const QRectF &bounds, double spacing)
{
    QList<QPointF> places;
    double x = bounds.left(), y = bounds.top(), rowHeight = 0;
    for (const QSizeF &size : sizes) {
        if (x > bounds.left() && x + size.width() > bounds.right()) {
            y += rowHeight + spacing;
            x = bounds.left();
            rowHeight = 0;
        }
        places.append({ x, y });
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return places;
}

} // namespace Pelorin::WFTagRules
