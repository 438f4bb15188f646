/*
 * Turns page statistics into the headings, tiles and table cells of a pages section. The free
 * functions build finished strings from the statistics passed in and keep no state. TopPagesModel
 * holds a copy of the rows and answers both shown text and raw sort values from it;
 * TopPagesSortProxy orders the rows by those raw values, so rounding in the shown text does not
 * affect the order.
 */
#include "Cloud/AppPagesText.h"

#include "Cloud/AppTable.h"
#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"

#include <cmath>

namespace Pelorin {

QString pagesHeading(const PageStats &stats)
{
    return label(stats.range) + u" \u00B7 " + PageStats::shareLabel(stats.totals.signedInShare)
        + u" of tracked views signed in";
}

QList<PageTile> pageTiles(const PageTotals &totals)
{
    const QString noPrior = QStringLiteral("No prior data");
    const auto tile
        = [](const QString &title, double now, double before, const QString &symbol, const QString &none) {
              return PageTile { title, PLFormat::compact(now), growthLine(now, before, true, none), symbol };
          };
    // The first three tiles give growthLine the same fallback text; the Visitors tile gives it the
    // count of visitors who never signed in instead.
    return {
        tile(QStringLiteral("Signed-in views"), totals.signedInViews, totals.prevSignedInViews,
            QStringLiteral("person.crop.circle.badge.checkmark"), noPrior),
        tile(QStringLiteral("Anonymous views"), totals.anonymousViews, totals.prevAnonymousViews,
            QStringLiteral("eye"), noPrior),
        tile(QStringLiteral("Signed-in users"), totals.signedInUsers, totals.prevSignedInUsers,
            QStringLiteral("person.2"), noPrior),
        tile(QStringLiteral("Visitors"), totals.visitors, totals.prevVisitors, QStringLiteral("person.3"),
            PLFormat::compact(totals.anonymousVisitors) + u" never signed in"),
    };
}

QString pageViewsSubtitle(const PageStats &stats)
{
    QString text = QStringLiteral("Signed in vs anonymous");
    // Inserted before the bucket name, so the sentence still ends in "per" and the bucket whether
    // or not untracked views exist.
    if (stats.totals.untrackedViews > 0)
        text += u" vs untracked (no visitor id, e.g. backfilled history)";
    return text + u", per " + stats.bucketName();
}

QString topPagesSubtitle(const PageStats &stats)
{
    const double pages = stats.totals.pages;
    QString text = PLFormat::compact(pages) + u" pages viewed";
    // The page count is a double, so its fraction is dropped before comparing: 50 rows against
    // 50.4 pages count as complete, while 50 rows against 1200 add "top 50". NaN and infinity fail
    // the first test and add nothing.
    if (std::isfinite(pages) && double(stats.pages.size()) < std::trunc(pages))
        text += u" \u00B7 top " + QString::number(stats.pages.size());
    return text;
}

namespace {

// Indexed by TopPagesModel::Column: the order must match that enum, with one entry for each value
// before ColumnCount.
const char *const topPagesColumns[] = { "Page", "Views", "Visitors", "Signed in", "Platforms" };

} // namespace

void TopPagesModel::setStats(const PageStats &stats)
{
    // Rows and the platform flag change inside one reset, so a view never reads new rows with the
    // old flag. A reset also invalidates the indexes held by views and proxies.
    beginResetModel();
    m_rows = stats.pages;
    m_multiPlatform = stats.isMultiPlatform();
    endResetModel();
}

int TopPagesModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent reports none; a table model must do this to avoid
    // looking like a tree.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TopPagesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TopPagesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(topPagesColumns[section]);
    return {};
}

QVariant TopPagesModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes, those of another model and those out of range, which makes the
    // unchecked row access below valid.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const PageRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (Column(index.column())) {
        case Page:
            return row.displayPath().row();
        case Views:
            return PLFormat::compact(row.views);
        case Visitors:
            return PLFormat::compact(row.visitors);
        case SignedIn:
            return PageStats::shareLabel(row.signedInShare);
        case Platforms: {
            // With a single platform the cell stays blank, though the tooltip still lists that
            // platform with its views.
            if (!m_multiPlatform)
                return QString();
            QStringList labels;
            for (const PagePlatformViews &platform : row.platforms)
                labels.append(platform.label());
            return labels.join(u" \u00B7 ");
        }
        // Listed so that the switch names every enum value without a default, which lets the
        // compiler point out a column added later.
        case ColumnCount:
            break;
        }
        return {};
    case Qt::ToolTipRole:
        switch (Column(index.column())) {
        case Page:
            return row.displayPath().toolTip();
        case SignedIn:
            // A row without a share has no percentage to explain, so the tooltip gives the reason
            // rather than a user count.
            return row.signedInShare ? PLFormat::compact(row.signedInUsers) + u" signed-in users"
                                     : QStringLiteral("No tracked views (no visitor id)");
        case Platforms: {
            QStringList lines;
            for (const PagePlatformViews &platform : row.platforms)
                lines.append(OutsideText::sentence(QStringLiteral("%1: %2"), platform.label(),
                    OutsideText::Ours { PLFormat::compact(platform.views) }));
            return OutsideText::toolTip(lines.join(u'\n'));
        }
        default:
            return {};
        }
    // Raw values rather than the shown text: as strings "1.2K" would come before "950", although
    // 1200 is the larger number. Columns that do not sort give an empty value.
    case SortRole:
        switch (Column(index.column())) {
        case Page:
            return row.displayPath().wire();
        case Views:
            return row.views;
        case Visitors:
            return row.visitors;
        default:
            return {};
        }
    case HasPathRole:
        return row.path.has_value();
    case ViewsRole:
        return row.views;
    case PrevViewsRole:
        return row.prevViews;
    default:
        return {};
    }
}

TopPagesSortProxy::TopPagesSortProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(TopPagesModel::SortRole);
}

void TopPagesSortProxy::sort(int column, Qt::SortOrder order)
{
    // Returning before the base call leaves the proxy's sort column and order as they were. Other
    // columns pass through, including -1, with which Qt restores the source order.
    if (column == TopPagesModel::SignedIn || column == TopPagesModel::Platforms)
        return;
    QSortFilterProxyModel::sort(column, order);
}

bool TopPagesSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Both indexes belong to the source model, so their data is read without mapping.
    return sortValueLess(left.data(TopPagesModel::SortRole), right.data(TopPagesModel::SortRole));
}

} // namespace Pelorin

#include "moc_AppPagesText.cpp"
