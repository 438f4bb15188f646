/*
 * Presents a scrolling list to accessibility clients as a flat list of row items, including rows
 * that have no widget at the moment. Once the factory is installed, Qt's query for a list's
 * interface yields the list item, which asks the list for its row items by number. A row item
 * stores just the list and that number and looks up everything else on each call, so its answers
 * follow scrolling and building. Focus actions go back through the list.
 */
#include "Widgets/LazyRowListAccessible.h"

#include "Widgets/LazyRowList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QStringList>
#include <QWindow>

namespace Pelorin::Internal {

namespace {

// One row, built or not. A built row holds its widget's own interface as its one child.
class LazyRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    LazyRowAccessible(LazyRowList *list, int row)
        : m_list(list)
        , m_row(row)
    { }

    // The guarded pointer turns null when the list is destroyed. The number is fixed, so after a
    // shrink to 5 rows the item for row 5 is invalid (5 < 5 fails).
    bool isValid() const override { return m_list && m_row < m_list->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    int childCount() const override { return built() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && built() ? QAccessible::queryAccessibleInterface(built()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return built() && child && child->object() == built() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *inner = child(0);
        return inner && inner->rect().contains(x, y) ? inner : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_list->rowText(m_row) : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect at = m_list->rowRect(m_row);
        // Only the corner needs mapping: a 300 by 60 row at (0, -40) in a viewport whose global
        // origin is (100, 200) is reported at (100, 160), still 300 by 60.
        return { m_list->viewport()->mapToGlobal(at.topLeft()), at.size() };
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        if (!isValid())
            return state;
        state.focused = m_list->focusedRow() == m_row;
        const QRect at = m_list->rowRect(m_row);
        // A built row can still lie outside the viewport, so having a widget is not enough: in a
        // viewport 400 high, a built row starting at y = 500 counts as offscreen.
        state.offscreen = !built() || !at.intersects(m_list->viewport()->rect());
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the action interface is the second base: its address can differ
        // from `this`, and a void pointer carries no type to correct it later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return { setFocusAction() }; }
    void doAction(const QString &name) override
    {
        if (name == setFocusAction() && isValid())
            m_list->focusRow(m_row);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    const LazyRowList *list() const { return m_list; }
    int row() const { return m_row; }

private:
    // Looked up afresh each time, since the list may drop or rebuild the widget between calls.
    QWidget *built() const { return isValid() ? m_list->widgetAt(m_row) : nullptr; }

    QPointer<LazyRowList> m_list;
    int m_row;
};

// The list to an accessible client: one item per row of the model.
class LazyRowListAccessible : public QAccessibleWidget
{
public:
    explicit LazyRowListAccessible(LazyRowList *list)
        : QAccessibleWidget(list, QAccessible::List)
    { }

    LazyRowList *list() const { return static_cast<LazyRowList *>(widget()); }
    int childCount() const override { return list()->rowCount(); }
    QAccessibleInterface *child(int index) const override { return list()->accessibleRow(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The cast gives null for null or foreign interfaces, and a row item of another list also
        // yields -1.
        const auto *item = dynamic_cast<const LazyRowAccessible *>(child);
        return item && item->list() == list() && item->isValid() ? item->row() : -1;
    }
    QAccessibleInterface *focusChild() const override
    {
        const int row = list()->focusedRow();
        return row >= 0 ? list()->accessibleRow(row) : nullptr;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
        for (int row = 0; row < list()->rowCount(); ++row) {
            // Rows without a widget are skipped, so a point over one of them, or in the spacing
            // between rows, finds no item.
            if (QWidget *widget = list()->widgetAt(row); widget && widget->geometry().contains(at))
                return list()->accessibleRow(row);
        }
        return nullptr;
    }
};

QAccessibleInterface *lazyRowListFactory(const QString &className, QObject *object)
{
    // Qt tries the class names up an object's inheritance chain, so a subclass without its own
    // factory is also matched here.
    if (className == QLatin1String(LazyRowList::staticMetaObject.className()) && object->isWidgetType())
        return new LazyRowListAccessible(static_cast<LazyRowList *>(object));
    return nullptr;
}

} // namespace

QAccessibleInterface *newLazyRowAccessible(LazyRowList *list, int row)
{
    // Ownership passes to the caller; nothing here keeps the pointer.
    return new LazyRowAccessible(list, row);
}

void installLazyRowListAccessible()
{
    // The static's initialiser runs once, so repeated calls don't install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(lazyRowListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Pelorin::Internal
