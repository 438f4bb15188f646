/*
 * Turns the loaded record into the tiles' wording and the chart's points, and reads a typed rate
 * back into a number. One table of series ties the scores together: points() walks it to pick each
 * day's scores, and its labels mark which line a point belongs to. Optional figures stay optional
 * until they are formatted, so an absent one never turns into a zero.
 */
#include "Analytics/AnalyticsQualityText.h"

#include "PelorinKit/Fmt.h"

#include <QLocale>
#include <cmath>

namespace Pelorin::AnalyticsQualityText {

// Built on the first call, which also fixes the translated labels. Points are matched to their
// series by label, so the labels must stay distinct; the order here is the order of the lines.
const QList<Series> &series()
{
    static const QList<Series> table { { QObject::tr("Composite"), &AnalyticsQualityDay::composite, 2.5 },
        { QObject::tr("Workflows"), &AnalyticsQualityDay::workflowScore, 1.5 },
        { QObject::tr("App tests"), &AnalyticsQualityDay::appScore, 1.5 },
        { QObject::tr("Beta tests"), &AnalyticsQualityDay::betaScore, 1.5 } };
    return table;
}

// An infinite or NaN amount is shown as zero. 49.6 reads "$50" in a US English locale.
QString usd(double amount)
{
    return QLocale().toCurrencyString(std::isfinite(amount) ? amount : 0.0, QStringLiteral("$"), 0);
}

namespace {

const QString qualityNone = QStringLiteral("—");

QString qualityNumber(std::optional<qint64> value)
{
    return value ? QString::number(*value) : qualityNone;
}

} // namespace

// A missing reply is read as a default record. Without an ROI reply the hours line says "—
// successful runs × — min"; a reply that merely lacks the minutes says "× 15 min".
QList<AnalyticsOverviewText::Tile> tiles(const AnalyticsData &data, double hourlyRate)
{
    const AnalyticsIntervention intervention = data.intervention.value_or(AnalyticsIntervention());
    const AnalyticsROI roi = data.roi.value_or(AnalyticsROI());
    // No minutes of ours stand in for a reply that didn't come.
    const std::optional<qint64> minutes = data.roi ? std::optional(roi.avgManualMinutes) : std::nullopt;
    // The runner sends percent and Fmt::percent is given a fraction: 40 becomes 0.4.
    const std::optional<double> rate = intervention.interventionRate;
    return {
        AnalyticsOverviewText::ourTile(QObject::tr("Human intervention"),
            Fmt::percent(rate ? std::optional(*rate / 100) : std::nullopt),
            QObject::tr("%1 of %2 runs needed approval")
                .arg(qualityNumber(intervention.runsWithConfirmation), qualityNumber(intervention.totalRuns)),
            QStringLiteral("hand.raised"), NamedColor::Accent),
        AnalyticsOverviewText::ourTile(QObject::tr("Hours saved"),
            roi.estimatedHoursSaved ? QString::asprintf("%.1f h", *roi.estimatedHoursSaved) : qualityNone,
            QObject::tr("%1 successful runs × %2 min")
                .arg(qualityNumber(roi.totalRuns), qualityNumber(minutes)),
            QStringLiteral("clock.badge.checkmark"), NamedColor::Green),
        AnalyticsOverviewText::ourTile(QObject::tr("Value"),
            roi.dollarValue ? usd(*roi.dollarValue) : qualityNone,
            QObject::tr("at %1/hour").arg(usd(hourlyRate)), QStringLiteral("dollarsign.circle"),
            NamedColor::Green),
    };
}

QList<AnalyticsQualityPoint> points(const QList<AnalyticsQualityDay> &quality)
{
    QList<AnalyticsQualityPoint> list;
    for (const AnalyticsQualityDay &element : quality) {
        // A day without a readable date is dropped with all its scores.
        const std::optional<QDateTime> day = AnalyticsOverviewTabDay::parse(element.date);
        if (!day)
            continue;
        // Each score present gives its own point: a day with just a composite of 80 and an app
        // score of 70 adds two.
        for (const Series &row : series())
            if (const std::optional<double> value = element.*row.score)
                list.append({ QUuid::createUuid(), *day, row.label, *value });
    }
    return list;
}

// In a US English locale "$1,200" becomes "1200" and reads as 1200. The second trim is for "$ 50",
// where removing the sign leaves a leading space. Empty or non-numeric text gives nullopt.
std::optional<double> parseRate(const QString &text)
{
    QString digits = text.trimmed();
    digits.remove(u'$');
    digits.remove(QLocale().groupSeparator());
    bool ok = false;
    const double value = QLocale().toDouble(digits.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace Pelorin::AnalyticsQualityText
