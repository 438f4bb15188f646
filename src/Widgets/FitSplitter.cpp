#include "Widgets/FitSplitter.h"

#include <QEvent>

namespace Pelorin {

namespace {

QSize leastOf(const QWidget *pane)
{
    return pane->minimumSizeHint().expandedTo(pane->minimumSize());
}

} // namespace

FitSplitter::FitSplitter(QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{ }

int FitSplitter::sideBySideWidth() const
{
    int width = 0;
    int shown = 0;
    for (int i = 0; i < count(); ++i) {
        if (widget(i)->isHidden())
            continue;
        width += leastOf(widget(i)).width();
        ++shown;
    }
    return width + handleWidth() * std::max(shown - 1, 0);
}

QSize FitSplitter::minimumSizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (int i = 0; i < count(); ++i) {
        if (widget(i)->isHidden())
            continue;
        const QSize least = leastOf(widget(i));
        width = std::max(width, least.width());
        height = orientation() == Qt::Vertical ? height + least.height() : std::max(height, least.height());
        ++shown;
    }
    if (orientation() == Qt::Vertical)
        height += handleWidth() * std::max(shown - 1, 0);
    return { width, height };
}

bool FitSplitter::event(QEvent *event)
{
    const bool done = QSplitter::event(event);
    // A pane's minimum changed (its content arrived): it may no longer fit beside the others.
    if (event->type() == QEvent::LayoutRequest)
        fit();
    return done;
}

void FitSplitter::resizeEvent(QResizeEvent *event)
{
    fit();
    QSplitter::resizeEvent(event);
}

void FitSplitter::fit()
{
    if (m_fitting)
        return;
    const Qt::Orientation wanted = width() >= sideBySideWidth() ? Qt::Horizontal : Qt::Vertical;
    if (wanted == orientation())
        return;
    m_fitting = true;
    if (wanted == Qt::Vertical) {
        // Stacked, each pane spans the splitter: a pane's cap on its width would cap the
        // splitter's, which then never grows back to where the panes fit side by side.
        m_sideBySide = sizes();
        m_widest.clear();
        for (int i = 0; i < count(); ++i) {
            m_widest.append(widget(i)->maximumWidth());
            widget(i)->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        setOrientation(Qt::Vertical);
        setSizes(QList<int>(count(), std::max(height(), 1)));
    } else {
        for (int i = 0; i < count() && i < m_widest.size(); ++i)
            widget(i)->setMaximumWidth(m_widest[i]);
        setOrientation(Qt::Horizontal);
        if (m_sideBySide.size() == count())
            setSizes(m_sideBySide);
    }
    updateGeometry();
    m_fitting = false;
}

} // namespace Pelorin

#include "moc_FitSplitter.cpp"
