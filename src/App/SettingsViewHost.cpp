#include "App/SettingsViewHost.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Pelorin {

QWidget *createSettingsView(AppModel &, QWidget *parent)
{
    auto *view = new QWidget(parent);
    auto *layout = new QVBoxLayout(view);
    auto *title = new QLabel(QStringLiteral("Settings"), view);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    return view;
}

} // namespace Pelorin
