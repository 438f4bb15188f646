/*
 * Rates the change between two figures, as a badge and as a coloured line of text. The badge's
 * constructor settles the kind, direction and number once, and text() only adds the arrow or a
 * fixed word. growthLine() works alone and divides by the signed previous figure, where the badge
 * divides by its magnitude.
 */
#include "PelorinKit/GrowthLabel.h"

#include <cmath>

namespace Pelorin {

GrowthLabel::GrowthLabel(double current, double previous)
{
    // There is no ratio to zero: 0 to 5 is "new", 0 to 0 or below gives the dash.
    if (previous == 0) {
        m_kind = current > 0 ? Kind::New : Kind::None;
        return;
    }
    // Against the magnitude: a rise from -100 to -50 is an increase.
    const double ratio = (current - previous) / std::fabs(previous);
    const double magnitude = std::fabs(ratio);
    if (!std::isfinite(magnitude)) {
        m_kind = Kind::None;
        return;
    }
    if (magnitude < 0.005) {
        m_kind = Kind::Flat;
        return;
    }
    m_kind = Kind::Change;
    m_up = ratio > 0;
    // The sign is left to the arrow. Below 10% one decimal is kept: 100 to 105 gives "5.0%", 100
    // to 150 "50%", and 100 to 1100 reaches the cap.
    const double percent = std::fabs(100 * ratio);
    if (percent >= 1000)
        m_text = QStringLiteral("999+%");
    else
        m_text = QString::asprintf(magnitude < 0.1 ? "%.1f%%" : "%.0f%%", percent);
}

GrowthLine growthLine(
    std::optional<double> current, std::optional<double> previous, bool upIsGood, const QString &noPrior)
{
    if (!current || !previous || *previous == 0)
        return { noPrior, NamedColor::Secondary };
    const double d = (*current - *previous) / *previous;
    if (!std::isfinite(d))
        return { noPrior, NamedColor::Secondary };
    if (std::fabs(d) < 0.005)
        return { QStringLiteral("\u2014 no change vs previous"), NamedColor::Secondary };
    const bool up = d > 0;
    const QString text = (up ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC "))
        + QString::asprintf("%.1f", std::fabs(d * 100)) + QStringLiteral("% vs previous");
    // With upIsGood false a fall is the green case.
    return { text, up == upIsGood ? NamedColor::Green : NamedColor::Red };
}

QString GrowthLabel::text() const
{
    switch (m_kind) {
    case Kind::New:
        return QStringLiteral("new");
    case Kind::None:
        return QStringLiteral("\u2014");
    case Kind::Flat:
        return QStringLiteral("\u00B10%");
    case Kind::Change:
        return (m_up ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC ")) + m_text;
    }
    return {};
}

} // namespace Pelorin
