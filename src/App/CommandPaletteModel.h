#pragma once
// The command palette's list and state: every page, every settings pane and the application's
// actions, ranked by a fixed tiered score against the query. The state lives while the panel is
// open; the overlay makes a new model for every opening.
//
// Main thread. Actions only start their work and return; the palette has closed before they run.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace Pelorin {

class AppModel;

class CommandPaletteModel : public QObject
{
    Q_OBJECT
public:
    struct Command
    {
        QString id; // "page-…", "settings-…" or "act-…"
        QString title;
        QString subtitle;
        QString symbol;
        QString keywords;
        std::optional<QString> shortcut; // a hint only
        std::function<void()> run;
    };

    // What the palette asks of the shell.
    struct Hooks
    {
        std::function<void()> openSettings; // opens the settings window or brings it forward
        std::function<void()> exportDiagnostics;
        std::function<void()> signOutRunner;
        std::function<void()> checkForUpdates;
        std::function<bool()> effectiveDark; // the scheme in effect, for "Toggle Dark Mode"
    };

    CommandPaletteModel(AppModel &app, Hooks hooks, QObject *parent = nullptr);

    // The full list, built afresh from the model's state.
    QList<Command> commands() const;
    // The list for the current query.
    QList<Command> ranked() const;
    // Pure: lower-cased query, title and extra words; nothing when the command does not match.
    static std::optional<int> score(const QString &query, const QString &title, const QString &extra);
    // Trimmed horizontally (line breaks kept), then lower-cased.
    static QString normalised(const QString &query);

    const QString &query() const { return m_query; }
    void setQuery(const QString &query); // any edit highlights the first row
    int highlighted() const { return m_highlighted; }
    void setHighlighted(int index);
    void moveDown();
    void moveUp();
    // Runs the highlighted row of the ranked list: closes first, then runs. Nothing when out of range.
    void run();
    void close();

Q_SIGNALS:
    void changed(); // query, highlight, or a model value the list reads

private:
    QList<Command> pageCommands() const;
    QList<Command> settingsCommands() const;
    QList<Command> actionCommands() const;

    AppModel &m_app;
    Hooks m_hooks;
    QString m_query;
    int m_highlighted = 0;
};

} // namespace Pelorin
