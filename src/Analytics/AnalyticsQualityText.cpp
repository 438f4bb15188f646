#include "Analytics/AnalyticsQualityText.h"

#include "PelorinKit/Fmt.h"

#include <QLocale>
#include <cmath>

namespace Pelorin::AnalyticsQualityText {

const QList<Series> &series()
{
    static const QList<Series> table { { QObject::tr("Composite"), "composite", 2.5 },
        { QObject::tr("Workflows"), "workflowScore", 1.5 }, { QObject::tr("App tests"), "appScore", 1.5 },
        { QObject::tr("Beta tests"), "betaScore", 1.5 } };
    return table;
}

QString usd(double amount)
{
    return QLocale().toCurrencyString(std::isfinite(amount) ? amount : 0.0, QStringLiteral("$"), 0);
}

QList<AnalyticsOverviewText::Tile> tiles(const AnalyticsData &data, double hourlyRate)
{
    const JSONValue intervention = data.intervention.value_or(JSONValue());
    const JSONValue roi = data.roi.value_or(JSONValue());
    return {
        { QObject::tr("Human intervention"),
            Fmt::percent(intervention["interventionRate"].doubleValue().value_or(0) / 100),
            QObject::tr("%1 of %2 runs needed approval")
                .arg(intervention["runsWithConfirmation"].intValue().value_or(0))
                .arg(intervention["totalRuns"].intValue().value_or(0)),
            QStringLiteral("hand.raised"), NamedColor::Accent },
        { QObject::tr("Hours saved"),
            QString::asprintf("%.1f h", roi["estimatedHoursSaved"].doubleValue().value_or(0)),
            QObject::tr("%1 successful runs × %2 min")
                .arg(roi["totalRuns"].intValue().value_or(0))
                .arg(roi["avgManualMinutes"].intValue().value_or(15)),
            QStringLiteral("clock.badge.checkmark"), NamedColor::Green },
        { QObject::tr("Value"), usd(roi["dollarValue"].doubleValue().value_or(0)),
            QObject::tr("at %1/hour").arg(usd(hourlyRate)), QStringLiteral("dollarsign.circle"),
            NamedColor::Green },
    };
}

QList<AnalyticsQualityPoint> points(const QList<JSONValue> &quality)
{
    QList<AnalyticsQualityPoint> list;
    for (const JSONValue &element : quality) {
        const std::optional<QDateTime> day = AnalyticsOverviewTabDay::parse(element["date"].string());
        if (!day)
            continue;
        for (const Series &row : series())
            if (const std::optional<double> value = element[row.key].doubleValue())
                list.append({ QUuid::createUuid(), *day, row.label, *value });
    }
    return list;
}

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
