#pragma once
// The navigation path of a page: the routes pushed over its root, top last. A page model owns one; the
// page's NavStack shows it. Routes are plain values compared with ==, so pushing the route already on
// top, or replacing the path with an equal one, changes nothing. Main thread only.
#include <QObject>
#include <QVariant>

namespace Pelorin {

class NavPath : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const QVariantList &routes() const { return m_routes; }
    bool isEmpty() const { return m_routes.isEmpty(); }
    QVariant top() const { return m_routes.isEmpty() ? QVariant() : m_routes.last(); }

    void push(const QVariant &route)
    {
        if (!m_routes.isEmpty() && m_routes.last() == route)
            return;
        m_routes.append(route);
        Q_EMIT changed();
    }
    // Drops the top route; nothing when only the root shows.
    void pop()
    {
        if (m_routes.isEmpty())
            return;
        m_routes.removeLast();
        Q_EMIT changed();
    }
    void popToRoot() { setRoutes({}); }
    // Replaces the top route (pushes it over the root when the path is empty).
    void replaceTop(const QVariant &route)
    {
        auto routes = m_routes;
        if (!routes.isEmpty())
            routes.removeLast();
        routes.append(route);
        setRoutes(std::move(routes));
    }
    void setRoutes(QVariantList routes)
    {
        if (routes == m_routes)
            return;
        m_routes = std::move(routes);
        Q_EMIT changed();
    }

    // The page at depth `index` goes on as the page of `route` (a new document saved under its own
    // name): the route changes, the page shown for it stays. Nothing when `index` is out of range.
    void restate(qsizetype index, const QVariant &route)
    {
        if (index < 0 || index >= m_routes.size() || m_routes.at(index) == route)
            return;
        m_routes[index] = route;
        Q_EMIT restated(index);
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();
    // Sent before changed() by restate().
    void restated(qsizetype index);

private:
    QVariantList m_routes;
};

} // namespace Pelorin
