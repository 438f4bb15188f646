/*
 * Builds the shared widgets and returns them without a parent, so the caller must place them in a
 * layout or give them an owner. Tile texts pass through tile() into StatTile, alone or by way of
 * tileGrid(). Colours of labels and link buttons are resolved when they are built, whereas a
 * tile's tint is looked up on demand.
 */
#include "Analytics/AnalyticsViewKit.h"

#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Pelorin::AnalyticsViewKit {

namespace {

// A card fills the width it is offered, so the cards of a row share it evenly.
class AnalyticsWideBox : public QWidget
{
public:
    explicit AnalyticsWideBox(QWidget *child)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
    }
    // Raises the preferred width to at least 640 and leaves the height alone: a child asking for
    // 300 gets 640, one asking for 800 keeps it.
    QSize sizeHint() const override
    {
        return { std::max(QWidget::sizeHint().width(), 640), QWidget::sizeHint().height() };
    }
};

} // namespace

StatTile::Content tile(const AnalyticsOverviewText::Tile &text)
{
    StatTile::Content content;
    content.title = text.title;
    content.value = text.value;
    content.detail = text.detail;
    content.symbol = text.symbol;
    const NamedColor tint = text.tint;
    // The tint is captured by value because `text` may be gone when the function is called; each
    // call looks the colour up in the current theme.
    content.tint = [tint] { return Theme::color(tint); };
    return content;
}

QWidget *tileGrid(const QList<AnalyticsOverviewText::Tile> &tiles)
{
    auto *box = new QWidget;
    auto *grid = new TileGridLayout(160, 12, box);
    for (const AnalyticsOverviewText::Tile &text : tiles)
        grid->addWidget(new StatTile(tile(text)));
    return box;
}

// Both children are wrapped, so neither card's narrower size hint decides its share of the row.
QWidget *adaptiveRow(QWidget *first, QWidget *second)
{
    auto *row = new QWidget;
    auto *layout = new AdaptiveRowLayout(760, 16, row);
    layout->addWidget(new AnalyticsWideBox(first));
    layout->addWidget(new AnalyticsWideBox(second));
    return row;
}

// The colour is fixed here, so the label has to be built again to follow a new scheme.
QLabel *secondaryText(const ShownText &text, bool small)
{
    QLabel *label = textLabel(text, small ? 0.85 : 1.0, QFont::Normal, Theme::secondaryLabel());
    label->setWordWrap(true);
    return label;
}

QWidget *entryLine(const ShownText &text, const ShownText &figures, NamedColor figuresColor, QWidget *middle)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *left = textLabel(text);
    // With its width hint ignored, a long text gives way instead of pushing the figures out of the
    // line.
    left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(left, 1);
    if (middle)
        row->addWidget(middle);
    QLabel *right = textLabel(figures, 1.0, QFont::Normal, Theme::color(figuresColor));
    QFont mono = right->font();
    // The style hint guides the choice of a substitute where no family of that name exists.
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    right->setFont(mono);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(right);
    return line;
}

// Items follow the order of AnalyticsPeriods::all(), which showPeriod() relies on to turn a period
// into an index. Each item carries the period's raw value as its data.
QComboBox *periodPicker(AnalyticsPeriod current)
{
    auto *picker = new QComboBox;
    picker->setToolTip(QObject::tr("Time range"));
    for (AnalyticsPeriod period : AnalyticsPeriods::all())
        picker->addItem(AnalyticsPeriods::label(period), AnalyticsPeriods::rawValue(period));
    showPeriod(picker, current);
    return picker;
}

// Signals are blocked so that showing a period isn't taken for the user choosing one. A period not
// in the list gives index -1, which clears the selection.
void showPeriod(QComboBox *picker, AnalyticsPeriod period)
{
    const QSignalBlocker block(picker);
    picker->setCurrentIndex(int(AnalyticsPeriods::all().indexOf(period)));
}

QPushButton *linkButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 2px; text-align: left; }")
            .arg(Theme::accent().name()));
    return button;
}

QScrollArea *scrollColumn(QVBoxLayout *&column)
{
    QScrollArea *scroll = scrollingColumn(column);
    // A permanent bar keeps the content from changing width as it grows past the viewport.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return scroll;
}

QWidget *unavailable(const ShownText &title, const QString &symbol, const ShownText &description)
{
    // EmptyState takes the symbol first, unlike this function.
    return new EmptyState(symbol, title, description);
}

} // namespace Pelorin::AnalyticsViewKit
