#pragma once
// The statistic tiles above a traffic overview, in a grid of columns at least 170 wide.
#include "KPITiles.h"

#include <QWidget>

namespace Pelorin {

class StatTile;

class KPIRow : public QWidget
{
    Q_OBJECT
public:
    KPIRow(const MetricsOverview &overview, bool single, QWidget *parent = nullptr);
    const QList<StatTile *> &tiles() const { return m_tiles; }

private:
    QList<StatTile *> m_tiles;
};

} // namespace Pelorin
