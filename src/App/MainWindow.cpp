#include "App/MainWindow.h"

#include "App/PelorinCommands.h"
#include "App/RootViewHost.h"
#include "App/SettingsViewHost.h"

#include <QMenuBar>

namespace Pelorin {

MainWindow::MainWindow(AppModel &model, const PelorinCommands &commands, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Pelorin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMenuBar(commands.createMenuBar(this));
    QWidget *content = createRootView(model, this);
    content->setMinimumSize(minimumContentSize);
    setCentralWidget(content);
    resize(defaultSize);
}

SettingsWindow::SettingsWindow(AppModel &model, const PelorinCommands &commands, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMenuBar(commands.createMenuBar(this));
    QWidget *content = createSettingsView(model, this);
    content->setMinimumSize(minimumContentSize);
    setCentralWidget(content);
    resize(idealSize + QSize(0, menuBar()->sizeHint().height()));
}

} // namespace Pelorin
