#pragma once
// The application's commands: one shared QAction per command with a stable id, and a menu bar over
// them for each top-level window (Pelorin, View, Go, Help). Main thread.
#include "AppModel/SidebarItem.h"

#include <QHash>
#include <QObject>

class QAction;
class QActionGroup;
class QMenuBar;
class QWidget;

namespace Pelorin {

class AppModel;

// What the commands ask of the shell.
class ShellActions
{
public:
    virtual ~ShellActions() = default;
    virtual void openMainWindow() = 0; // creates it when none exists, brings it forward otherwise
    virtual void openSettings() = 0;
    virtual void quit() = 0; // the quit sequence
    virtual void showAbout() = 0;
    virtual void exportDiagnostics() = 0;
};

class PelorinCommands : public QObject
{
    Q_OBJECT
public:
    PelorinCommands(AppModel &model, ShellActions &shell, QObject *parent = nullptr);

    // "App.Quit", "View.CommandPalette", "Go.overview", "View.Appearance.dark", …
    QAction *action(const QString &id) const { return m_actions.value(id); }
    QStringList ids() const { return m_order; }

    // A menu bar for one window; the actions are shared, the menus belong to the bar.
    QMenuBar *createMenuBar(QWidget *window) const;

private:
    QAction *add(const QString &id, const QString &title, std::function<void()> trigger);
    void goTo(SidebarItem item);
    void syncAppearance();

    AppModel &m_model;
    ShellActions &m_shell;
    QHash<QString, QAction *> m_actions;
    QStringList m_order;
    QActionGroup *m_appearance = nullptr;
};

} // namespace Pelorin
