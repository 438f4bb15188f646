/*
 * Presents the page's visible webapps as a flat Qt table. The model holds its own copy of the
 * rows, refreshed by rebuild() when the page reports changed projects or a changed filter, and
 * data() answers from that copy by column and role. Sorting is not done here: sort() hands the
 * column's key to the page, and sortColumn() and sortOrder() read the page's current rule back.
 * The page is held by reference and has to outlive the calls made on the model.
 */
#include "BetaTesting/BetaTestingTables.h"

#include "BetaTesting/BetaTestingModel.h"
#include "PelorinKit/Fmt.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"
#include "TestingKit/TestingRoles.h"

namespace Pelorin {

namespace {
using SortKey = BetaTestingModel::SortKey;
}

// The order has to match the Column enum, because data() casts the column number straight to it. A
// last value of -1 marks a column that cannot be sorted.
const QList<BetaColumn> &BetaWebappsTableModel::columns()
{
    static const QList<BetaColumn> list {
        { QStringLiteral("Webapp"), 180, 260, int(SortKey::Name) },
        { QStringLiteral("URL"), 120, 200, int(SortKey::Url) },
        { QStringLiteral("Login"), 80, 130, -1 },
        { QStringLiteral("Runs"), 50, 50, int(SortKey::Runs) },
        { QStringLiteral("Schedule"), 70, 110, -1 },
        { QStringLiteral("Reliability"), 70, 80, -1 },
        { QStringLiteral("Last Tested"), 90, 110, int(SortKey::LastTested) },
    };
    return list;
}

BetaWebappsTableModel::BetaWebappsTableModel(
    BetaTestingModel &page, std::function<QDateTime()> now, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
    , m_now(std::move(now))
{
    connect(&page, &BetaTestingModel::projectsChanged, this, &BetaWebappsTableModel::rebuild);
    connect(&page, &BetaTestingModel::filterChanged, this, &BetaWebappsTableModel::rebuild);
    // Fills the first rows at once, without waiting for a signal.
    rebuild();
}

void BetaWebappsTableModel::rebuild()
{
    QList<BetaProject> rows = m_page.visible();
    // Compares every field of every project, so an unchanged list causes no reset, which would
    // cost attached views their selection.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int BetaWebappsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BetaWebappsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

// The pointer goes into m_rows and is good only until the next rebuild(). A row out of range gives
// null.
const BetaProject *BetaWebappsTableModel::projectAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

// Finds a webapp again after a reset, when old row numbers no longer hold; -1 when it is no longer
// visible.
int BetaWebappsTableModel::rowOf(const QString &id) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].id.key() == id)
            return row;
    return -1;
}

QVariant BetaWebappsTableModel::data(const QModelIndex &index, int role) const
{
    const BetaProject *p = projectAt(index.row());
    if (!p || !index.isValid())
        return {};
    // Answered before the column is looked at, so any cell of a row gives its id.
    if (role == TestingRoles::Id)
        return p->id.key();
    const auto column = Column(index.column());
    switch (column) {
    case Webapp:
        if (role == Qt::DisplayRole)
            return p->name.row();
        if (role == TestingRoles::Detail) {
            // The objective when there is one, even empty; else the description.
            const Outside detail = p->objective ? *p->objective : p->description.value_or(Outside());
            // An empty objective therefore gives no detail line, even when there is a description.
            return detail.isEmpty() ? QVariant() : QVariant(detail.row());
        }
        break;
    case Url:
        if (role == Qt::DisplayRole)
            return p->host().row();
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    case Login:
        if (role == Qt::DisplayRole)
            return p->authLabel();
        if (role == Qt::DecorationRole)
            return p->hasCredentials ? QStringLiteral("key.fill") : QStringLiteral("lock.open");
        break;
    case Runs:
        if (role == Qt::DisplayRole)
            return QString::number(p->totalRuns);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Schedule:
        // An unscheduled webapp shows a faint dash and no icon, even if it still has a cron text.
        if (role == Qt::DisplayRole)
            return p->scheduleEnabled ? BetaTesting::scheduleText(p->scheduleCron) : QStringLiteral("—");
        if (role == TestingRoles::Faint)
            return !p->scheduleEnabled;
        if (role == Qt::DecorationRole && p->scheduleEnabled)
            return QStringLiteral("calendar.badge.clock");
        break;
    case Reliability:
        if (role == Qt::DisplayRole)
            return BetaTesting::reliabilityText(p->reliabilityScore);
        if (role == TestingRoles::Faint)
            return !p->reliabilityScore.has_value();
        break;
    case LastTested:
        // The clock is asked on each read, so the text is as old as the last time a view fetched
        // it.
        if (role == Qt::DisplayRole)
            return Fmt::relative(p->lastTestedAt, m_now());
        break;
    }
    // Reached because the cases break for roles they do not handle. It gives the URL, where the
    // URL column shows only its host.
    if (role == Qt::ToolTipRole && column == Webapp)
        return p->url.toolTip();
    return {};
}

QVariant BetaWebappsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= columns().size())
        return {};
    return columns()[section].header;
}

// The direction asked for is ignored: sortBy() gets only the key, and the page settles the order.
// Columns marked -1 and numbers out of range do nothing.
void BetaWebappsTableModel::sort(int column, Qt::SortOrder)
{
    if (column < 0 || column >= columns().size() || columns()[column].sortKey < 0)
        return;
    m_page.sortBy(BetaTestingModel::SortKey(columns()[column].sortKey));
}

// Only the first rule is reported, since a header can mark one column. The result is -1 without
// rules or when no column carries that key.
int BetaWebappsTableModel::sortColumn() const
{
    const QList<BetaTestingModel::SortRule> &order = m_page.sortOrder();
    if (order.isEmpty())
        return -1;
    for (int column = 0; column < columns().size(); ++column)
        if (columns()[column].sortKey == int(order.first().key))
            return column;
    return -1;
}

Qt::SortOrder BetaWebappsTableModel::sortOrder() const
{
    const QList<BetaTestingModel::SortRule> &order = m_page.sortOrder();
    return order.isEmpty() ? Qt::AscendingOrder : order.first().order;
}

} // namespace Pelorin

#include "moc_BetaTestingTables.cpp"
