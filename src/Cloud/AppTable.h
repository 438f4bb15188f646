#pragma once
// The apps table of the cloud Overview: a totals row over one row per app that passes the filter,
// the texts and looks of its cells, and the sort proxy that keeps the totals row first whichever
// column and direction sort the rest. Rows with equal sort values keep the reply's order.
// Widget-free; main thread only.
#include "PelorinKit/TrafficOverview.h"
#include "Shared/NamedColor.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QSortFilterProxyModel>
#include <optional>

namespace Pelorin {

struct AppTableRow
{
    static inline const QString totalsID = QStringLiteral("__all_apps__");

    QString id;
    std::optional<AppSummary> app; // none: the totals row
    QString name;
    double requests = 0;
    double errorRate = 0;
    std::optional<double> p95LatencyMs;
    double activeUsers = 0;
    std::optional<double> pageViews;
    std::optional<QDateTime> lastSeenAt;

    static AppTableRow totals(const MetricTotals &totals);
    static AppTableRow of(const AppSummary &app);

    bool isTotals() const { return !app; }
    // An app that says it sends no server metrics.
    bool isBrowserOnly() const { return app && app->isBrowserOnly(); }
    double p95SortKey() const { return p95LatencyMs.value_or(-1); }
    double pageViewsSortKey() const { return pageViews.value_or(-1); }
};

// The apps whose "name environment" text contains the trimmed filter, in any case; all of them for a
// filter of blanks. Reply order.
QList<AppSummary> matching(const QList<AppSummary> &apps, const QString &filter);
// "2 of 3 apps reporting in this range".
QString tableHeader(const MetricsOverview &overview);
// "No apps match “x”." for the trimmed filter.
QString noMatchText(const QString &filter);
// The largest request count among all apps, at least 1.
double volumeScale(const QList<AppSummary> &apps);
// A bar's fraction clamped to 0…1; 0 when not finite.
double shownFraction(double fraction);
// An app's colour from its hex text; the accent colour when it does not parse (invalid QColor).
QColor appColor(const QString &hex);
// The tint of an environment's pill: accent, orange or secondary.
NamedColor environmentTint(AppEnvironment environment);

// The error-rate cell: the mark ("●" critical from 0.05, "▲" warning from 0.01, only when marked),
// the rate's text ("—" when not finite) and its colour (none: the primary text colour).
struct ErrorRateLook
{
    QString mark;
    QString markName; // "critical", "warning"
    QString text;
    std::optional<NamedColor> color;
    friend bool operator==(const ErrorRateLook &, const ErrorRateLook &) = default;
};
ErrorRateLook errorRateLook(double rate, bool marked);

// "Browser only" or "No server metrics" for a browser-only row; nothing otherwise.
std::optional<QString> browserOnlyText(const AppTableRow &row);

// The order of two sort values of the cloud tables: texts by plain code-unit order, numbers by
// value with NaN first, so the order stays strict.
bool sortValueLess(const QVariant &a, const QVariant &b);

class AppTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { App, Requests, ErrorRate, P95, ActiveUsers, PageViews, LastSeen, Trend, Open, ColumnCount };
    enum Role {
        SortRole = Qt::UserRole + 1,
        IdRole,
        TotalsRole,
        ColorRole, // the app's QColor; invalid: the accent colour
        FractionRole, // the volume bar's shown fraction
        BrowserOnlyRole,
        SparklineRole, // QList<double>
        EnvironmentRole, // int of AppEnvironment
        ToneRole, // int of NamedColor for coloured text; absent: primary
        MarkRole, // the error-rate mark
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Rebuilds the rows: totals first, then the matching apps in reply order.
    void setOverview(const MetricsOverview &overview, const QString &filter);
    // `now` dates the "Last seen" texts.
    void setNow(const QDateTime &now) { m_now = now; }

    const QList<AppTableRow> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant display(const AppTableRow &row, int column) const;
    QVariant sortValue(const AppTableRow &row, int column) const;

    QList<AppTableRow> m_rows;
    double m_scale = 1;
    std::optional<QDateTime> m_now;
};

// Sorts on SortRole; the totals row stays first in both directions. Trend and the open button do
// not sort.
class AppTableSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit AppTableSortProxy(QObject *parent = nullptr);
    // A column that does not sort keeps the current order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace Pelorin
