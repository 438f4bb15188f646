#pragma once
// What a window shows after partial repaints and pixel moves, against what a full repaint draws,
// where each widget was asked to paint, and how many events of a kind reached it: for tests of
// views that repaint and lay out only what changed.
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QWidget>

namespace Pelorin::Test {

// Where each widget it filters was asked to paint since the last reset.
struct PaintRecorder : QObject
{
    QHash<QObject *, QRegion> painted;
    QHash<QObject *, QSize> paintedSize; // the size a widget had at its last paint
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted[watched] += static_cast<QPaintEvent *>(event)->region();
            if (auto *widget = qobject_cast<QWidget *>(watched))
                paintedSize[watched] = widget->size();
        }
        return false;
    }
    // `widget` painted since the last reset at the size it has now. A paint that came due before
    // the layout that resized it (its own text changed, then its row grew) is not the last one:
    // what the growth uncovered is painted on a later pass.
    bool paintedAtItsSize(QWidget *widget) const
    {
        return !painted.value(widget).isEmpty() && paintedSize.value(widget) == widget->size();
    }
};

// Counts the events of one type sent to what it filters.
struct EventCounter : QObject
{
    explicit EventCounter(QEvent::Type type)
        : type(type)
    { }
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == type;
        return false;
    }
    QEvent::Type type;
    int count = 0;
};

// A part of the window as the last paints and scrolls left it in its backing store.
inline QImage onScreen(QWidget &window, const QRect &rect = QRect(0, 0, -1, -1))
{
    return window.screen()
        ->grabWindow(window.winId(), rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The same part painted afresh, every pixel.
inline QImage repainted(QWidget &window, const QRect &rect = QRect(0, 0, -1, -1))
{
    return window.grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace Pelorin::Test
