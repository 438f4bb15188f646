#pragma once
// The layout walks' frames and their checks of what a window shows: the page column and the agent
// panel beside it, each check naming every fault it finds on one line.
#include "App/MainWindow.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace Pelorin::Test::Layout {

// The window's two sizes (the first and the smallest), each without and with the agent panel.
struct Frame
{
    QSize size;
    bool agent;
    QString name() const
    {
        return QString::number(size.width()) + (agent ? QStringLiteral(" beside the agent") : QString());
    }
};

inline QList<Frame> frames()
{
    return { { QSize(1280, 820), false }, { QSize(1280, 820), true },
        { MainWindow::minimumContentSize, false }, { MainWindow::minimumContentSize, true } };
}

// The class, object name and three ancestors of `widget`, to find it by.
inline QString describe(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += u'#' + widget->objectName();
    int depth = 0;
    for (const QWidget *up = widget->parentWidget(); up && depth < 3; up = up->parentWidget(), ++depth)
        name += u" < " + QString::fromLatin1(up->metaObject()->className());
    return name;
}

// The visible widgets under `root`, but those a scroll area moves (they may lie past its edges).
inline QList<QWidget *> unscrolled(QWidget *root)
{
    QList<QWidget *> widgets;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        // A question or a popup parented to a pane is a window of its own, over the page.
        if (!widget->isVisible() || widget->window() != root->window())
            continue;
        bool scrolled = false;
        for (QWidget *up = widget->parentWidget(); up && up != root && !scrolled; up = up->parentWidget())
            scrolled = qobject_cast<QAbstractScrollArea *>(up) != nullptr;
        if (!scrolled)
            widgets.append(widget);
    }
    return widgets;
}

// A label that shows less than its text: wrapped into less height than its lines take, or on one
// line narrower than the line (an ElidedLabel ends it in an ellipsis instead).
inline bool cut(const QLabel *label)
{
    if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull()
        || dynamic_cast<const ElidedLabel *>(label))
        return false;
    if (label->wordWrap())
        return label->height() < label->heightForWidth(label->width());
    if (label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return false;
    const QFontMetrics metrics(label->font());
    for (const QString &line : label->text().split(u'\n'))
        if (metrics.horizontalAdvance(line) > label->contentsRect().width())
            return true;
    return false;
}

// An ElidedLabel with a text laid out too narrow for its first character and the ellipsis: what
// it shows is nothing (one that asks no width of its own, in a box sized to what it asks).
inline bool showsNothing(const QLabel *label)
{
    if (!label->isVisible() || label->text().isEmpty() || !dynamic_cast<const ElidedLabel *>(label))
        return false;
    const QFontMetrics metrics(label->font());
    // Its first letter and an ellipsis, or the whole where that is narrower ("Ok").
    const QString least = label->text().size() > 1 ? label->text().first(1) + u'…' : label->text();
    return label->contentsRect().width()
        < std::min(metrics.horizontalAdvance(least), metrics.horizontalAdvance(label->text()));
}

// A push or tool button that shows less than its text: narrower than its text and icon with the
// margins its style gives them (the size hint's, but past the least width a push button takes).
inline bool cut(const QAbstractButton *button)
{
    if (!button->isVisible() || button->text().isEmpty()
        || !(qobject_cast<const QPushButton *>(button) || qobject_cast<const QToolButton *>(button)))
        return false;
    const QString text = QString(button->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    const int content = button->fontMetrics().horizontalAdvance(text) + icon;
    return std::min(button->sizeHint().width(), content + 12) > button->width();
}

// The innermost widget of a scroll area's content that asks for more width than the area has,
// with the width it asks for: what makes the area scroll sideways.
inline QString widestInside(const QScrollArea *area)
{
    const int room = area->viewport()->width();
    const QWidget *widest = area->widget();
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (const QWidget *child : widest->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !child->isWindow()
                && std::max(child->minimumSizeHint().width(), child->minimumWidth()) > room) {
                widest = child;
                deeper = true;
                break;
            }
        }
    }
    return describe(widest) + u" asks for "
        + QString::number(std::max(widest->minimumSizeHint().width(), widest->minimumWidth())) + u" of "
        + QString::number(room);
}

// `at` as "left..right × top..bottom".
inline QString span(const QRect &at)
{
    return QString::number(at.left()) + u".." + QString::number(at.right()) + u" × "
        + QString::number(at.top()) + u".." + QString::number(at.bottom());
}

// What is wrong with the tables under `root`: columns past the edge of a table that does not
// scroll sideways; in one that does, a cell its column cuts (the table has no need to: it scrolls);
// and a button in a table's cell (a row's action) that lies past its edge, but in a `tight` frame
// (the smallest window beside the agent) where the table scrolls to it.
inline QStringList tableFaults(QWidget *root, bool tight)
{
    QStringList found;
    for (QTableView *table : root->findChildren<QTableView *>()) {
        if (!table->isVisible() || !table->model())
            continue;
        const int columns = table->horizontalHeader()->length();
        const bool scrolls = table->horizontalScrollBar()->maximum() > 0;
        if (columns > table->viewport()->width() + 1
            && (table->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff || !scrolls))
            found.append(describe(table) + u" cuts its last columns: " + QString::number(columns)
                + u" wide in " + QString::number(table->viewport()->width()));
        for (QAbstractButton *button : table->viewport()->findChildren<QAbstractButton *>()) {
            const QRect at(button->mapTo(table->viewport(), QPoint()), button->size());
            // In the tightest frame a table may scroll to its rows' actions, as to its columns.
            if (tight && scrolls)
                break;
            if (button->isVisible() && !table->viewport()->rect().contains(at))
                found.append(describe(button) + u" \"" + button->text() + u"\" lies at " + span(at)
                    + u" in its table's " + span(table->viewport()->rect()));
        }
        if (!scrolls)
            continue;
        QStyleOptionViewItem option;
        option.initFrom(table);
        option.font = table->font();
        option.fontMetrics = table->fontMetrics();
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            if (table->isColumnHidden(column))
                continue;
            for (int row = 0; row < std::min(table->model()->rowCount(), 10); ++row) {
                const QModelIndex index = table->model()->index(row, column);
                const int wanted = table->itemDelegateForIndex(index)->sizeHint(option, index).width();
                if (wanted > table->columnWidth(column)) {
                    found.append(describe(table) + u" scrolls sideways and cuts column "
                        + QString::number(column) + u" (" + QString::number(table->columnWidth(column))
                        + u" for " + QString::number(wanted) + u"): \"" + index.data().toString().left(40)
                        + u'"');
                    break;
                }
            }
        }
    }
    return found;
}

// What of the agent panel `agent` (when shown) lies past the window `view` or past the panel's own
// edges: the panel pushed off by a page too wide, or a row of it (its key hints) wider than it.
inline QStringList agentFaults(QWidget *view, QWidget *agent)
{
    if (!agent || !agent->isVisible())
        return {};
    QStringList found;
    const QRect panel(agent->mapTo(view, QPoint()), agent->size());
    if (!view->rect().contains(panel))
        found.append(
            describe(agent) + u" lies at " + span(panel) + u" in the window's " + span(view->rect()));
    for (QWidget *widget : unscrolled(agent)) {
        const QRect at(widget->mapTo(view, QPoint()), widget->size());
        if (!panel.contains(at))
            found.append(describe(widget) + u" lies at " + span(at) + u" in the agent's " + span(panel));
    }
    return found;
}

// Every fault of layout of `page`, the window `view`'s page column, and of the agent panel beside
// it (`agent`, when shown): what lies past the page's column; a scrolling column that scrolls
// sideways, or its content past its width where it does not; a label or button cut; two buttons on
// each other; the tables' faults (`tight`: the smallest window beside the agent).
inline QStringList layoutFaults(QWidget *view, QWidget *page, QWidget *agent, bool tight = false)
{
    QStringList found;
    const QRect column = QRect(page->mapTo(view, QPoint()), page->size()).intersected(view->rect());
    QList<QWidget *> widgets = unscrolled(page);
    widgets.prepend(page);
    for (QWidget *widget : std::as_const(widgets)) {
        const QRect at(widget->mapTo(view, QPoint()), widget->size());
        if (!column.contains(at))
            found.append(describe(widget) + u" lies at " + span(at) + u" in " + span(column));
    }
    found += agentFaults(view, agent);
    for (QWidget *root : { page, agent }) {
        if (!root || !root->isVisible())
            continue;
        for (QScrollArea *area : root->findChildren<QScrollArea *>()) {
            if (!area->isVisible() || !area->widget())
                continue;
            if (area->horizontalScrollBar()->maximum() > 0) {
                if (area->widgetResizable())
                    found.append(describe(area) + u" scrolls sideways: " + widestInside(area));
                continue;
            }
            const QRect viewport(area->viewport()->mapTo(view, QPoint()), area->viewport()->size());
            for (QWidget *inside : unscrolled(area->widget())) {
                const QRect at(inside->mapTo(view, QPoint()), inside->size());
                if (at.left() < viewport.left() || at.right() > viewport.right())
                    found.append(describe(inside) + u" lies at " + span(at) + u" in its scroll area's "
                        + span(viewport));
            }
        }
        for (QLabel *label : root->findChildren<QLabel *>()) {
            if (cut(label))
                found.append(describe(label) + u" cuts \"" + label->text().left(60) + u'"');
            if (showsNothing(label))
                found.append(describe(label) + u" shows nothing of \"" + label->text().left(60) + u'"');
        }
        const QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            if (cut(button))
                found.append(describe(button) + u" cuts \"" + button->text() + u'"');
            if (!button->isVisible())
                continue;
            for (QAbstractButton *other : buttons)
                if (other->parentWidget() == button->parentWidget() && other->isVisible()
                    && button->text() < other->text() && button->geometry().intersects(other->geometry()))
                    found.append(
                        describe(button) + u" \"" + button->text() + u"\" lies on \"" + other->text() + u'"');
        }
        found += tableFaults(root, tight);
    }
    return found;
}

// Lets the layouts the last change asked for run, and the rows a lazy list builds in view.
inline void settleLayouts()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Saves `window` as <folder>/<name>.png (the name made a file name), then in the dark scheme as
// <name>-dark.png, and goes back to the light scheme.
inline void saveLightAndDark(QWidget *window, const QString &folder, const QString &name)
{
    const QString base = QDir(folder).filePath(
        QString(name).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("-")));
    window->grab().save(base + u".png");
    Theme::apply(true);
    settleLayouts();
    window->grab().save(base + u"-dark.png");
    Theme::apply(false);
    settleLayouts();
}

} // namespace Pelorin::Test::Layout
