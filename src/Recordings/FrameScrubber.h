#pragma once
// The viewer's frame scrubber: a track from the first frame to the last with the progress to the
// current one, an orange tick above it for each frame with a click or a key press (ticks on the
// same whole pixel are one), a blue dot below it for each note, and the thumb. A press or drag
// anywhere calls scrubbed() and then moves to the nearest frame; the arrow keys and assistive
// adjustments move one frame without scrubbed(). value() is the position, 0 … count − 1; the host
// sets it with signals blocked and follows valueChanged().
#include <QAbstractSlider>
#include <QList>

namespace Pelorin {

class FrameScrubber : public QAbstractSlider
{
    Q_OBJECT
public:
    explicit FrameScrubber(QWidget *parent = nullptr);

    void setCount(qint64 count);
    qint64 count() const { return m_count; }
    void setMarkers(QList<qint64> markers);
    void setNotes(QList<qint64> notes);
    QSize sizeHint() const override { return { 300, 30 }; }
    QSize minimumSizeHint() const override { return { 60, 30 }; }

    // The geometry, for a width `width` and `count` frames.
    static double xOf(qint64 position, double width, qint64 count);
    static qint64 positionAt(double x, double width, qint64 count);
    static double thumbOffset(qint64 position, double width, qint64 count);
    // The whole-pixel places of the ticks, each once.
    static QList<int> tickPlaces(const QList<qint64> &markers, double width, qint64 count);
    // "Frame 1 of 12", "No frames".
    QString valueText() const;

Q_SIGNALS:
    // A press or drag step, before the position moves.
    void scrubbed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void sliderChange(SliderChange change) override;

private:
    void scrubTo(double x);

    qint64 m_count = 0;
    QList<qint64> m_markers;
    QList<qint64> m_notes;
};

} // namespace Pelorin
