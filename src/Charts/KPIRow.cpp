/*
 * Turns the descriptions from kpiTiles into StatTile widgets, once, in the constructor, so new
 * figures need a new row.
 */
#include "KPIRow.h"

#include "Widgets/Cards.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

namespace Pelorin {

KPIRow::KPIRow(const MetricsOverview &overview, bool single, QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new TileGridLayout(170, 12, this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (const KPITile &tile : kpiTiles(overview, single)) {
        StatTile::Content content;
        content.title = tile.title;
        content.value = tile.value;
        content.symbol = tile.symbol;
        // A tile without a detail leaves the detail text and colour of its content at their
        // defaults.
        if (tile.detail) {
            content.detail = tile.detail->text;
            // Read at paint time, so a change of colour scheme applies.
            content.detailColor = [color = tile.detail->color] { return Theme::color(color); };
        }
        auto *statTile = new StatTile(std::move(content), this);
        grid->addWidget(statTile);
        // The list keeps the order of kpiTiles and does not own the tiles, which are children of
        // this row.
        m_tiles.append(statTile);
    }
}

} // namespace Pelorin

#include "moc_KPIRow.cpp"
