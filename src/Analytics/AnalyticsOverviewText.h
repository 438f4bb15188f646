#pragma once
// What the Overview tab of the Analytics page says and plots, as pure functions of the loaded
// record: the five tiles with their comparisons, the insight and anomaly rows, the per-day points,
// the histogram's bars and the answer to a question. Colours are named; the views resolve them.
#include "Analytics/AnalyticsData.h"
#include "Shared/NamedColor.h"
#include "Shared/ShownText.h"

#include <QDateTime>
#include <QUuid>

namespace Pelorin {

// One segment of the run-volume chart: a day's runs of one outcome.
struct AnalyticsOverviewDayPoint
{
    QUuid id;
    QDateTime day; // midnight UTC
    QString series; // "Completed", "Failed" or "Other"
    double value = 0;
};

namespace AnalyticsOverviewTabDay {
// A "yyyy-MM-dd" day as midnight UTC; nothing for any other text (2024-02-30, 20240305) or none.
std::optional<QDateTime> parse(const std::optional<Outside> &text);
} // namespace AnalyticsOverviewTabDay

namespace AnalyticsOverviewText {

struct Tile
{
    ShownText title;
    ShownText value;
    std::optional<ShownText> detail;
    QString symbol;
    NamedColor tint = NamedColor::Accent;
    friend bool operator==(const Tile &, const Tile &) = default;
};
// A tile of our own words and figures only (labels, counts, durations, percentages).
Tile ourTile(const QString &title, const QString &value, const std::optional<QString> &detail, QString symbol,
    NamedColor tint);

// Runs, Success rate, Failed, Avg duration, p50 / p95.
QList<Tile> tiles(const AnalyticsData &data);
// "+25% vs previous", "New this period", or nothing.
std::optional<QString> runComparison(
    const std::optional<AnalyticsStats> &stats, const std::optional<AnalyticsStats> &previous);
// "+4 pts vs previous", or nothing.
std::optional<QString> successComparison(
    const std::optional<AnalyticsStats> &stats, const std::optional<AnalyticsStats> &previous);
// Statistics read with a total of 0 runs; never for statistics not read.
bool showsEmptyState(const AnalyticsData &data);

QString icon(const std::optional<Outside> &word);
NamedColor color(const std::optional<Outside> &word);

struct Insight
{
    QString icon;
    NamedColor color = NamedColor::Yellow;
    ShownText title; // shown forms, for wrapping labels
    ShownText body;
};
QList<Insight> insights(const QList<AnalyticsInsightCard> &cards);

struct Anomaly
{
    bool below = false; // the red down arrow; else the green up arrow
    ShownText workflowName; // its shown form
    ShownText figures; // "62% vs 91% · 3.2σ", a figure the runner left out as "—"
};
QList<Anomaly> anomalies(const QList<AnalyticsAnomaly> &anomalies);

// Up to three points per day that parses, in reply order, one per count the runner gave; "Other"
// (of runs, completed and failed) never below 0.
QList<AnalyticsOverviewDayPoint> dayPoints(const QList<AnalyticsDayStats> &timeseries);
// The success share per day that parses and has one.
QList<std::pair<QDateTime, double>> successPoints(const QList<AnalyticsDayStats> &timeseries);

struct HistogramBar
{
    QString key; // "1. <1s": one bar per bucket with a count, numbered in reply order
    QString label; // the key's last word: "<1s"
    double count = 0;
    friend bool operator==(const HistogramBar &, const HistogramBar &) = default;
};
QList<HistogramBar> histogram(const QList<AnalyticsBucket> &buckets);
// The last space-separated word of `key` (empty pieces dropped).
QString lastWord(const QString &key);

// The reply's "answer" text, and the line below it: "Confidence 87% · Sources: runs, steps".
QString answerText(const AnalyticsAnswer &answer);
QString answerCaption(const AnalyticsAnswer &answer);
// The question as it is sent: spaces and tabs trimmed at both ends (line breaks kept).
QString trimmedQuestion(const QString &question);

} // namespace AnalyticsOverviewText

} // namespace Pelorin
