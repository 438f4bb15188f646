#pragma once
// The small pieces both analytics pages build from: tiles from their texts, the tile grid and the
// adaptive row of their cards, a secondary-text label, a list line, the period picker, a link
// button and the scrolling column. Main thread.
#include "Analytics/AnalyticsData.h"
#include "Analytics/AnalyticsOverviewText.h"
#include "Widgets/Cards.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace Pelorin::AnalyticsViewKit {

StatTile::Content tile(const AnalyticsOverviewText::Tile &text);
// The tiles in a grid of at least 160 points per tile, 12 apart.
QWidget *tileGrid(const QList<AnalyticsOverviewText::Tile> &tiles);
// Side by side from 760 points of width, one above the other below that; 16 apart.
QWidget *adaptiveRow(QWidget *first, QWidget *second);
// Plain text in the secondary colour, in the caption size when `small`.
QLabel *secondaryText(const ShownText &text, bool small = false);
// A text on the leading side and figures on the trailing side, with an optional middle widget.
QWidget *entryLine(
    const ShownText &text, const ShownText &figures, NamedColor figuresColor, QWidget *middle = nullptr);
// "7 days", "30 days", "90 days", on the current period, which the page keeps current.
QComboBox *periodPicker(AnalyticsPeriod current);
void showPeriod(QComboBox *picker, AnalyticsPeriod period);
QPushButton *linkButton(const QString &text);
// The shared scrolling column (inset 20 points, 18 between sections) with its scroll bar always shown.
QScrollArea *scrollColumn(QVBoxLayout *&column);
// The content-unavailable block: symbol, title and description, centred.
QWidget *unavailable(const ShownText &title, const QString &symbol, const ShownText &description);

} // namespace Pelorin::AnalyticsViewKit
