#include "App/RootViewHost.h"

#include "App/AppModel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Pelorin {

QWidget *createRootView(AppModel &model, QWidget *parent)
{
    auto *view = new QWidget(parent);
    auto *layout = new QVBoxLayout(view);
    auto *page = new QLabel(view);
    page->setAlignment(Qt::AlignCenter);
    auto show = [&model, page] {
        const auto item = model.selection().value_or(SidebarItem::Overview);
        page->setText(SidebarItems::title(item));
    };
    QObject::connect(&model, &AppModel::selectionChanged, page, show);
    show();
    layout->addWidget(page);
    return view;
}

} // namespace Pelorin
