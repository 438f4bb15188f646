/*
 * Paints a sparkline and sets up a coloured change badge. The sparkline has SparklineShape::fit
 * compute its runs of points anew on every paint, so a resize needs no stored geometry to be
 * updated. The badge takes its text and tone once, at construction; a scheme change only recolours
 * it through restyle.
 */
#include "TrendViews.h"

#include "KPITiles.h"
#include "SparklineShape.h"

#include "Widgets/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace Pelorin {

Sparkline::Sparkline(QList<double> values, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_values(std::move(values))
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void Sparkline::paintEvent(QPaintEvent *)
{
    constexpr double lineWidth = 1.5;
    // The inset keeps the stroke inside the widget: 80 by 24 gives a box of 77 by 21. A side of 3
    // pixels or less leaves it empty.
    const QRectF box = QRectF(rect()).adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
    if (box.isEmpty())
        return;
    const SparklineShape shape = SparklineShape::fit(m_values, box);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(0.15f);
    // The area first, then the line, both with straight segments like every chart of the kit.
    for (const QPolygonF &run : shape.runs) {
        if (run.size() < 2)
            continue;
        painter.fillPath(shape.areaUnder(run), fill);
    }
    painter.setPen(QPen(m_color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF &run : shape.runs) {
        // A polyline of one point draws nothing, so a lone value is drawn as a point, which the
        // round cap turns into a dot.
        if (run.size() == 1)
            painter.drawPoint(run.first());
        else
            painter.drawPolyline(run);
    }
}

GrowthBadge::GrowthBadge(double current, double previous, bool upIsGood, QWidget *parent)
    : QLabel(parent)
{
    const GrowthBadgeStyle style = growthBadgeStyle(current, previous, upIsGood);
    m_tone = style.color;
    setText(style.text);
    setToolTip(style.toolTip);
    setTextFormat(Qt::PlainText);
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.8);
    caption.setWeight(QFont::Medium);
    setFont(caption);
    // Reads m_tone, so it has to follow the assignment above.
    restyle();
    connect(&Theme::instance(), &Theme::schemeChanged, this, &GrowthBadge::restyle);
}

void GrowthBadge::restyle()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Theme::color(m_tone));
    setPalette(p);
}

} // namespace Pelorin

#include "moc_TrendViews.cpp"
