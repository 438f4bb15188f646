/*
 * Builds the list of palette commands, ranks it against the typed query and runs the highlighted
 * one. Nothing is cached: ranked() makes the commands anew from the app's current state on each
 * call, so titles, subtitles and conditional rows follow that state. The lasting state is the
 * query and the highlight, which is an index into the ranked list and means something only
 * together with the current query. Changes are announced through changed, after which a view is
 * expected to read ranked() again.
 */
#include "App/CommandPaletteModel.h"

#include "App/NavGroup.h"
#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "Settings/SettingsPane.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/Graphemes.h"
#include "Shared/TextTrim.h"
#include "Update/AppUpdater.h"

namespace Pelorin {

namespace {

bool anyWordStartsWith(const QStringList &words, const QString &q)
{
    return std::any_of(words.begin(), words.end(), [&](const QString &w) { return w.startsWith(q); });
}

// Tells whether the letters of q occur in title in the same order, with gaps allowed. For "stg" in
// "settings" it finds s at 0, t at 2 and g at 6.
bool inOrder(const QString &q, const QString &title)
{
    qsizetype at = 0;
    for (const QChar c : q) {
        at = title.indexOf(c, at);
        if (at < 0)
            return false;
        // Moves past the letter just used, so a doubled letter in the query needs two in the
        // title.
        ++at;
    }
    return true;
}

} // namespace

CommandPaletteModel::CommandPaletteModel(AppModel &app, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_hooks(std::move(hooks))
{
    // These three states feed actionCommands(): the agent row's title, the phase in the restart
    // subtitle and the presence of the sign-out row. An open palette would show old values without
    // them.
    connect(&app, &AppModel::agentOpenChanged, this, &CommandPaletteModel::changed);
    connect(&app.supervisor(), &RunnerSupervisor::phaseChanged, this, &CommandPaletteModel::changed);
    connect(&app.auth(), &RunnerAuth::stateChanged, this, &CommandPaletteModel::changed);
}

QList<CommandPaletteModel::Command> CommandPaletteModel::pageCommands() const
{
    QList<Command> result;
    int position = 0;
    for (SidebarItem item : SidebarItems::all()) {
        ++position;
        Command c;
        c.id = u"page-" + SidebarItems::rawValue(item);
        c.title = SidebarItems::title(item);
        c.subtitle = u"Go to page · " + NavGroups::title(NavGroups::of(item));
        c.symbol = SidebarItems::symbol(item);
        // Turning slashes into spaces makes each path segment a word of its own, which score() can
        // match from its start.
        c.keywords = SidebarItems::webPath(item).replace(u'/', u' ');
        // The number is the page's place in the sidebar order, so reordering pages changes their
        // shortcuts. From the tenth on there is none.
        if (position <= 9)
            c.shortcut = u"Ctrl+" + QString::number(position);
        // Captures the app and the item but not this model, so the command does not depend on the
        // model that built it.
        c.run = [app = &m_app, item] { app->setSelection(item); };
        result.append(std::move(c));
    }
    return result;
}

QList<CommandPaletteModel::Command> CommandPaletteModel::settingsCommands() const
{
    QList<Command> result;
    for (SettingsPane pane : SettingsCatalog::allPanes()) {
        const QString raw = SettingsCatalog::rawValue(pane);
        Command c;
        c.id = u"settings-" + raw;
        c.title = SettingsCatalog::title(pane);
        c.subtitle = QStringLiteral("Settings");
        c.symbol = SettingsCatalog::symbol(pane);
        c.keywords = u"settings preferences " + SettingsCatalog::keywords(pane);
        c.run = [app = &m_app, raw, open = m_hooks.openSettings] {
            // The chosen pane is stored before the hook runs, so the setting already names it when
            // the settings are opened.
            app->defaults().set(AppSettings::settingsTab, raw);
            if (open)
                open();
        };
        result.append(std::move(c));
    }
    return result;
}

QList<CommandPaletteModel::Command> CommandPaletteModel::actionCommands() const
{
    AppModel *app = &m_app;
    QList<Command> result;
    result.append({ QStringLiteral("act-agent"),
        app->agentOpen() ? QStringLiteral("Hide Pelorin Agent") : QStringLiteral("Ask Pelorin"),
        QStringLiteral("Action"), QStringLiteral("sparkles"), QStringLiteral("ai chat assistant"),
        QStringLiteral("Ctrl+J"), [app] { app->setAgentOpen(!app->agentOpen()); } });
    result.append({ QStringLiteral("act-restart"), QStringLiteral("Restart Runner"),
        u"Action · runner " + app->supervisor().phase().label().toLower(),
        QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("sidecar reboot"),
        QStringLiteral("Ctrl+Alt+R"), [app] { app->restartRunner(); } });
    result.append({ QStringLiteral("act-start"), QStringLiteral("Start Runner"), QStringLiteral("Action"),
        QStringLiteral("play.circle"), QStringLiteral("launch sidecar"), std::nullopt,
        [app] { detach(app->supervisor().start()); } });
    result.append({ QStringLiteral("act-diagnostics"), QStringLiteral("Export Diagnostics…"),
        QStringLiteral("Action · support report"), QStringLiteral("stethoscope"),
        QStringLiteral("logs support crash"), std::nullopt, [hook = m_hooks.exportDiagnostics] {
            if (hook)
                hook();
        } });
    result.append(
        { QStringLiteral("act-profile"), QStringLiteral("Profile"), QStringLiteral("Action · local account"),
            QStringLiteral("person.text.rectangle"), QStringLiteral("rename password export delete account"),
            std::nullopt, [app] { app->setSelection(SidebarItem::Profile); } });
    result.append(
        { QStringLiteral("act-docs"), QStringLiteral("Documentation"), QStringLiteral("Action · help"),
            QStringLiteral("book.pages"), QStringLiteral("help guide manual mcp shortcuts"), std::nullopt,
            [app] { app->setSelection(SidebarItem::Docs); } });
    if (app->updater().isEnabled()) {
        result.append({ QStringLiteral("act-update"), QStringLiteral("Check for Updates…"),
            QStringLiteral("Action"), QStringLiteral("arrow.down.circle"),
            QStringLiteral("feed version upgrade"), std::nullopt, [hook = m_hooks.checkForUpdates] {
                if (hook)
                    hook();
            } });
    }
    const RunnerAuth::State auth = app->auth().state();
    if (auth.isSignedIn()) {
        result.append({ QStringLiteral("act-signout"), QStringLiteral("Sign Out of Runner"),
            u"Action · " + auth.value, QStringLiteral("rectangle.portrait.and.arrow.right"),
            QStringLiteral("logout lock"), std::nullopt, [hook = m_hooks.signOutRunner] {
                if (hook)
                    hook();
            } });
    }
    result.append({ QStringLiteral("act-appearance"), QStringLiteral("Toggle Dark Mode"),
        QStringLiteral("Action · appearance"), QStringLiteral("circle.lefthalf.filled"),
        QStringLiteral("theme light dark"), std::nullopt, [app, dark = m_hooks.effectiveDark] {
            // Without the hook the result is dark, as if the current look were light.
            app->setAppearance(dark && dark() ? Appearance::Light : Appearance::Dark);
        } });
    return result;
}

QList<CommandPaletteModel::Command> CommandPaletteModel::commands() const
{
    // This order is what the user sees for an empty query, and it decides between commands with
    // equal scores.
    return pageCommands() + settingsCommands() + actionCommands();
}

QString CommandPaletteModel::normalised(const QString &query)
{
    return trimmedHorizontally(query).toLower();
}

// Expects a non-empty query and lower-case text on both sides. The kind of match sets a tier and
// the title's length is taken off, so shorter titles win within a tier. For "start", "start
// runner" begins with it and gets 1000 - 12 = 988, while "restart runner" merely contains it and
// gets 600 - 14 = 586. Tiers stay apart as long as titles are shorter than 200 graphemes.
std::optional<int> CommandPaletteModel::score(const QString &q, const QString &title, const QString &extra)
{
    const int n = int(graphemeCount(title));
    if (title.startsWith(q))
        return 1000 - n;
    if (anyWordStartsWith(title.split(u' ', Qt::SkipEmptyParts), q))
        return 800 - n;
    if (title.contains(q))
        return 600 - n;
    // Subtitles use a middle dot as separator. Splitting on it as well drops lone dots and frees
    // words attached to one: "action · help" gives "action" and "help".
    QStringList extraWords;
    for (const QString &piece : extra.split(u' ', Qt::SkipEmptyParts))
        extraWords += piece.split(u'·', Qt::SkipEmptyParts);
    if (anyWordStartsWith(extraWords, q))
        return 400 - n;
    if (inOrder(q, title))
        return 200 - n;
    return std::nullopt;
}

QList<CommandPaletteModel::Command> CommandPaletteModel::ranked() const
{
    const QString q = normalised(m_query);
    QList<Command> all = commands();
    if (q.isEmpty()) {
        // Before anything is typed the settings panes are left out, and they come back as soon as
        // a query matches them. The test relies on the id prefix given in settingsCommands().
        all.removeIf([](const Command &c) { return c.id.startsWith(u"settings-"); });
        return all;
    }
    QList<std::pair<int, Command>> scored;
    for (Command &c : all) {
        // The subtitle is searched along with the keywords, so a word such as "action" finds
        // commands whose title lacks it.
        if (const auto s = score(q, c.title.toLower(), (c.subtitle + u' ' + c.keywords).toLower()))
            scored.append({ *s, std::move(c) });
    }
    // A stable sort keeps equal scores in the order of commands(), so rows do not swap places
    // between calls.
    std::stable_sort(
        scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Command> result;
    for (auto &entry : scored)
        result.append(std::move(entry.second));
    return result;
}

void CommandPaletteModel::setQuery(const QString &query)
{
    m_query = query;
    // The old index would point at an unrelated row of the new list, so the highlight returns to
    // the best match.
    m_highlighted = 0;
    Q_EMIT changed();
}

void CommandPaletteModel::setHighlighted(int index)
{
    // Emits nothing for an unchanged index, which spares a refresh. The range is not checked here;
    // run() does that.
    if (assignIfChanged(m_highlighted, index))
        Q_EMIT changed();
}

void CommandPaletteModel::moveDown()
{
    // Stops at the last row instead of wrapping. With no matches the inner maximum turns -1 into
    // 0, so the index does not go negative.
    setHighlighted(std::min(m_highlighted + 1, std::max(int(ranked().size()) - 1, 0)));
}

void CommandPaletteModel::moveUp()
{
    setHighlighted(std::max(m_highlighted - 1, 0));
}

// Closes the palette first and then runs the action, so the action finds the palette's flag
// already off. With no matches it returns early and the palette stays open.
void CommandPaletteModel::run()
{
    const QList<Command> list = ranked();
    // The list can shrink without the highlight being reset, for example when the sign-out row
    // goes away, so the index is checked against the fresh list.
    if (m_highlighted < 0 || m_highlighted >= list.size())
        return;
    const auto action = list[m_highlighted].run;
    close();
    if (action)
        action();
}

void CommandPaletteModel::close()
{
    // Turning the flag off makes the overlay queue this model for deletion. Because that deletion
    // is deferred, clearing the query here and running the action in run() still work on a live
    // object.
    m_app.setPaletteOpen(false);
    m_query.clear();
}

} // namespace Pelorin

#include "moc_CommandPaletteModel.cpp"
