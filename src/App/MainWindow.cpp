/*
 * Builds the two top-level windows from the model, a menu bar made by the shared commands object
 * and a content view. The main window adds an Edit menu and turns menu actions into hooks for the
 * command palette. Both windows put closing to the edit guard first: when it holds the close back,
 * the event is refused and the guard's callback closes the window later.
 */
#include "App/MainWindow.h"

#include "App/PelorinCommands.h"
#include "App/RootViewHost.h"
#include "App/SettingsViewHost.h"
#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Theme.h"

#include <QAction>
#include <QCloseEvent>
#include <QPointer>

#include <QMenu>
#include <QMenuBar>
#include <QUndoGroup>

namespace Pelorin {

MainWindow::MainWindow(AppModel &model, const PelorinCommands &commands, QWidget *parent)
    : QMainWindow(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Pelorin"));
    setAttribute(Qt::WA_DeleteOnClose);
    model.edits().attach(this); // its sheets hold their edits with the guard
    setMenuBar(commands.createMenuBar(this));
    // The editors on screen make their undo history the group's active one; Edit follows it.
    auto *undo = new QUndoGroup(this);
    auto *edit = new QMenu(QStringLiteral("&Edit"), menuBar());
    QAction *undoAction = undo->createUndoAction(edit);
    undoAction->setShortcut(QKeySequence::Undo);
    QAction *redoAction = undo->createRedoAction(edit);
    // Ctrl+Shift+Z is set outright; QKeySequence::Redo would vary with the platform.
    redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addAction(undoAction);
    edit->addAction(redoAction);
    const QList<QAction *> menus = menuBar()->actions();
    // Edit becomes the second menu: A, B, C turns into A, Edit, B, C. With fewer than two menus
    // the null argument appends it.
    menuBar()->insertMenu(menus.size() > 1 ? menus.at(1) : nullptr, edit);
    // Looks the action up once and keeps a weak pointer, so an unknown id or a deleted action
    // makes the hook do nothing. Going through trigger() also means a disabled action stays
    // without effect.
    const auto trigger = [&commands](const char *id) {
        return [action = QPointer(commands.action(QLatin1String(id)))] {
            if (action)
                action->trigger();
        };
    };
    CommandPaletteModel::Hooks hooks;
    hooks.openSettings = trigger("App.Settings");
    hooks.exportDiagnostics = trigger("Help.ExportDiagnostics");
    hooks.checkForUpdates = trigger("App.CheckForUpdates");
    hooks.signOutRunner = [&model] { model.signOutRunner(); };
    hooks.effectiveDark = [] { return Theme::isDark(); };
    QWidget *content = createRootView(model, this, std::move(hooks));
    content->setMinimumSize(minimumContentSize);
    setCentralWidget(content);
    resize(defaultSize);
}

namespace {
// Closing a window takes what it shows: its edits (the page's, its sheets' and popovers') ask first,
// and the window closes once the user lets them go.
bool askBeforeClosing(AppModel &model, QWidget *window)
{
    // The answer can come after the window is gone, hence the weak pointer. close() sends a new
    // close event, so the guard is asked again and decides by its state at that moment.
    QPointer self(window);
    return model.edits().ask(EditGuard::Scope::within(window), [self] {
        if (self)
            self->close();
    });
}
} // namespace

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (askBeforeClosing(m_model, this)) {
        // Ignoring the event keeps the window open and so keeps WA_DeleteOnClose from deleting it.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

SettingsWindow::SettingsWindow(AppModel &model, const PelorinCommands &commands, QWidget *parent)
    : QMainWindow(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    model.edits().attach(this); // its sheets hold their edits with the guard
    setMenuBar(commands.createMenuBar(this));
    QWidget *content = createSettingsView(model, this);
    content->setMinimumSize(minimumContentSize);
    setCentralWidget(content);
    // The ideal size is meant for the content, so the menu bar's height comes on top: a bar 24
    // high gives 900 by 664.
    resize(idealSize + QSize(0, menuBar()->sizeHint().height()));
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    if (askBeforeClosing(m_model, this)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace Pelorin

#include "moc_MainWindow.cpp"
