#pragma once
// The catalog of the settings window: the 25 panes in six sidebar groups, each with its stored raw
// value (kept under `settingsTab`), title, symbol and search words, and the sidebar's search rule.
// Pure data and functions.
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace Pelorin {

enum class SettingsPane {
    General,
    About,
    Permissions,
    Runner,
    Execution,
    Browser,
    Storage,
    Logs,
    Health,
    Accounts,
    Security,
    Notifications,
    AIProviders,
    AIModels,
    PromptLibrary,
    AISafety,
    AgentRules,
    Optikon,
    Secrets,
    Backups,
    Integrations,
    Analytics,
    MCP,
    Developer,
    Plugins,
};

enum class SettingsGroup { General, Runner, Account, AI, Data, Developer };

namespace SettingsCatalog {

// Every pane in declaration order.
const QList<SettingsPane> &allPanes();
QString rawValue(SettingsPane pane); // "general", "aiProviders", …
QString title(SettingsPane pane);
QString symbol(SettingsPane pane);
QString keywords(SettingsPane pane); // lower-case words separated by single spaces
// Exact, case-sensitive; nothing for any other text.
std::optional<SettingsPane> pane(QStringView rawValue);
// The pane a stored `settingsTab` shows: General for an absent or unknown value.
SettingsPane current(const std::optional<QString> &stored);

const QList<SettingsGroup> &allGroups();
QString title(SettingsGroup group); // also its raw value: "General", "Data & Connections", …
std::optional<SettingsGroup> group(QStringView rawValue);
QList<SettingsPane> panes(SettingsGroup group); // the group's own order

// The query as the search uses it: spaces and tabs trimmed at both ends (line breaks kept).
QString trimmedQuery(const QString &query);
// Whether `pane` passes a trimmed, non-empty query: its title, else its keywords, contain it
// (case-insensitive; it may span two keywords).
bool matches(SettingsPane pane, const QString &trimmed);

struct Section
{
    SettingsGroup group;
    QList<SettingsPane> panes;
    friend bool operator==(const Section &, const Section &) = default;
};
// The sidebar for `query`: every group with a passing pane, in group order; an empty query passes
// every pane.
QList<Section> sections(const QString &query);

} // namespace SettingsCatalog

} // namespace Pelorin
