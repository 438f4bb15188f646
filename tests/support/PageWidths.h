#pragma once
// Whether a page fits its width: neither the page nor the content of a scroll area in it asks for
// more than it is given. A label or a button holding a long name is what usually asks.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace Pelorin::Test {

// The visible labels, buttons and other widgets holding none under `root` that ask for more than `room`, each
// as its class, its text's start and the width it asks; empty when there is none.
inline QString widestText(QWidget *root, int room)
{
    QStringList found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else if (!widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty() || widget->layout())
            continue; // a box: what it holds is looked at
        const int least = widget->minimumSizeHint().expandedTo(widget->minimumSize()).width();
        if (least > room)
            found.append(QStringLiteral("%1 “%2” asks %3")
                             .arg(QString::fromLatin1(widget->metaObject()->className()), text.left(12))
                             .arg(least));
    }
    if (found.isEmpty()) {
        // Nothing alone is too wide: the innermost boxes whose pieces side by side are.
        for (QWidget *widget : root->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(root) || !widget->layout() || widget->minimumSizeHint().width() <= room)
                continue;
            bool inner = true;
            for (QWidget *child : widget->findChildren<QWidget *>())
                inner = inner
                    && !(child->layout() && child->isVisibleTo(root)
                        && child->minimumSizeHint().width() > room);
            if (!inner)
                continue;
            QStringList pieces;
            for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (!child->isVisibleTo(root))
                    continue;
                const auto *label = qobject_cast<QLabel *>(child);
                pieces.append(
                    (label ? label->text().left(8) : QString::fromLatin1(child->metaObject()->className()))
                    + u' ' + QString::number(child->minimumSizeHint().width()));
            }
            found.append(QStringLiteral("a row asks %1: %2")
                             .arg(widget->minimumSizeHint().width())
                             .arg(pieces.join(u", ")));
        }
    }
    return found.join(QStringLiteral("; "));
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

// What makes `view` wider than its window once resized to the usual size and to the smallest beside
// the agent; empty when it fits at both.
inline QString tooWideAtEitherSize(QWidget &view)
{
    for (const QSize size : { QSize(1280, 820), QSize(960, 619) }) {
        view.resize(size);
        if (!QTest::qWaitFor([&] { return view.size() == size; }))
            return QStringLiteral("the page did not take %1 × %2").arg(size.width()).arg(size.height());
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        if (const QString wide = tooWide(&view, size.width()); !wide.isEmpty())
            return QString::number(size.width()) + u": " + wide;
    }
    return {};
}

} // namespace Pelorin::Test
