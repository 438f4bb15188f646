/*
 * Swaps the terminal view in the layout: the old one goes back to its keeper before the new one is
 * adopted and shown.
 */
#include "Terminal/TerminalHost.h"

#include "Shared/NextTurn.h"
#include "Terminal/TerminalView.h"

#include <QVBoxLayout>

namespace Pelorin {

TerminalHost::TerminalHost(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 0, 0);
    layout->setSpacing(0);
}

TerminalView *TerminalHost::view() const
{
    return m_view;
}

void TerminalHost::setView(TerminalView *view, QWidget *keeper)
{
    // A view that was since given another parent passes this check and is taken in again.
    if (m_view == view && (!view || view->parentWidget() == this))
        return;
    if (m_view) {
        layout()->removeWidget(m_view);
        m_view->hide();
        m_view->setParent(keeper);
    }
    m_view = view;
    if (!view)
        return;
    view->setParent(this);
    layout()->addWidget(view);
    view->show();
    // By then the view may be deleted or hidden by another swap.
    runOnNextTurn([view = QPointer(view)] {
        if (view && view->window() && view->isVisible())
            view->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace Pelorin

#include "moc_TerminalHost.cpp"
