/*
 * Builds the application's commands once, as shared actions registered under string ids, and hands
 * them out again in menu bars. The constructor fills the registry, and `createMenuBar()` later
 * looks the same actions up by id, so a change of enabled or checked state shows in each window's
 * menus at once. A triggered action calls the shell for windows and quitting, or the model for
 * state; commands that need the main window open it first and then change the model. The update
 * command and the appearance choices follow the model through its signals.
 */
#include "App/PelorinCommands.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/AppInfo.h"
#include "Shared/TaskRunner.h"
#include "Shared/TitleCase.h"
#include "Update/AppUpdater.h"
#include "Widgets/ActionText.h"

#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QMenuBar>

namespace Pelorin {

namespace {
// Read both when the actions are made and when the submenu is filled, so each entry finds its
// action and the order matches.
const Appearance appearances[] = { Appearance::System, Appearance::Light, Appearance::Dark };

} // namespace

// `model` and `shell` are kept as references and used whenever an action fires, so both must
// outlive this object.
PelorinCommands::PelorinCommands(AppModel &model, ShellActions &shell, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_shell(shell)
{
    add(QStringLiteral("App.About"), QStringLiteral("About Pelorin"), [this] {
        m_shell.showAbout();
    })->setMenuRole(QAction::AboutRole);
    auto *update = add(QStringLiteral("App.CheckForUpdates"), QStringLiteral("Check for Updates…"), [this] {
        if (m_model.updater().isEnabled())
            m_model.updater().checkForUpdates();
    });
    // The signal below reports only later changes, so the starting state is set by hand.
    update->setEnabled(m_model.updater().canCheck());
    connect(&m_model.updater(), &AppUpdater::canCheckChanged, update,
        [this, update] { update->setEnabled(m_model.updater().canCheck()); });
    add(QStringLiteral("App.RestartRunner"), QStringLiteral("Restart Runner"), [this] {
        m_model.restartRunner();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    add(QStringLiteral("App.Settings"), QStringLiteral("Settings…"), [this] {
        m_shell.openSettings();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    add(QStringLiteral("App.Quit"), QStringLiteral("Quit Pelorin"), [this] {
        m_shell.quit();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // A toggle: with the palette open, the same shortcut closes it, though the main window is
    // still brought forward.
    add(QStringLiteral("View.CommandPalette"), QStringLiteral("Command Palette…"), [this] {
        m_shell.openMainWindow();
        m_model.setPaletteOpen(!m_model.paletteOpen());
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    add(QStringLiteral("View.NotificationHistory"), QStringLiteral("Notification History"), [this] {
        goTo(SidebarItem::Notifications);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    add(QStringLiteral("View.Profile"), QStringLiteral("Profile"), [this] { goTo(SidebarItem::Profile); });
    add(QStringLiteral("View.ToggleAgent"), QStringLiteral("Toggle Pelorin Agent"), [this] {
        m_shell.openMainWindow();
        m_model.setAgentOpen(!m_model.agentOpen());
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    // An action group is exclusive by default, so checking one appearance unchecks the previous
    // one.
    m_appearance = new QActionGroup(this);
    for (const auto appearance : appearances) {
        auto *choice = add(u"View.Appearance." % rawValue(appearance), capitalised(rawValue(appearance)),
            [this, appearance] { m_model.setAppearance(appearance); });
        choice->setCheckable(true);
        m_appearance->addAction(choice);
    }
    // Must come after the loop, because the lookup by id finds nothing until the choices are
    // registered.
    syncAppearance();
    connect(&m_model, &AppModel::appearanceChanged, this, &PelorinCommands::syncAppearance);

    const auto &pages = SidebarItems::all();
    for (size_t position = 0; position < pages.size(); ++position) {
        const SidebarItem item = pages[position];
        auto *go = add(
            u"Go." % SidebarItems::rawValue(item), SidebarItems::title(item), [this, item] { goTo(item); });
        // Position 0 gets Ctrl+1 and position 8 gets Ctrl+9. Position 9 would step past the digit
        // keys, so later pages have no shortcut.
        if (position < 9)
            go->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + int(position))));
    }

    add(QStringLiteral("Help.Documentation"), QStringLiteral("Pelorin Documentation"), [this] {
        goTo(SidebarItem::Docs);
    })->setShortcuts({ QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence(Qt::Key_F1) });
    add(QStringLiteral("Help.ExportDiagnostics"), QStringLiteral("Export Diagnostics…"),
        [this] { m_shell.exportDiagnostics(); });
    add(QStringLiteral("Help.ContactSupport"), QStringLiteral("Contact Support…"),
        [] { QDesktopServices::openUrl(AppInfo::supportMailURL()); });
}

// Ids must be unique: a second action under the same id would replace the first in the lookup,
// while the id would be listed twice in `m_order`.
QAction *PelorinCommands::add(const QString &id, const QString &title, std::function<void()> trigger)
{
    auto *action = new QAction(actionText(ShownText::ours(title)), this);
    action->setObjectName(id);
    action->setShortcutContext(Qt::WindowShortcut);
    // Drops the checked flag that `triggered` carries, so commands take no argument.
    connect(action, &QAction::triggered, this, [trigger = std::move(trigger)] { trigger(); });
    m_actions.insert(id, action);
    m_order.append(id);
    return action;
}

void PelorinCommands::goTo(SidebarItem item)
{
    m_shell.openMainWindow();
    m_model.setSelection(item);
}

// `setChecked()` emits `toggled` but not `triggered`, so following the model here doesn't call
// `setAppearance()` again.
void PelorinCommands::syncAppearance()
{
    if (auto *current = action(u"View.Appearance." % rawValue(m_model.appearance())))
        current->setChecked(true);
}

QMenuBar *PelorinCommands::createMenuBar(QWidget *window) const
{
    auto *bar = new QMenuBar(window);
    auto addAll = [this](QMenu *menu, std::initializer_list<const char *> ids) {
        for (const char *id : ids) {
            // An entry starting with '-' becomes a separator; the rest must be ids registered by
            // the constructor, since the lookup returns null for others.
            if (*id == '-')
                menu->addSeparator();
            else
                menu->addAction(action(QString::fromLatin1(id)));
        }
    };

    auto *app = bar->addMenu(QStringLiteral("&Pelorin"));
    addAll(app,
        { "App.About", "-", "App.CheckForUpdates", "App.RestartRunner", "-", "App.Settings", "-",
            "App.Quit" });

    auto *view = bar->addMenu(QStringLiteral("&View"));
    addAll(view,
        { "View.CommandPalette", "View.NotificationHistory", "View.Profile", "-", "View.ToggleAgent", "-" });
    auto *appearance = view->addMenu(QStringLiteral("Appearance"));
    for (const auto choice : appearances)
        appearance->addAction(action(u"View.Appearance." % rawValue(choice)));

    auto *go = bar->addMenu(QStringLiteral("&Go"));
    // Walks the same page list as the constructor, so each id built here, such as "Go.overview",
    // has an action.
    for (const SidebarItem item : SidebarItems::all())
        go->addAction(action(u"Go." % SidebarItems::rawValue(item)));

    auto *help = bar->addMenu(QStringLiteral("&Help"));
    addAll(help, { "Help.Documentation", "-", "Help.ExportDiagnostics", "Help.ContactSupport" });
    return bar;
}

} // namespace Pelorin

#include "moc_PelorinCommands.cpp"
