#pragma once
// Two small trend views of the dashboards' tables and tiles: a sparkline and the change badge.
#include "Shared/NamedColor.h"

#include <QLabel>
#include <QList>
#include <QWidget>

namespace Pelorin {

// A line over the values with its area filled at 15 % opacity; no axes, no legend. Its size is set
// by its container.
class Sparkline : public QWidget
{
    Q_OBJECT
public:
    Sparkline(QList<double> values, const QColor &color, QWidget *parent = nullptr);
    QSize sizeHint() const override { return { 80, 24 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_values;
    QColor m_color;
};

// The change of a value against the previous period ("▲ 12%", "new", "—", "±0%"), green when
// favourable, red when not, otherwise secondary; the tooltip says what it compares.
class GrowthBadge : public QLabel
{
    Q_OBJECT
public:
    GrowthBadge(double current, double previous, bool upIsGood, QWidget *parent = nullptr);

    NamedColor tone() const { return m_tone; }

private:
    void restyle();
    NamedColor m_tone;
};

} // namespace Pelorin
