/*
 * Draws the testing pages' small charts: a sparkline, a ring gauge and a calendar heatmap. The
 * sparkline and the gauge keep their drawing in a static paint(), which the widget's paintEvent()
 * and the matching table delegate both call, so a chart looks alike on a page and in a table. The
 * heatmap stores only its days and builds its grid anew through cells() for each paint and
 * tooltip. cellRect() alone maps a grid index to pixels, for drawing, hit-testing and the
 * tooltip's area.
 */
#include "TestingKit/TestingDisplay.h"

#include "Charts/SparklineShape.h"
#include "Widgets/Theme.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace Pelorin {

namespace {

// With the gap of 3 a cell starts every 14 pixels, in both directions.
constexpr double heatmapCell = 11;

// A tint role holds a QColor, or a NamedColor as its integer.
QColor displayTint(const QVariant &tint, const QColor &fallback)
{
    // The stored type decides, with no conversion between types. A missing role is neither a
    // colour nor an integer, so it gets the fallback.
    if (tint.typeId() == QMetaType::QColor)
        return tint.value<QColor>();
    if (tint.typeId() == QMetaType::Int)
        return Theme::color(NamedColor(tint.toInt()));
    return fallback;
}
constexpr double heatmapGap = 3;

} // namespace

// ---- sparkline ----

TestingSparkline::TestingSparkline(QList<double> values, int height, QColor tint, QWidget *parent)
    : QWidget(parent)
    , m_values(std::move(values))
    , m_height(height)
    , m_tint(std::move(tint))
{
    setMinimumHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Pass rate trend"));
    setAccessibleDescription(TestingSparklineText::accessibleValue(m_values).value_or(QString()));
}

void TestingSparkline::setValues(QList<double> values)
{
    // Equal values cost no repaint, so a page may pass its values again after each reload.
    if (m_values == values)
        return;
    m_values = std::move(values);
    // The spoken value is derived from the list and has to be set again with it; with fewer than
    // two values it is emptied.
    setAccessibleDescription(TestingSparklineText::accessibleValue(m_values).value_or(QString()));
    update();
}

QSize TestingSparkline::sizeHint() const
{
    return { 80, m_height };
}

void TestingSparkline::paint(QPainter &painter, const QRectF &box, const QList<double> &values,
    const QColor &tint, const QColor &dash, const QFont &font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // One value makes no trend. The same limit leaves the spoken value out in accessibleValue().
    if (values.size() < 2) {
        painter.setFont(font);
        painter.setPen(dash);
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("\u2014"));
        painter.restore();
        return;
    }
    const SparklineShape shape = SparklineShape::fit(values, box, SparklineShape::rateRange);
    for (const QPolygonF &run : shape.runs) {
        // A single point has no line to draw and no area under it.
        if (run.size() < 2)
            continue;
        // The area goes first, so that the line lies on top of it.
        painter.fillPath(shape.areaUnder(run), Theme::withAlpha(tint, 0.12));
        painter.setPen(QPen(tint, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(run);
    }
    painter.restore();
}

void TestingSparkline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // One pixel in on each side keeps the 1.5 wide line from being cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    paint(painter, box, m_values, m_tint, Theme::tertiaryLabel(), font());
}

// ---- gauge ----

TestingGauge::TestingGauge(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_tint(Theme::accent())
{
    setFixedSize(diameter, diameter);
}

void TestingGauge::setValue(std::optional<double> fraction, const QString &text, const QColor &tint)
{
    m_fraction = fraction;
    m_text = text;
    m_tint = tint;
    setAccessibleName(text);
    update();
}

void TestingGauge::paint(QPainter &painter, const QRectF &box, std::optional<double> fraction,
    const QString &text, const QColor &tint, const QFont &font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(box.width(), box.height());
    const double thickness = std::max(2.0, side / 9);
    // The pen is centred on the ring's line, so the ring is drawn in by half the thickness. For a
    // side of 36 the thickness is 4 and the ring 32 across, its outer edge just touching the box.
    const QRectF ring(box.center().x() - side / 2 + thickness / 2,
        box.center().y() - side / 2 + thickness / 2, side - thickness, side - thickness);
    painter.setPen(QPen(Theme::quaternaryFill(), thickness));
    painter.drawEllipse(ring);
    // Without a value, or with NaN or infinity, only the pale track shows. NaN must not get past
    // here, as clamping does not remove it and it has no rounded integer.
    if (fraction && std::isfinite(*fraction)) {
        // Values outside 0 to 1 become an empty or a full ring. A fraction of 0.75 spans 4320
        // sixteenths, negated below to run clockwise.
        const double clamped = std::clamp(*fraction, 0.0, 1.0);
        painter.setPen(QPen(tint, thickness, Qt::SolidLine, Qt::RoundCap));
        // Qt counts sixteenths of a degree, counter-clockwise from three o'clock: start at twelve.
        painter.drawArc(ring, 90 * 16, -int(std::lround(clamped * 360 * 16)));
    }
    painter.setFont(textFont(side, text, font));
    painter.setPen(tint);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

QFont TestingGauge::textFont(double side, const QString &text, const QFont &font)
{
    QFont bold = font;
    bold.setWeight(QFont::DemiBold);
    // A long text ("100%") shrinks to stay inside the ring rather than spill over it.
    const double room = (side - 2 * std::max(2.0, side / 9)) * 0.9;
    // A side of 36 leaves room for (36 - 8) * 0.9 = 25.2 and starts at 12 pixels, going down one
    // at a time. If nothing fits, the last size tried is kept and the text may still overflow.
    for (int pixels = std::max(8, int(side * 0.36)); pixels >= minTextPixels; --pixels) {
        bold.setPixelSize(pixels);
        if (QFontMetricsF(bold).horizontalAdvance(text) <= room)
            break;
    }
    return bold;
}

void TestingGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_fraction, m_text, m_tint, font());
}

// ---- delegates ----

TestingSparklineDelegate::TestingSparklineDelegate(int role, int tintRole, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_role(role)
    , m_tintRole(tintRole)
{ }

void TestingSparklineDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The style draws background and selection only; a display text left in would show under the
    // chart.
    background.text.clear();
    QStyle *style = background.widget ? background.widget->style() : nullptr;
    // Without a widget there is no style to ask, and the chart is drawn on whatever is there
    // already.
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);
    const QVariant tint = index.data(m_tintRole);
    const QRectF box = QRectF(option.rect).adjusted(4, 4, -4, -4);
    // A role that is missing or holds another type gives an empty list here, which paints as the
    // dash.
    TestingSparkline::paint(*painter, box, index.data(m_role).value<QList<double>>(),
        displayTint(tint, Theme::accent()), Theme::tertiaryLabel(), option.font);
}

TestingGaugeDelegate::TestingGaugeDelegate(int role, int tintRole, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_role(role)
    , m_tintRole(tintRole)
{ }

void TestingGaugeDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Taken before it is cleared: the cell's display text is what the gauge shows in its middle.
    const QString text = background.text;
    background.text.clear();
    QStyle *style = background.widget ? background.widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);
    const QVariant value = index.data(m_role);
    const QVariant tint = index.data(m_tintRole);
    // The gauge follows the row's height up to 28: a row of 42 gives 28, a row of 24 gives 20.
    const double side = std::min(option.rect.height() - 4, 28);
    const QRectF box(option.rect.left() + 4, option.rect.center().y() - side / 2, side, side);
    // An invalid value means no arc at all, which keeps a cell without data apart from one whose
    // value is 0.
    TestingGauge::paint(*painter, box, value.isValid() ? std::optional(value.toDouble()) : std::nullopt, text,
        displayTint(tint, Theme::secondaryLabel()), option.font);
}

// ---- heatmap ----

TestingHeatmap::TestingHeatmap(QList<TestingHeatmapDay> days, int weeks, ValueLabel valueLabel,
    QWidget *parent, std::function<QDate()> today)
    : QWidget(parent)
    , m_days(std::move(days))
    , m_weeks(std::max(0, weeks))
    , m_valueLabel(std::move(valueLabel))
    , m_today(std::move(today))
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The name is made from the days and the weeks, so setDays() has to make it again.
    setAccessibleName(TestingHeatmapGrid::accessibleLabel(m_days, m_weeks));
}

void TestingHeatmap::setDays(QList<TestingHeatmapDay> days)
{
    if (m_days == days)
        return;
    m_days = std::move(days);
    setAccessibleName(TestingHeatmapGrid::accessibleLabel(m_days, m_weeks));
    update();
}

QList<TestingHeatmapGrid::Cell> TestingHeatmap::cells() const
{
    // The day is asked for on each call, so a heatmap left open past midnight moves on with its
    // next repaint. `m_today` must hold a function.
    return TestingHeatmapGrid::cells(m_days, m_weeks, m_today());
}

QColor TestingHeatmap::fillColor(TestingHeatmapGrid::Fill fill)
{
    using F = TestingHeatmapGrid::Fill;
    switch (fill) {
    case F::Clear:
        return Qt::transparent;
    case F::Empty:
        return Theme::withAlpha(Theme::secondaryLabel(), 0.12);
    case F::Accent:
        return Theme::withAlpha(Theme::accent(), 0.6);
    case F::Green:
        return Theme::withAlpha(Theme::color(NamedColor::Green), 0.85);
    case F::Orange:
        return Theme::withAlpha(Theme::color(NamedColor::Orange), 0.8);
    case F::Red:
        return Theme::withAlpha(Theme::color(NamedColor::Red), 0.8);
    }
    // Reached only by a number outside the enum. With no default case, compilers can warn when a
    // new Fill is not handled above.
    return Qt::transparent;
}

// Indexes run down a column before going to the next, as in the grid. Index 17 is column 2, row 3,
// so its cell starts at x 28, y 42.
QRectF TestingHeatmap::cellRect(int index) const
{
    const int column = index / 7;
    const int row = index % 7;
    return { column * (heatmapCell + heatmapGap), row * (heatmapCell + heatmapGap), heatmapCell,
        heatmapCell };
}

int TestingHeatmap::cellAt(const QPoint &point) const
{
    // A point in the gap between two cells belongs to neither and ends in -1.
    for (int i = 0; i < 7 * m_weeks; ++i) {
        if (cellRect(i).contains(point))
            return i;
    }
    return -1;
}

QSize TestingHeatmap::sizeHint() const
{
    const double step = heatmapCell + heatmapGap;
    // The last column and row have no gap after them: 26 weeks are 26 * 14 - 3 = 361 wide, and
    // seven days 95 high.
    return { int(std::ceil(std::max(0, m_weeks) * step - heatmapGap)),
        int(std::ceil(7 * step - heatmapGap)) };
}

bool TestingHeatmap::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = cellAt(help->pos());
        const QList<TestingHeatmapGrid::Cell> grid = cells();
        // cellAt() counts by weeks alone, while the grid is empty when today's date is invalid, so
        // the index is checked against the grid too.
        if (index >= 0 && index < grid.size())
            QToolTip::showText(help->globalPos(), TestingHeatmapGrid::tooltip(grid[index], m_valueLabel),
                this, cellRect(index).toAlignedRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TestingHeatmap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QList<TestingHeatmapGrid::Cell> grid = cells();
    for (qsizetype i = 0; i < grid.size(); ++i) {
        const QColor color = fillColor(grid[i].fill);
        // Future days have a transparent fill and leave their place blank.
        if (color.alpha() == 0)
            continue;
        painter.setBrush(color);
        painter.drawRoundedRect(cellRect(int(i)), 2.5, 2.5);
    }
}

} // namespace Pelorin

#include "moc_TestingDisplay.cpp"
