/*
 * Holds one constant table with a row per settings pane and answers lookups on it. Getters index
 * the table by the enum's value, while the reverse lookups scan the list of panes or groups and
 * return nothing when no entry is equal. The sidebar is built from panes(group), which decides
 * both membership and order, and sections() filters that by the query. The full lists of panes and
 * groups are built on first use and then shared by reference.
 */
#include "Settings/SettingsPane.h"

#include "Shared/TextTrim.h"

#include <array>

namespace Pelorin::SettingsCatalog {

namespace {

struct Entry
{
    // Also the text that is stored for the selected pane, so changing one makes an already stored
    // value unknown, and current() then falls back to General.
    const char16_t *rawValue;
    const char16_t *title;
    const char16_t *symbol;
    const char16_t *keywords;
};

// In declaration order. The update framework named in "about" is our own feed checker.
constexpr std::array<Entry, 25> entries { {
    { u"general", u"General", u"gearshape", u"appearance theme dark light shortcuts" },
    { u"about", u"About & Updates", u"info.circle", u"version update feed crash error reports diagnostics" },
    { u"permissions", u"Permissions", u"lock.shield", u"accessibility screen recording tcc automation" },
    { u"runner", u"Runner", u"bolt.horizontal.circle", u"sidecar process restart port" },
    { u"execution", u"Execution & Safety", u"play.circle",
        u"concurrent runs confirmation timeout allowed blocked domains rate" },
    { u"browser", u"Browser & Tunnels", u"safari",
        u"headless chrome firefox edge browserless steel provider display tunnel ngrok cloudflare" },
    { u"storage", u"Screenshots & Storage", u"camera.viewfinder",
        u"screenshot format quality png jpeg webp retention artifacts vacuum cleanup maintenance" },
    { u"logs", u"Logs", u"text.alignleft", u"log level debug files tail stdout" },
    { u"health", u"Disk & Health", u"internaldrive", u"disk usage space database schema health" },
    { u"accounts", u"Accounts", u"person.crop.circle", u"profile cloud sign in password devices" },
    { u"security", u"Security", u"key", u"mfa two-factor totp backup codes password" },
    { u"notifications", u"Notifications", u"bell.badge", u"email smtp discord telegram do not disturb dnd" },
    { u"aiProviders", u"AI Providers", u"sparkles",
        u"openai claude anthropic gemini ollama api key fallback" },
    { u"aiModels", u"AI Models", u"cpu",
        u"registry custom usage cost budget templates provider health benchmark" },
    { u"promptLibrary", u"Prompt Library", u"text.book.closed",
        u"prompts environments system prompt templates" },
    { u"aiSafety", u"AI Safety", u"checkmark.shield", u"confidence pii redaction filters review queue" },
    { u"agentRules", u"Agent Rules", u"hand.raised",
        u"guardrails blocklist keyword screen region restrictions" },
    { u"optikon", u"Optikon Vision", u"eye", u"vlm vision local model pull serve" },
    { u"secrets", u"Secrets Vault", u"lock.rectangle.stack", u"keychain env import vault" },
    { u"backups", u"Backups", u"externaldrive.badge.timemachine", u"backup restore schedule database" },
    { u"integrations", u"Integrations", u"puzzlepiece.extension",
        u"github slack jira linear notion gitlab s3 gcs zapier oauth" },
    { u"analytics", u"Analytics", u"chart.line.uptrend.xyaxis", u"metrics performance log search sla" },
    { u"mcp", u"MCP Server", u"point.3.connected.trianglepath.dotted",
        u"model context protocol claude tools optikon" },
    { u"developer", u"Developer", u"hammer", u"api tokens openapi webhooks dev mode" },
    { u"plugins", u"Plugins", u"powerplug", u"extensions enable" },
} };

// The enum value is the row number: General is 0 and Runner is 3, the fourth row. Rows must
// therefore stay in the order of the enum, and there is no bounds check, so the value must be
// below 25. Swapping two rows would still compile and silently swap their titles and stored
// values.
const Entry &entry(SettingsPane pane)
{
    return entries[size_t(pane)];
}

} // namespace

const QList<SettingsPane> &allPanes()
{
    // Built once, by casting each row number back to its pane, so a pane with a table row is
    // included without further listing.
    static const QList<SettingsPane> all = [] {
        QList<SettingsPane> list;
        for (size_t i = 0; i < entries.size(); ++i)
            list.append(SettingsPane(i));
        return list;
    }();
    return all;
}

QString rawValue(SettingsPane pane)
{
    return QString::fromUtf16(entry(pane).rawValue);
}

QString title(SettingsPane pane)
{
    return QString::fromUtf16(entry(pane).title);
}

QString symbol(SettingsPane pane)
{
    return QString::fromUtf16(entry(pane).symbol);
}

QString keywords(SettingsPane pane)
{
    return QString::fromUtf16(entry(pane).keywords);
}

std::optional<SettingsPane> pane(QStringView raw)
{
    for (SettingsPane candidate : allPanes()) {
        // Both sides must be equal in full: "aiProviders" finds AIProviders, while "AIProviders"
        // finds nothing.
        if (raw == QStringView(entry(candidate).rawValue))
            return candidate;
    }
    return std::nullopt;
}

SettingsPane current(const std::optional<QString> &stored)
{
    return stored ? pane(*stored).value_or(SettingsPane::General) : SettingsPane::General;
}

const QList<SettingsGroup> &allGroups()
{
    static const QList<SettingsGroup> all { SettingsGroup::General, SettingsGroup::Runner,
        SettingsGroup::Account, SettingsGroup::AI, SettingsGroup::Data, SettingsGroup::Developer };
    return all;
}

// group() compares against these texts, so rewording one also changes which raw value it accepts.
QString title(SettingsGroup group)
{
    switch (group) {
    case SettingsGroup::General:
        return QStringLiteral("General");
    case SettingsGroup::Runner:
        return QStringLiteral("Runner");
    case SettingsGroup::Account:
        return QStringLiteral("Account");
    case SettingsGroup::AI:
        return QStringLiteral("AI");
    case SettingsGroup::Data:
        return QStringLiteral("Data & Connections");
    case SettingsGroup::Developer:
        return QStringLiteral("Developer");
    }
    return {};
}

std::optional<SettingsGroup> group(QStringView raw)
{
    for (SettingsGroup candidate : allGroups()) {
        if (raw == title(candidate))
            return candidate;
    }
    return std::nullopt;
}

// The six lists together name each of the 25 panes once. A pane missing here would never appear in
// the sidebar, though pane() and the getters would still know it.
QList<SettingsPane> panes(SettingsGroup group)
{
    using P = SettingsPane;
    switch (group) {
    case SettingsGroup::General:
        return { P::General, P::About, P::Permissions };
    case SettingsGroup::Runner:
        return { P::Runner, P::Execution, P::Browser, P::Storage, P::Logs, P::Health };
    case SettingsGroup::Account:
        return { P::Accounts, P::Security, P::Notifications };
    case SettingsGroup::AI:
        return { P::AIProviders, P::AIModels, P::PromptLibrary, P::AISafety, P::AgentRules, P::Optikon };
    case SettingsGroup::Data:
        return { P::Secrets, P::Backups, P::Integrations, P::Analytics };
    case SettingsGroup::Developer:
        return { P::MCP, P::Developer, P::Plugins };
    }
    return {};
}

QString trimmedQuery(const QString &query)
{
    return trimmedHorizontally(query);
}

// Part of a word is enough: "pass" finds Accounts through its keyword "password". Group titles are
// not looked at, so "Connections" finds nothing although a group is called "Data & Connections".
bool matches(SettingsPane pane, const QString &trimmed)
{
    return title(pane).contains(trimmed, Qt::CaseInsensitive)
        || keywords(pane).contains(trimmed, Qt::CaseInsensitive);
}

QList<Section> sections(const QString &query)
{
    // For " Backup " the trimmed text is "Backup": Security passes by its keywords and Backups by
    // its title, so the result is Account with Security, then Data with Backups.
    const QString q = trimmedQuery(query);
    QList<Section> result;
    for (SettingsGroup group : allGroups()) {
        Section section { group, {} };
        for (SettingsPane pane : panes(group)) {
            if (q.isEmpty() || matches(pane, q))
                section.panes.append(pane);
        }
        // A group with no passing pane is left out, so callers never get an empty section; no
        // match at all gives an empty list.
        if (!section.panes.isEmpty())
            result.append(section);
    }
    return result;
}

} // namespace Pelorin::SettingsCatalog
