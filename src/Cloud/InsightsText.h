#pragma once
// The texts and rules of the users-and-revenue page: money, the tiles and their growth lines, the
// engagement figures, the per-app table's filter, order and size, and the top spenders. Pure
// functions of their input and the current locale.
#include "PelorinKit/GrowthLabel.h"
#include "PelorinKit/Insights.h"
#include "Shared/ShownText.h"

#include <QString>
#include <QUrl>

namespace Pelorin::InsightsText {

// "7d", "30d", "90d", "180d", "1y": the range picker's segments.
QStringList rangeOptions();
// USD in the locale's currency style; from a magnitude of 1000 on, without the cents.
QString usd(double value);
// "Every app, de-duplicated by person · past 30 days vs the 30 before".
ShownText subtitle(InsightRange range);
// The change against the previous period taken over its magnitude, so a rise after a negative
// previous figure (refunds) reads as a rise.
GrowthLine growth(double current, double previous);

struct Tile
{
    QString title;
    QString value;
    GrowthLine detail; // text and colour
    QString symbol;
    friend bool operator==(const Tile &, const Tile &) = default;
};
QList<Tile> kpis(const InsightTotals &totals);

struct Figure
{
    ShownText label;
    ShownText value;
    friend bool operator==(const Figure &, const Figure &) = default;
};
// DAU, WAU, MAU, stickiness, lifetime revenue, then one per sign-in provider.
QList<Figure> engagement(const Insights &insights);
// "—" when MAU is not above zero or the ratio is not finite, else "30%".
QString stickiness(double dau, double mau);

// Apps whose previous usage is zero (or whose change is not finite) sort below every change.
double usageDeltaSortKey(const InsightApp &app);
// The filter applies only from six apps on, on the trimmed text, case-insensitively.
QList<InsightApp> matching(const QList<InsightApp> &apps, const QString &filter);
bool showsFilter(qsizetype apps);
// "No apps match “xyz”."
QString noMatchText(const QString &filter);
QString usageNote(InsightRange range);
// 30 per row (1 to 15 rows) plus 34; it scrolls from 16 rows on.
int appsTableHeight(qsizetype rows);
bool appsTableScrolls(qsizetype rows);
// 34 per entry (at most 15) plus 32; it scrolls from 16 entries on.
int spendersTableHeight(qsizetype entries);
// Whole orders, held to the 64-bit range; "—" for a count that is not a number.
QString orders(double orders);

// The getting-started card.
QString browserSnippet();
QString serverSnippet();
QUrl docsUrl(const QUrl &base);

} // namespace Pelorin::InsightsText
