#pragma once
// The contents of a beta run report's Summary, Pages and API tabs, built from what the report
// model loaded: they fetch nothing and keep no state, so the page builds them anew when their data
// changes. The pages and endpoints are item views over the page's own table models.
#include <QColor>
#include <QDateTime>

class QWidget;

namespace Pelorin {

class AppModel;
class BetaReportEndpointsTable;
class BetaReportModel;
class BetaReportPagesTable;
class NavPath;

namespace BetaReportTabs {

// Tiles, the run's error, the comparison, the severity trend and the category breakdown.
QWidget *summary(BetaReportModel &report, NavPath &path, const QDateTime &now);
// One comparison count: the number (secondary below 1, else in `color`) over its label.
QWidget *diffStat(const QString &label, qint64 count, const QColor &color);
// The pages visited with their coverage and findings, then page stability.
QWidget *pagesSection(BetaReportModel &report, BetaReportPagesTable &pages);
// The API security findings, then the discovered endpoints.
QWidget *apiSection(BetaReportModel &report, BetaReportEndpointsTable &endpoints);

} // namespace BetaReportTabs
} // namespace Pelorin
