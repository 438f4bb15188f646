#pragma once
// The badge of a value's change against the previous period: "▲ 5.0%", "▼ 50%", "±0%", "new" or "—".
#include "Shared/NamedColor.h"

#include <QString>
#include <optional>

namespace Pelorin {

class GrowthLabel
{
public:
    enum class Kind { Change, New, None, Flat };

    GrowthLabel(double current, double previous);

    Kind kind() const { return m_kind; }
    // The percentage of a change ("5.0%", "999+%"); empty for the other kinds.
    const QString &changeText() const { return m_text; }
    bool isUp() const { return m_up; }
    QString text() const;

    friend bool operator==(const GrowthLabel &, const GrowthLabel &) = default;

private:
    Kind m_kind = Kind::None;
    QString m_text;
    bool m_up = false;
};

// The growth line of a statistic tile, with the change taken against the previous figure itself:
// `noPrior` in the secondary colour without a usable previous figure (absent, 0, or a change that is
// not finite), "— no change vs previous" under half a percent, else "▲ 12.5% vs previous", green
// when the change goes the good way and red when not.
struct GrowthLine
{
    QString text;
    NamedColor color = NamedColor::Secondary;
    friend bool operator==(const GrowthLine &, const GrowthLine &) = default;
};

GrowthLine growthLine(std::optional<double> current, std::optional<double> previous, bool upIsGood,
    const QString &noPrior = QStringLiteral("No prior data"));

} // namespace Pelorin
