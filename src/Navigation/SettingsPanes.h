/*
 * Holds a compile-time table of the settings panes, one Pane per row, made entirely of UTF-16
 * literals, so nothing is built at start-up. Code that walks the table gets the panes in the order
 * of the rows. The size is written out as 25: a further row does not compile until it is raised,
 * while a size larger than the number of rows leaves trailing panes whose four pointers are null.
 */
#pragma once
// The settings panes as the command palette lists them. A stand-in until the settings shell lands
// with its own pane list; the table holds the same titles, symbols and keywords.
#include <QString>
#include <array>

namespace Pelorin::SettingsPanes {

// Plain pointers to string literals, which live as long as the program, so a Pane can be copied
// freely and nothing in it is ever to be freed.
struct Pane
{
    // The pane's key, different in each row. NotificationHistoryModel::showNotificationSettings()
    // stores the same text as one of them, "notifications", as the settings tab.
    const char16_t *rawValue;
    const char16_t *title;
    const char16_t *symbol;
    // Lower-case words separated by spaces. A word may stand in several rows: "database" is in
    // both health and backups, so a search for it can match more than one pane.
    const char16_t *keywords;
};

// In declaration order. The update framework's name in "about" is our own feed checker's.
inline constexpr std::array<Pane, 25> all { {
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

} // namespace Pelorin::SettingsPanes
