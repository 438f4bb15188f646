/*
 * Maps frames to pixels and back for a slider that paints itself and does its own left-button
 * handling. A press or drag goes through scrubTo(), which announces the scrub, converts the pixel
 * with positionAt() and sets the value; the base class then calls sliderChange(), which refreshes
 * the accessible text and repaints. Painting uses the inverse mapping, xOf(), for the progress,
 * ticks, notes and thumb. The frame count is kept in m_count, since the slider's range alone can't
 * tell no frames from one.
 */
#include "Recordings/FrameScrubber.h"

#include "Widgets/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <cmath>

namespace Pelorin {

FrameScrubber::FrameScrubber(QWidget *parent)
    : QAbstractSlider(parent)
{
    setOrientation(Qt::Horizontal);
    // Tab focus only: a click scrubs without taking the keyboard focus from another widget.
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Frame scrubber"));
    setCount(0);
}

void FrameScrubber::setCount(qint64 count)
{
    m_count = std::max<qint64>(0, count);
    // Shrinking the range can clamp the value, and that happens silently: at value 9, a count of 5
    // moves it to 4 without valueChanged().
    const QSignalBlocker block(this);
    setRange(0, int(std::clamp<qint64>(m_count - 1, 0, std::numeric_limits<int>::max())));
    // Going from no frames to one leaves the range at 0 to 0, so sliderChange() isn't called and
    // the text must be refreshed here.
    setAccessibleDescription(valueText());
    update();
}

void FrameScrubber::setMarkers(QList<qint64> markers)
{
    m_markers = std::move(markers);
    update();
}

void FrameScrubber::setNotes(QList<qint64> notes)
{
    m_notes = std::move(notes);
    update();
}

double FrameScrubber::xOf(qint64 position, double width, qint64 count)
{
    // Frame 5 of 11 at width 200 is at 5 × 200 / 10 = 100. A single frame would divide by zero,
    // hence 0.
    return count > 1 ? double(position) * width / double(count - 1) : 0.0;
}

qint64 FrameScrubber::positionAt(double x, double width, qint64 count)
{
    // Below one pixel of width, x itself is taken as the fraction.
    double f = width >= 1 ? x / width : x;
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(f))
        f = 0;
    f = std::clamp(f, 0.0, 1.0);
    // At width 200 with 11 frames, x = 50 gives 0.25 × 10 = 2.5, so position 3. The count must be
    // at least 1, which scrubTo() checks.
    return qint64(std::round(double(count - 1) * f)); // halves away from zero
}

double FrameScrubber::thumbOffset(qint64 position, double width, qint64 count)
{
    const double centre = count == 1 ? -3.0 : xOf(position, width, count) - 3.0;
    // Keeps the 6-pixel thumb inside the track: at width 200 its left edge runs from 0 to 194.
    // Unlike std::clamp, this order stays defined when the width is under 6.
    return std::min(width - 6.0, std::max(centre, 0.0));
}

QList<int> FrameScrubber::tickPlaces(const QList<qint64> &markers, double width, qint64 count)
{
    QList<int> places;
    if (count <= 1)
        return places;
    QSet<int> seen;
    for (qint64 marker : markers) {
        const int x = int(std::trunc(xOf(marker, width, count)));
        // With 1001 frames over 100 pixels, markers 40 and 41 both fall on pixel 4. The tick
        // colour is translucent, so painting it twice would darken it.
        if (!seen.contains(x)) {
            seen.insert(x);
            places.append(x);
        }
    }
    return places;
}

QString FrameScrubber::valueText() const
{
    if (m_count < 1)
        return tr("No frames");
    // Widened before adding 1, as the value can be the largest int.
    return tr("Frame %1 of %2").arg(qint64(value()) + 1).arg(m_count);
}

void FrameScrubber::sliderChange(SliderChange change)
{
    QAbstractSlider::sliderChange(change);
    // This virtual call isn't a signal, so it still runs when the host sets the value with signals
    // blocked.
    setAccessibleDescription(valueText());
    update();
}

void FrameScrubber::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double middle = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withAlpha(Theme::secondaryLabel(), 0.2));
    painter.drawRoundedRect(QRectF(0, middle - 3, w, 6), 3, 3);
    if (m_count > 1) {
        const QColor accent = Theme::accent();
        painter.setBrush(Theme::withAlpha(accent, 0.5));
        painter.drawRoundedRect(QRectF(0, middle - 3, xOf(value(), w, m_count), 6), 3, 3);
        const QColor tick = Theme::withAlpha(Theme::color(NamedColor::Orange), 0.8);
        for (int x : tickPlaces(m_markers, w, m_count))
            painter.fillRect(QRectF(x, middle - 8, 1, 5), tick);
        painter.setBrush(Theme::color(NamedColor::Blue));
        for (qint64 note : m_notes)
            painter.drawEllipse(QRectF(xOf(note, w, m_count) - 3, middle + 5, 6, 6));
    }
    if (m_count >= 1) {
        const QRectF thumb(thumbOffset(value(), w, m_count), middle - 10, 6, 20);
        painter.setBrush(QColor(0, 0, 0, 77));
        painter.drawRoundedRect(thumb.translated(0, 0.5).adjusted(-0.75, -0.75, 0.75, 0.75), 3.75, 3.75);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(Theme::accent(), 1));
        // Inset by half the pen's width so that the one-pixel outline stays within the thumb's
        // rectangle.
        painter.drawRoundedRect(thumb.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    }
}

void FrameScrubber::scrubTo(double x)
{
    if (m_count < 1)
        return;
    // Sent for each step, even one that stays on the same frame, where setValue() emits nothing.
    Q_EMIT scrubbed();
    setValue(int(positionAt(x, width(), m_count)));
}

void FrameScrubber::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractSlider::mousePressEvent(event);
    scrubTo(event->position().x());
    event->accept();
}

void FrameScrubber::mouseMoveEvent(QMouseEvent *event)
{
    // A move event has no button of its own; the held ones are in buttons().
    if (!(event->buttons() & Qt::LeftButton))
        return QAbstractSlider::mouseMoveEvent(event);
    scrubTo(event->position().x());
    event->accept();
}

} // namespace Pelorin

#include "moc_FrameScrubber.cpp"
