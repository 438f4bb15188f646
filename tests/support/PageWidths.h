#pragma once
// Whether a page fits its width: neither the page nor the content of a scroll area in it asks for
// more than it is given. A label or a button holding a long name is what usually asks.
#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QWidget>

namespace Pelorin::Test {

// The widest visible label or button under `root` that asks for more than `room`, as its text's
// start and the width it asks; empty when there is none.
inline QString widestText(QWidget *root, int room)
{
    QString found;
    int widest = room;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else
            continue;
        const int least = widget->minimumSizeHint().expandedTo(widget->minimumSize()).width();
        if (least > widest) {
            widest = least;
            found = QStringLiteral("“%1” asks %2").arg(text.left(24)).arg(least);
        }
    }
    return found;
}

// What makes `page` wider than `room`, or its scroll areas' content wider than their viewports;
// empty when it all fits.
inline QString tooWide(QWidget *page, int room)
{
    if (const int least = page->minimumSizeHint().width(); least > room)
        return QStringLiteral("the page asks %1 of %2: %3").arg(least).arg(room).arg(widestText(page, room));
    for (QScrollArea *area : page->findChildren<QScrollArea *>()) {
        if (!area->isVisibleTo(page) || !area->widget() || !area->widgetResizable())
            continue;
        const int viewport = area->viewport()->width();
        if (const int least = area->widget()->minimumSizeHint().width(); least > viewport)
            return QStringLiteral("a scroll area's content asks %1 of %2: %3")
                .arg(least)
                .arg(viewport)
                .arg(widestText(area->widget(), viewport));
    }
    return {};
}

} // namespace Pelorin::Test
