#include "Widgets/Pointer.h"

#include "Widgets/Theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QToolButton>

namespace Pelorin {

void setPointer(QWidget *widget)
{
    widget->setCursor(Qt::PointingHandCursor);
}

void makePlainPointerButton(QAbstractButton *button)
{
    if (auto *tool = qobject_cast<QToolButton *>(button))
        tool->setAutoRaise(true);
    static const QString sheet
        = QStringLiteral("QAbstractButton { border: none; background: transparent; padding: 0; }");
    button->setStyleSheet(sheet);
    // A style sheet keeps the palette of the scheme it was polished in: set it again on a change.
    if (!button->property("pelorinPlainButton").toBool()) {
        button->setProperty("pelorinPlainButton", true);
        QObject::connect(&Theme::instance(), &Theme::schemeChanged, button, [button] {
            const QString current = button->styleSheet();
            button->setStyleSheet(QString());
            button->setStyleSheet(current);
        });
    }
    setPointer(button);
}

void navRowPointer(QAbstractItemView *view)
{
    view->viewport()->setCursor(Qt::PointingHandCursor);
    view->setMouseTracking(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace Pelorin
