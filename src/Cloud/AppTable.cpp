/*
 * Turns a metrics overview into the rows, texts, colours and sort keys of the app table.
 * setOverview() rebuilds the rows with the totals first; data() then answers each role from one
 * row, using display() for text and sortValue() for raw values. The sort proxy compares those raw
 * values, not the shown text, and keeps the totals on top in both directions. Free functions hold
 * the rules for filtering, bar lengths and error rates, so a cell's text, mark and tone come from
 * the same decision.
 */
#include "Cloud/AppTable.h"

#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"

#include <QLocale>

#include <cmath>

namespace Pelorin {

// The totals row carries no app and no last-seen time; data() answers the colour, sparkline and
// environment roles with empty values for it.
AppTableRow AppTableRow::totals(const MetricTotals &totals)
{
    return { totalsID, std::nullopt, QStringLiteral("\u03A3 All apps"), totals.requests, totals.errorRate,
        totals.p95LatencyMs, totals.activeUsers, totals.pageViews, std::nullopt };
}

AppTableRow AppTableRow::of(const AppSummary &app)
{
    // The whole summary is kept beside the flat values, because colour, sparkline and environment
    // are read from it later.
    return { app.id.wire(), app, app.name.row(), app.requests, app.errorRate, app.p95LatencyMs,
        app.activeUsers, app.pageViews, app.lastSeenAt };
}

QList<AppSummary> matching(const QList<AppSummary> &apps, const QString &filter)
{
    const QString needle = filter.trimmed();
    if (needle.isEmpty())
        return apps;
    QList<AppSummary> result;
    for (const AppSummary &app : apps) {
        // Joined by a blank, so one filter text can span the end of a name and the start of its
        // environment.
        const QString text
            = app.name.wire() + u' ' + wireText(app.environment); // not shown: the filter's haystack
        if (text.contains(needle, Qt::CaseInsensitive))
            result.append(app);
    }
    return result;
}

QString tableHeader(const MetricsOverview &overview)
{
    // Without an app count in the totals, the listed apps are counted; a missing reporting count
    // reads as 0.
    return QStringLiteral("%1 of %2 apps reporting in this range")
        .arg(overview.totals.appsReporting.value_or(0))
        .arg(overview.totals.apps.value_or(overview.apps.size()));
}

QString noMatchText(const QString &filter)
{
    return OutsideText::sentence(QStringLiteral(u"No apps match \u201C%1\u201D."), filter.trimmed());
}

double volumeScale(const QList<AppSummary> &apps)
{
    // Starting at 1 keeps the later division away from zero. Requests of 200 and 50 give a scale
    // of 200 and bars of 1.0 and 0.25; if no app has any requests, the scale is 1 and the bars are
    // 0.
    double scale = 1;
    for (const AppSummary &app : apps) {
        if (std::isfinite(app.requests))
            scale = std::max(scale, app.requests);
    }
    return scale;
}

double shownFraction(double fraction)
{
    // Tested before clamping, because std::clamp would let NaN through. 1.3 becomes 1 and -0.2
    // becomes 0.
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
}

QColor appColor(const QString &hex)
{
    const std::optional<RGB> rgb = hexRGB(hex);
    // An invalid QColor means "not a hex colour"; the Edit App model tests for exactly that.
    return rgb ? QColor::fromRgbF(float(rgb->red), float(rgb->green), float(rgb->blue)) : QColor();
}

NamedColor environmentTint(AppEnvironment environment)
{
    switch (environment) {
    case AppEnvironment::Production:
        return NamedColor::Accent;
    case AppEnvironment::Staging:
        return NamedColor::Orange;
    case AppEnvironment::Development:
        return NamedColor::Secondary;
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new enumerator is not handled.
    return NamedColor::Secondary;
}

ErrorRateLook errorRateLook(double rate, bool marked)
{
    ErrorRateLook look;
    if (!std::isfinite(rate)) {
        look.text = QStringLiteral("\u2014");
        return look;
    }
    look.text = PLFormat::percent(rate);
    if (!marked)
        return look;
    // The higher limit has to come first, since a critical rate also passes the lower one. 0.05 is
    // critical, 0.049 a warning, and 0.009 gets no mark.
    if (rate >= 0.05) {
        // The new value is built from look.text before the assignment replaces `look`, so the
        // percentage survives.
        look = { QStringLiteral("\u25CF"), QStringLiteral("critical"), look.text, NamedColor::Red };
    } else if (rate >= 0.01) {
        look = { QStringLiteral("\u25B2"), QStringLiteral("warning"), look.text, NamedColor::Orange };
    }
    return look;
}

std::optional<QString> browserOnlyText(const AppTableRow &row)
{
    if (!row.isBrowserOnly())
        return std::nullopt;
    // Reads row.app without a check, relying on isBrowserOnly() being true only for a row that has
    // an app.
    return row.app->hasBrowserData() ? QStringLiteral("Browser only") : QStringLiteral("No server metrics");
}

namespace {

struct AppTableColumn
{
    const char *title;
    bool sortable;
};

// Indexed by column number, so the entries must keep the order of AppTableModel::Column.
constexpr AppTableColumn appTableColumns[] = {
    { "App", true },
    { "Requests", true },
    { "Error rate", true },
    { "p95", true },
    { "Active users", true },
    { "Page views", true },
    { "Last seen", true },
    { "Trend", false },
    { "", false },
};

const QString browserOnlyTip = QStringLiteral("This app only sends browser data (page views, sessions, Web "
                                              "Vitals). Add server metrics to see requests, "
                                              "error rate and p95.");

} // namespace

void AppTableModel::setOverview(const MetricsOverview &overview, const QString &filter)
{
    beginResetModel();
    m_rows.clear();
    m_rows.append(AppTableRow::totals(overview.totals));
    for (const AppSummary &app : matching(overview.apps, filter))
        m_rows.append(AppTableRow::of(app));
    // Taken from all apps, not just the matching ones, so the bars keep their length while a
    // filter is typed.
    m_scale = volumeScale(overview.apps);
    endResetModel();
}

int AppTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of this flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AppTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AppTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(appTableColumns[section].title);
    // The range test relies on Requests to PageViews being consecutive columns; data() aligns the
    // cells by the same range.
    if (role == Qt::TextAlignmentRole && section >= Requests && section <= PageViews)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant AppTableModel::display(const AppTableRow &row, int column) const
{
    const QString dash = QStringLiteral("\u2014");
    switch (Column(column)) {
    case App:
        return row.name;
    case Requests:
        // A browser-only row shows its explanation in place of a request count.
        return browserOnlyText(row).value_or(PLFormat::compact(row.requests));
    case ErrorRate:
        return row.isBrowserOnly() ? dash : errorRateLook(row.errorRate, !row.isTotals()).text;
    case P95:
        return PLFormat::latency(row.p95LatencyMs);
    case ActiveUsers:
        return PLFormat::compact(row.activeUsers);
    case PageViews:
        return row.pageViews ? PLFormat::compact(*row.pageViews) : dash;
    case LastSeen:
        if (row.isTotals())
            return dash;
        // With m_now set, ages are measured from that fixed time, so the text does not depend on
        // the clock.
        return m_now ? PLFormat::relative(row.lastSeenAt, *m_now) : PLFormat::relative(row.lastSeenAt);
    case Trend:
    case Open:
    case ColumnCount:
        break;
    }
    return {};
}

// The type returned matters: sortValueLess() picks its comparison by it, and text, 64-bit times
// and doubles each take their own branch.
QVariant AppTableModel::sortValue(const AppTableRow &row, int column) const
{
    switch (Column(column)) {
    case App:
        return row.name;
    case Requests:
        return row.requests;
    case ErrorRate:
        return row.errorRate;
    case P95:
        return row.p95SortKey();
    case ActiveUsers:
        return row.activeUsers;
    case PageViews:
        return row.pageViewsSortKey();
    case LastSeen:
        // An app never seen gets the smallest possible time and so sorts before any that was seen,
        // in ascending order.
        return row.lastSeenAt ? row.lastSeenAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    case Trend:
    case Open:
    case ColumnCount:
        break;
    }
    return {};
}

QVariant AppTableModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index of another model or one out of range, so the row lookup below stays within
    // the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const AppTableRow &row = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return display(row, column);
    case Qt::ToolTipRole:
        if (column == App && !row.isTotals())
            return OutsideText::toolTip(row.name);
        if (column == Requests && row.isBrowserOnly())
            return browserOnlyTip;
        if (column == Open && !row.isTotals())
            return OutsideText::toolTip(OutsideText::sentence(QStringLiteral("Open %1"), row.name));
        return {};
    case Qt::TextAlignmentRole:
        if ((column >= Requests && column <= PageViews))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case SortRole:
        return sortValue(row, column);
    case IdRole:
        return row.id;
    case TotalsRole:
        return row.isTotals();
    case ColorRole:
        return row.app ? appColor(row.app->color) : QColor();
    case FractionRole:
        // m_scale is at least 1 once rows exist, and shownFraction() turns a non-finite result
        // into 0.
        return row.app ? shownFraction(row.requests / m_scale) : 0.0;
    case BrowserOnlyRole:
        return row.isBrowserOnly();
    case SparklineRole:
        return row.app ? QVariant::fromValue(row.app->sparkline) : QVariant();
    case EnvironmentRole:
        return row.app ? QVariant(int(row.app->environment)) : QVariant();
    case ToneRole:
        // Tested before the error-rate tone, because a browser-only row shows a dash there and
        // must not be coloured by its rate.
        if ((column == Requests || column == ErrorRate) && row.isBrowserOnly())
            return int(NamedColor::Secondary);
        if (column == ErrorRate) {
            const auto tone = errorRateLook(row.errorRate, !row.isTotals()).color;
            return tone ? QVariant(int(*tone)) : QVariant();
        }
        if (column == LastSeen)
            return int(NamedColor::Secondary);
        return {};
    case MarkRole:
        if (column == ErrorRate && !row.isBrowserOnly())
            return errorRateLook(row.errorRate, !row.isTotals()).mark;
        return {};
    default:
        return {};
    }
}

AppTableSortProxy::AppTableSortProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(AppTableModel::SortRole);
    // Keeps the chosen order when setOverview() replaces the rows, without another sort() call.
    setDynamicSortFilter(true);
}

void AppTableSortProxy::sort(int column, Qt::SortOrder order)
{
    // A negative column passes through and restores the source order. std::min keeps a column past
    // the end inside the array by using the Open entry, which is not sortable.
    if (column >= 0 && !appTableColumns[std::min(column, int(AppTableModel::Open))].sortable)
        return;
    QSortFilterProxyModel::sort(column, order);
}

bool AppTableSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const bool leftTotals = left.data(AppTableModel::TotalsRole).toBool();
    const bool rightTotals = right.data(AppTableModel::TotalsRole).toBool();
    // The proxy reverses the comparison for descending order, so the totals row must count as
    // smallest when ascending and as largest when descending to stay on top. Two totals rows
    // compare as equal.
    if (leftTotals || rightTotals)
        return leftTotals != rightTotals && (leftTotals == (sortOrder() == Qt::AscendingOrder));
    return sortValueLess(left.data(AppTableModel::SortRole), right.data(AppTableModel::SortRole));
}

bool sortValueLess(const QVariant &a, const QVariant &b)
{
    // Only the type of `a` is tested: both values come from the same column and so have the same
    // type.
    if (a.typeId() == QMetaType::QString)
        return a.toString() < b.toString();
    if (a.typeId() == QMetaType::LongLong)
        return a.toLongLong() < b.toLongLong();
    const double x = a.toDouble();
    const double y = b.toDouble();
    // NaN counts as less than every number and equal to another NaN. With a plain `<` it would
    // seem equal to all numbers, and sorting needs a consistent order.
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && !std::isnan(y);
    return x < y;
}

} // namespace Pelorin

#include "moc_AppTable.cpp"
