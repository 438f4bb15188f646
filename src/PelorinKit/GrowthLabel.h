#pragma once
// The badge of a value's change against the previous period: "▲ 5.0%", "▼ 50%", "±0%", "new" or "—".
#include <QString>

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

} // namespace Pelorin
