/*
 * Paints and measures the cells of the testing tables from their model roles, and builds the
 * table, list column and back row around them. paint() lets the style draw the background, then
 * lays pin, symbol, spinner and text from left to right, narrowing one rectangle as it goes.
 * wholeWidth() adds up the same pieces for sizeHint(), so a gap or font changed in one must be
 * changed in the other. One timer, started and stopped by syncTimer() on the model's signals,
 * advances the angle that all spinners of the view share.
 */
#include "TestingKit/TestingCells.h"

#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/Icons.h"
#include "Widgets/TableColumns.h"
#include "Widgets/Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

namespace Pelorin {

namespace {

// The spinner's box in pixels; paint() and wholeWidth() both add a gap of 6 to it, 18 in all.
constexpr int cellSpinnerSize = 12;

// The first role that is set wins: Tint, then Faint, then Secondary, and with none of them the
// palette's text colour.
QColor cellTint(const QModelIndex &index, const QStyleOptionViewItem &option)
{
    // Validity is tested rather than the number, so a NamedColor whose integer is 0 still counts
    // as a tint.
    const QVariant tint = index.data(TestingRoles::Tint);
    if (tint.isValid())
        return Theme::color(NamedColor(tint.toInt()));
    if (index.data(TestingRoles::Faint).toBool())
        return Theme::tertiaryLabel();
    if (index.data(TestingRoles::Secondary).toBool())
        return Theme::secondaryLabel();
    return option.palette.color(QPalette::Text);
}

// A three-quarter arc from `left`, centred on its y, turned to `angle`.
void cellSpinner(QPainter *painter, QPoint left, const QColor &color, int angle)
{
    // One pixel in from the 12 pixel box on each side, since the pen is 1.6 wide and half of it
    // falls outside the arc's line.
    const QRectF arc(
        left.x() + 1, left.y() - cellSpinnerSize / 2.0 + 1, cellSpinnerSize - 2, cellSpinnerSize - 2);
    painter->setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    // Qt takes sixteenths of a degree, counter-clockwise. Negating the start makes a growing angle
    // turn the arc clockwise: at angle 30 it starts at -480 and still spans 4320, three quarters
    // of a circle.
    painter->drawArc(arc, -angle * 16, 270 * 16);
}

// The width `text` takes in `font`, rounded up: the whole pixels an eliding paint needs to draw it
// whole (rounded to the nearest, a date could lose its last digits to an ellipsis).
int wholeAdvance(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// A capsule's width around `text` in its font: the text, 7 on each side, and the symbol before it.
int capsuleWidth(const QFont &font, const QString &text, int icon)
{
    // For a text 40 wide and an icon of 12 this is 40 + 14 + 16 = 70. paint() draws with the same
    // 7 and 4.
    return wholeAdvance(font, text) + 14 + (icon ? icon + 4 : 0);
}

// Used for both measuring and painting; two different fonts here would cut capsules short or leave
// them too wide.
QFont capsuleFont(const QFont &font)
{
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.85);
    small.setWeight(QFont::Medium);
    return small;
}

} // namespace

TestingCellDelegate::TestingCellDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
    // Only the model the view has at this moment is connected, so the view needs its model before
    // the delegate is made; a model set later would not start the spinners.
    if (QAbstractItemModel *model = view->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, [this] { syncTimer(); });
        connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                syncTimer(topLeft.row(), bottomRight.row());
            });
        connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                // The rows of a child parent have numbers of their own, which would be mistaken
                // for top-level rows in syncTimer().
                if (!parent.isValid())
                    syncTimer(first, last);
            });
    }
    // The model may already hold busy rows, for which no signal will come.
    syncTimer();
}

void TestingCellDelegate::syncTimer(int first, int last)
{
    QAbstractItemModel *model = m_view->model();
    // While nothing spins only the changed rows can start it, so a row appended to a long table
    // costs that row; once one spins, any change may have stopped the last, so all are looked at.
    if (m_timer || first < 0) {
        // With the timer running, a change to row 5 alone still looks at row 0 onward: row 5 may
        // have gone idle while row 2 spins. Without a model the range is empty, so a running timer
        // is stopped.
        first = 0;
        last = model ? model->rowCount() - 1 : -1;
    }
    bool busy = false;
    // The search ends at the first busy cell. The row count is checked as well as `last`, so a
    // range reaching past the end of the model is cut to the rows it has.
    for (int row = first; model && row <= last && row < model->rowCount() && !busy; ++row)
        for (int column = 0; column < model->columnCount() && !busy; ++column)
            busy = model->index(row, column).data(TestingRoles::Busy).toBool();
    // A tick each 80 ms turns the arc by 30 degrees, so a full turn takes 12 ticks, about a
    // second.
    if (busy && !m_timer)
        m_timer = startTimer(80);
    else if (!busy && m_timer) {
        // The id goes back to 0 because 0 is what stands for no timer, both here and in the test
        // for a full scan above.
        killTimer(m_timer);
        m_timer = 0;
    }
}

void TestingCellDelegate::timerEvent(QTimerEvent *event)
{
    // The base class may run timers of its own on this object; their events go on to it.
    if (event->timerId() != m_timer)
        return QStyledItemDelegate::timerEvent(event);
    m_angle = (m_angle + 30) % 360;
    // The whole viewport is repainted, since the delegate keeps no list of the cells that spin.
    m_view->viewport()->update();
}

// Each leading piece moves the left edge of `area` past itself, so the order of the blocks is the
// order on screen. The text then takes one of three forms: a capsule, a name with an optional mark
// and second line, or a plain line.
void TestingCellDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // A cell shows the beginning of a long outside text: eliding a whole log shaped all of it.
    const QString text = OutsideText::shownPart(opt.text);
    // The style is left to draw the background and selection only; with the text still set it
    // would appear twice.
    opt.text.clear();
    // A symbol name as the decoration is drawn below, tinted, not by the style.
    const QVariant decoration = index.data(Qt::DecorationRole);
    const QString symbol = decoration.typeId() == QMetaType::QString ? decoration.toString() : QString();
    if (!symbol.isEmpty()) {
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        opt.icon = QIcon();
    }
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    // Pen, brush, font and antialiasing change below, and the view goes on to paint other cells
    // with the same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // These 6 pixels on either side are the 12 that wholeWidth() starts from.
    QRect area = opt.rect.adjusted(6, 0, -6, 0);
    const QColor tint = cellTint(index, opt);
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    // Text and spinner give up their tint on a selected row to stay readable on the highlight; the
    // pin keeps its orange.
    const QColor ink = selected ? opt.palette.color(QPalette::HighlightedText) : tint;
    const bool capsule = index.data(TestingRoles::Capsule).toBool();
    const bool name = index.data(TestingRoles::Name).toBool();
    const bool busy = index.data(TestingRoles::Busy).toBool();
    if (index.data(TestingRoles::Pinned).toBool()) {
        const QRect pin(area.left(), area.center().y() - 6, 12, 12);
        Icons::get(QStringLiteral("pin.fill"), Theme::color(NamedColor::Orange)).paint(painter, pin);
        // QRect::right() is left + width - 1, so a pin at 6 ends at 17 and the next piece starts
        // at 23. That is 17 pixels on, within the 18 that wholeWidth() counts; the 14 pixel symbol
        // below likewise takes 19 of its 20.
        area.setLeft(pin.right() + 6);
    }
    if (!symbol.isEmpty() && !capsule) {
        const QRect mark(area.left(), area.center().y() - 7, 14, 14);
        Icons::get(symbol, Theme::secondaryLabel()).paint(painter, mark);
        area.setLeft(mark.right() + 6);
    }
    // A named cell shows its spinner after the name instead, so that names stay aligned when one
    // of them gets busy.
    if (busy && !name) {
        cellSpinner(painter, QPoint(area.left(), area.center().y()), ink, m_angle);
        area.setLeft(area.left() + cellSpinnerSize + 6);
    }
    QFont font = opt.font;
    if (index.data(TestingRoles::Monospaced).toBool())
        font = Theme::callout(font, true);
    const Qt::TextElideMode elide
        = index.data(TestingRoles::ElideHead).toBool() ? Qt::ElideLeft : Qt::ElideRight;
    const QString detail = OutsideText::shownPart(index.data(TestingRoles::Detail).toString());
    const bool archived = index.data(TestingRoles::Archived).toBool();
    if (capsule) {
        const QFont small = capsuleFont(font);
        const QFontMetrics metrics(small);
        // The symbol follows the capsule font's height, so it grows with the text; 0 means no
        // symbol and no gap for it.
        const int icon = symbol.isEmpty() ? 0 : metrics.height() - 2;
        const int whole = capsuleWidth(small, text, icon);
        // A capsule never reaches past its cell; `whole` is kept to tell below whether the text
        // has to be cut.
        const int width = std::min(whole, area.width());
        const QRect pill(
            area.left(), area.center().y() - metrics.height() / 2 - 2, width, metrics.height() + 4);
        QPainterPath path;
        // A radius of half the height makes both ends full half circles.
        path.addRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        // On the selection's colour a tinted word can vanish: the selection's text colour instead.
        painter->fillPath(path, Theme::withAlpha(selected ? ink : tint, selected ? 0.22 : 0.13));
        QRect inside = pill.adjusted(7, 0, -7, 0);
        if (icon) {
            Icons::get(symbol, selected ? ink : tint)
                .paint(painter, QRect(inside.left(), pill.center().y() - icon / 2, icon, icon));
            inside.setLeft(inside.left() + icon + 4);
        }
        painter->setFont(small);
        painter->setPen(selected ? ink : tint);
        // The pill is as wide as its text, so the text starts at its left, short of room too: a
        // capsule short of its width ends its text in an ellipsis inside it, where a centred text
        // wider than the capsule would lose both its ends.
        const bool cut = whole > width;
        painter->drawText(inside, Qt::AlignLeft | Qt::AlignVCenter,
            cut ? metrics.elidedText(text, Qt::ElideRight, inside.width()) : text);
    } else if (name || !detail.isEmpty() || archived) {
        // wholeWidth() measures in this weight as well; Medium can be wider than the cell's normal
        // weight.
        font.setWeight(QFont::Medium);
        QFont small = opt.font;
        small.setPointSizeF(opt.font.pointSizeF() * 0.85);
        const QFontMetrics top(font), bottom(small);
        // The lines are centred as one block. With heights of 17 and 14 the block is 17 + 14 + 1 =
        // 32, so it starts 16 above the centre; without a detail it is 17 and the name alone is
        // centred.
        const int height = top.height() + (detail.isEmpty() ? 0 : bottom.height() + 1);
        int y = area.center().y() - height / 2;
        const QString mark = archived ? tr("Archived") : QString();
        const int markRoom = archived ? bottom.horizontalAdvance(mark) + 6 : 0;
        const int spinnerRoom = busy && name ? cellSpinnerSize + 6 : 0;
        painter->setFont(font);
        painter->setPen(ink);
        // The name gives way first, so that the mark and the spinner after it keep their room. In
        // a cell narrower than both, the width is held at 0 rather than going negative.
        const QString shown = top.elidedText(text, elide, std::max(0, area.width() - markRoom - spinnerRoom));
        painter->drawText(
            QRect(area.left(), y, area.width(), top.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        // Measured from the text as shown, ellipsis included, so the mark follows the visible name
        // and not its full length.
        int x = area.left() + top.horizontalAdvance(shown) + 6;
        if (archived) {
            painter->setFont(small);
            painter->setPen(selected ? ink : Theme::secondaryLabel());
            painter->drawText(QRect(x, y, markRoom, top.height()), Qt::AlignLeft | Qt::AlignVCenter, mark);
            x += markRoom;
        }
        if (busy && name)
            cellSpinner(
                painter, QPoint(x, y + top.height() / 2), selected ? ink : Theme::secondaryLabel(), m_angle);
        if (!detail.isEmpty()) {
            painter->setFont(small);
            painter->setPen(selected ? ink : Theme::secondaryLabel());
            painter->drawText(QRect(area.left(), y + top.height() + 1, area.width(), bottom.height()),
                Qt::AlignLeft | Qt::AlignVCenter, bottom.elidedText(detail, Qt::ElideRight, area.width()));
        }
    } else {
        painter->setFont(font);
        painter->setPen(ink);
        const QString shown = QFontMetrics(font).elidedText(text, elide, area.width());
        // Only the horizontal part of the model's alignment is used. A cell that gives none yields
        // 0, which becomes left below; the text is centred vertically in either case.
        const Qt::Alignment align
            = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        painter->drawText(area, (align ? align : Qt::AlignLeft) | Qt::AlignVCenter, shown);
        if (index.data(TestingRoles::Sparkle).toBool()) {
            // The gap of 4 and the 12 pixel icon are the 16 that wholeWidth() adds for a sparkle.
            const int x = area.left() + QFontMetrics(font).horizontalAdvance(shown) + 4;
            Icons::get(QStringLiteral("sparkles"), Theme::color(NamedColor::Purple))
                .paint(painter, QRect(x, area.center().y() - 6, 12, 12));
        }
    }
    painter->restore();
}

QSize TestingCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Room for two lines even in a cell with one, so a row does not change height when a detail
    // appears. A font 16 high gives at least 40.
    size.setHeight(std::max(size.height(), QFontMetrics(option.font).height() * 2 + 8));
    size.setWidth(wholeWidth(option, index));
    return size;
}

// Walks the same roles as paint() and adds what each piece takes, without looking at the width the
// cell has now. Text widths are rounded up through wholeAdvance(), because one pixel too few is
// enough to bring in an ellipsis.
int TestingCellDelegate::wholeWidth(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text = OutsideText::shownPart(opt.text); // what paint() shows of it
    const QVariant decoration = index.data(Qt::DecorationRole);
    const bool symbol = decoration.typeId() == QMetaType::QString && !decoration.toString().isEmpty();
    const bool capsule = index.data(TestingRoles::Capsule).toBool();
    const bool name = index.data(TestingRoles::Name).toBool();
    const bool busy = index.data(TestingRoles::Busy).toBool();
    // What paint() puts side by side: the padding, the pin, the symbol, the spinner, the text.
    int width = 12;
    if (index.data(TestingRoles::Pinned).toBool())
        width += 18;
    if (symbol && !capsule)
        width += 20;
    // The room is the same whether the spinner leads the text or follows a name.
    if (busy)
        width += cellSpinnerSize + 6;
    QFont font = opt.font;
    if (index.data(TestingRoles::Monospaced).toBool())
        font = Theme::callout(font, true);
    const QString detail = OutsideText::shownPart(index.data(TestingRoles::Detail).toString());
    const bool archived = index.data(TestingRoles::Archived).toBool();
    if (capsule) {
        const QFont small = capsuleFont(font);
        return width + capsuleWidth(small, opt.text, symbol ? QFontMetrics(small).height() - 2 : 0);
    }
    if (name || !detail.isEmpty() || archived) {
        font.setWeight(QFont::Medium);
        QFont small = opt.font;
        small.setPointSizeF(opt.font.pointSizeF() * 0.85);
        const int mark = archived ? QFontMetrics(small).horizontalAdvance(tr("Archived")) + 6 : 0;
        // The two lines lie under each other, so the wider one decides; the mark counts with the
        // first. A name of 90 with a mark of 50 over a detail of 120 needs 140.
        return width + std::max(wholeAdvance(font, opt.text) + mark, wholeAdvance(small, detail));
    }
    const int sparkle = index.data(TestingRoles::Sparkle).toBool() ? 16 : 0;
    return width + wholeAdvance(font, opt.text) + sparkle;
}

QTableView *testingTable(QWidget *parent)
{
    auto *table = new QTableView(parent);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setWordWrap(false);
    // The view emits customContextMenuRequested for a right click, and the page has to connect to
    // it to show a menu.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->verticalHeader()->hide();
    // Two text lines and 10 pixels: a font 16 high gives rows of 42, just above the 40 that
    // sizeHint() asks for at least.
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(table->font()).height() * 2 + 10);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setSectionsClickable(true);
    return table;
}

void testingColumns(QTableView *table, const QList<std::pair<int, int>> &widths, int stretch)
{
    fitTableColumns(table, widths, stretch);
}

void testingListColumn(QWidget *page, QLayout *header, std::initializer_list<QWidget *> bars, QWidget *body)
{
    // This installs the layout on `page`, which must not have one yet; Qt refuses a second.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Made without a parent: adding it to the layout hands it to `page`, as happens with the bars
    // and the body. It takes over `header` in turn.
    auto *headerBox = new QWidget;
    headerBox->setLayout(header);
    layout->addWidget(headerBox);
    for (QWidget *bar : bars)
        layout->addWidget(bar);
    layout->addWidget(body, 1);
}

// The returned frame has no parent until the caller places it, and it takes over `page`. Both
// handlers keep a reference to `path`, so the path must outlive the frame.
QWidget *testingPushed(QWidget *page, NavPath &path)
{
    auto *frame = new QWidget;
    auto *back = new QPushButton(QObject::tr("‹ Back"));
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    // With the frame as context, the connection ends when the frame is destroyed.
    QObject::connect(back, &QPushButton::clicked, frame, [&path] { path.pop(); });
    auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), frame);
    // The keys work only while the focus is in this frame or a child of it, so frames elsewhere in
    // the window do not pop their paths too.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, frame, [&path] { path.pop(); });
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 4, 8, 0);
    row->addWidget(back);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row);
    layout->addWidget(page, 1);
    return frame;
}

} // namespace Pelorin
