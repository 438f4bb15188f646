#include "Documentation/NavRowPointer.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>

namespace Pelorin {

namespace {

class RowPointer : public QObject
{
public:
    RowPointer(QAbstractItemView *view)
        : QObject(view)
        , m_view(view)
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove) {
            const auto *move = static_cast<QMouseEvent *>(event);
            const bool onRow = m_view->indexAt(move->position().toPoint()).isValid();
            m_view->viewport()->setCursor(onRow ? Qt::PointingHandCursor : Qt::ArrowCursor);
        } else if (event->type() == QEvent::Leave) {
            m_view->viewport()->unsetCursor();
        }
        return false;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

void navRowPointer(QAbstractItemView *view)
{
    view->setMouseTracking(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->viewport()->installEventFilter(new RowPointer(view));
}

} // namespace Pelorin
