#pragma once
// What the Quality tab says and plots: human intervention, hours and money saved at the user's
// hourly rate, and the daily quality scores per series. Pure functions of the loaded record.
#include "Analytics/AnalyticsData.h"
#include "Analytics/AnalyticsOverviewText.h"

#include <QUuid>

namespace Pelorin {

struct AnalyticsQualityPoint
{
    QUuid id;
    QDateTime day;
    QString series; // "Composite", "Workflows", "App tests", "Beta tests"
    double value = 0;
};

namespace AnalyticsQualityText {

struct Series
{
    QString label;
    std::optional<double> AnalyticsQualityDay::*score;
    double width;
};
const QList<Series> &series();

// US dollars without decimals in the current locale: "$50".
QString usd(double amount);
// Human intervention, Hours saved, Value; a figure the runner left out shows as "—".
QList<AnalyticsOverviewText::Tile> tiles(const AnalyticsData &data, double hourlyRate);
QList<AnalyticsQualityPoint> points(const QList<AnalyticsQualityDay> &quality);
// The rate typed in the field: a number, with or without the currency sign and grouping.
std::optional<double> parseRate(const QString &text);

} // namespace AnalyticsQualityText

} // namespace Pelorin
