#include "Widgets/NavStack.h"

#include "Shared/NavPath.h"

namespace Pelorin {

NavStack::NavStack(NavPath &path, QWidget *root, Factory factory, QWidget *parent)
    : QStackedWidget(parent)
    , m_path(path)
    , m_factory(std::move(factory))
{
    addWidget(root);
    // A restated route keeps its page: the next sync finds it shown already.
    connect(&path, &NavPath::restated, this, [this](qsizetype index) {
        if (index < m_shown.size())
            m_shown[index] = m_path.routes().at(index);
    });
    connect(&path, &NavPath::changed, this, &NavStack::sync);
    sync();
}

void NavStack::popToRoot()
{
    m_path.popToRoot();
}

void NavStack::sync()
{
    const QVariantList &routes = m_path.routes();
    qsizetype kept = 0;
    while (kept < m_shown.size() && kept < routes.size() && m_shown.at(kept) == routes.at(kept))
        ++kept;
    QWidget *const oldTop = currentWidget();
    // Show the deepest kept page first, so removing pages above it never shows a page in between.
    setCurrentIndex(int(kept));
    while (m_shown.size() > kept) {
        QWidget *page = widget(count() - 1);
        removeWidget(page);
        page->deleteLater();
        m_shown.removeLast();
    }
    for (qsizetype i = kept; i < routes.size(); ++i) {
        QWidget *page = m_factory ? m_factory(routes.at(i)) : nullptr;
        addWidget(page ? page : new QWidget);
        m_shown.append(routes.at(i));
    }
    setCurrentIndex(count() - 1);
    if (currentWidget() != oldTop)
        Q_EMIT topChanged(currentWidget());
}

} // namespace Pelorin

#include "moc_NavStack.cpp"
