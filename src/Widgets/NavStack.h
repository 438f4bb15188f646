#pragma once
// The page stack: a root page with the pages of a NavPath's routes over it, the top one showing.
// Pages beneath the top stay alive, so going back finds them as they were (scroll, selection, edits);
// a page is made by the factory when its route is pushed and deleted when its route leaves the path.
// When a route changes in the middle, that page and every page above it are made again, unless the
// path restated it (NavPath::restate).
#include <QStackedWidget>
#include <QVariant>
#include <functional>

namespace Pelorin {

class NavPath;

class NavStack : public QStackedWidget
{
    Q_OBJECT
public:
    // Makes the page of one route; the stack takes ownership. May return nullptr for a route it does
    // not know, which then shows as an empty page.
    using Factory = std::function<QWidget *(const QVariant &route)>;

    NavStack(NavPath &path, QWidget *root, Factory factory, QWidget *parent = nullptr);

    QWidget *root() const { return widget(0); }
    // The page of the route at depth `index` (0 is the first route over the root).
    QWidget *page(int index) const { return widget(index + 1); }
    int depth() const { return count() - 1; }
    // Back to the root page (the path's routes all go).
    void popToRoot();

Q_SIGNALS:
    // The page on top changed (after a push, pop or replace).
    void topChanged(QWidget *top);

private:
    void sync();

    NavPath &m_path;
    Factory m_factory;
    QVariantList m_shown;
};

} // namespace Pelorin
