#include "Runs/RunsPanels.h"

#include "Widgets/Theme.h"

#include <QPainter>

namespace Pelorin {

RunsTintedPanel::RunsTintedPanel(std::function<QColor()> fill, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_fill(std::move(fill))
    , m_radius(radius)
{ }

void RunsTintedPanel::setFill(std::function<QColor()> fill)
{
    m_fill = std::move(fill);
    update();
}

void RunsTintedPanel::paintEvent(QPaintEvent *)
{
    if (!m_fill)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill());
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

RunsHairline::RunsHairline(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void RunsHairline::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::separator());
}

} // namespace Pelorin

#include "moc_RunsPanels.cpp"
