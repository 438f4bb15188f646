// The settings panes and the runner account.
#include "RecordMembers.h"

using namespace Qt::StringLiterals;

namespace Pelorin::Test::RecordReadings {

using namespace Members;

QList<Record> settingsRecords()
{
    QList<Record> out;

    // An agent rule: no rule without one of the six categories, every other member has a default.
    out.append({ u"AIAgentRule"_s, { u"rules"_s }, {},
        {
            { u"id"_s, optional, Form::Id, u"w1"_s, QString(),
                u"a rule read without one would be saved as a new rule, and its switch and delete would "
                "name no rule"_s },
            // One of six words exactly: no other text, nor a number, is a category.
            { u"category"_s, required, Form::Shaped, u"urlBlocklist"_s },
            flag("enabled", false, true),
            text("name", u"Walk row"_s, QString()),
            texts("patterns", array({ u"*.walk.example"_s })),
            texts("actionTypes", array({ u"click"_s })),
            text("mode", u"block"_s, u"confirm"_s),
            flag("caseSensitive", true),
            shaped("regions",
                array({ QJsonObject { { u"x"_s, 0 }, { u"y"_s, 840 }, { u"width"_s, 1440 },
                    { u"height"_s, 60 }, { u"label"_s, u"Walk row"_s } } }),
                QJsonArray()),
            text("promptText", u"Walk row"_s, QString()),
        } });

    // A secret of the vault: its metadata only, the runner never sends a value.
    out.append({ u"ConnSecret"_s, { u"secrets"_s }, {},
        {
            id("id", u"w1"_s),
            text("name", u"WALK_ROW"_s, u"?"_s),
            text("description", u"Walk row"_s),
            text("scope", u"shared"_s, u"personal"_s),
            when("expires_at"),
            // The time it was made when it has no time of its last change.
            { u"updated_at"_s, optional, Form::Date, date, earlier },
            // Read only when "updated_at" gives no date, which a full row always does.
            { u"created_at"_s, Reading::Unsaid, Form::Date, earlier },
        } });

    // A prompt template, of the AI models' list and of the prompt library's alike (a bare array).
    out.append({ u"AIPromptTemplate"_s, {}, {},
        {
            id("id", u"w1"_s),
            text("name", u"Walk row"_s, u"Untitled"_s),
            text("description", u"Walk row"_s, QString()),
            text("content", u"Walk {{row}}"_s, QString()),
            texts("variables", array({ u"row"_s })),
            integer("version", 3, 1),
            // "updatedAt" when "updated_at" gives no date.
            { u"updated_at"_s, optional, Form::Date, date, earlier },
            { u"updatedAt"_s, Reading::Unsaid, Form::Date, earlier },
        } });

    // A prompt environment: a named, coloured set of variables.
    out.append({ u"AIEnvironment"_s, { u"environments"_s }, {},
        {
            id("id", u"w1"_s),
            text("name", u"Walk row"_s, u"Environment"_s),
            text("color", u"#112233"_s, u"#6366f1"_s),
            // A list of {key, value, secret}, or an object of values by key.
            shaped("variables",
                array({ QJsonObject {
                    { u"key"_s, u"WALK"_s }, { u"value"_s, u"row"_s }, { u"secret"_s, false } } }),
                QJsonArray()),
        } });

    // A custom model of the registry (a bare array).
    out.append({ u"AICustomModel"_s, {}, {},
        {
            id("id", u"w1"_s),
            text("nickname", u"Walk row"_s, QString()),
            text("provider", u"openai"_s, QString()),
            // "modelId" when "model_id" gives no text.
            text("model_id", u"walk-model"_s, u"walk-model-2"_s),
            { u"modelId"_s, Reading::Unsaid, Form::Text, u"walk-model-2"_s },
            text("notes", u"Walk row"_s, QString()),
            when("created_at", earlier),
        } });

    // An AI output put aside for review.
    out.append({ u"AIReviewItem"_s, { u"items"_s }, {},
        {
            id("id", u"w1"_s),
            text("ai_output", u"Walk row"_s, QString()),
            text("prompt_snippet", u"Walk row"_s, QString()),
            { u"status"_s, optional, Form::Text, u"approved"_s, u"pending"_s,
                u"an item we called pending would be offered approve and reject over a review it had"_s },
            text("filter_matched", u"Walk row"_s, QString()),
            text("run_id", u"w1"_s, QString()),
            text("corrected_output", u"Walk row"_s, QString()),
            real("confidence", 0.8),
            when("created_at"),
            integer("step_index", 2),
        } });

    // A copy of the runner's database; its file name is its identity.
    out.append({ u"SysBackup"_s, { u"backups"_s }, {},
        {
            { u"filename"_s, optional, Form::Id, u"walk-row.db"_s, u"backup"_s,
                u"a copy read without one would be restored by a name of ours"_s },
            real("size", 4096),
            when("createdAt"),
        } });

    // The automatic backup settings.
    out.append({ u"BackupsModel::Settings"_s, {}, { u"settings"_s },
        {
            text("schedule", u"weekly"_s, u"disabled"_s),
            integer("retentionCount", 5, 10),
            text("backupDir", u"/walk/row"_s, QString()),
            when("lastBackupAt"),
        } });

    // An API token of the developer pane; no member is required, and one without an id is revoked by
    // no request.
    out.append({ u"ConnToken"_s, { u"tokens"_s }, {},
        {
            id("id", u"w1"_s),
            text("name", u"Walk row"_s),
            text("token_preview", u"plr_walk"_s),
            // Left out or empty, "No scopes".
            { u"scopes"_s, optional, Form::TextList, array({ u"workflows:read"_s }) },
            when("created_at", earlier),
            when("last_used_at"),
            when("expires_at"),
        } });

    // A plugin of the runner, and a skill one of them brings.
    out.append({ u"ConnPlugin"_s, { u"plugins"_s }, {},
        {
            id("id", u"w1"_s),
            // Its id, then "Plugin", when left out.
            text("name", u"Walk row"_s),
            text("version", u"1.2.0"_s),
            text("status", u"loaded"_s, u"unknown"_s),
            text("description", u"Walk row"_s),
            text("statusReason", u"Walk row"_s),
            // Shown only when they hold an element.
            texts("stepTypes", array({ u"walk"_s })),
            texts("channels", array({ u"walk"_s })),
        } });
    out.append({ u"ConnSkill"_s, { u"skills"_s }, {},
        {
            id("id", u"w1"_s),
            text("name", u"Walk row"_s),
            text("description", u"Walk row"_s),
            text("pluginId", u"w1"_s),
            flag("hasWorkflow", true),
        } });

    // A content filter; its id is its place in the runner's list.
    out.append({ u"AIContentFilter"_s, { u"filters"_s }, {},
        {
            text("name", u"Walk row"_s, QString()),
            text("pattern", u"walk"_s, QString()),
            text("type", u"regex"_s, u"keyword"_s),
            text("action", u"block"_s, u"warn"_s),
            flag("enabled", false, true),
        } });

    // The browser and tunnel settings: the whole answer of the settings route, or the "settings" of a
    // save's. Of a secret only whether one is stored is read: any text but the empty one.
    out.append({ u"SysBrowserSettings"_s, {}, { u"settings"_s },
        {
            text("defaultBrowser", u"firefox"_s, u"chrome"_s),
            text("browserProvider", u"steel"_s, u"local"_s),
            text("steelBaseUrl", u"https://steel.walk.example"_s, u"http://localhost:3000"_s),
            flag("steelBlockAds", true),
            flag("steelUseProxy", true),
            text("steelProxyUrl", u"https://proxy.walk.example"_s, QString()),
            text("claudeChromeWsUrl", u"http://localhost:9333"_s, u"http://localhost:9222"_s),
            // Its default, a hosted address, is ours to choose.
            text("browserlessUrl", u"wss://browserless.walk.example"_s),
            text("browserlessToken", u"walk-secret"_s, QString()),
            text("displayMode", u"xvfb"_s, u"native"_s),
            integer("xvfbDisplay", 42, 99),
            integer("novncPort", 6090, 6080),
            text("novncPath", u"/walk/novnc"_s, u"/usr/share/novnc"_s),
            text("xquartzDisplay", u":1"_s, u":0"_s),
            flag("allowPrivateUrls", true),
            text("tunnelProvider", u"cloudflare"_s, u"ngrok"_s),
            text("ngrokAuthToken", u"walk-secret"_s, QString()),
            text("browserbaseProjectId", u"w1"_s, QString()),
            text("browserbaseApiKey", u"walk-secret"_s, QString()),
            text("stagehandModelProvider", u"openai"_s, u"anthropic"_s),
            text("stagehandModelName", u"walk-model"_s, QString()),
            text("stagehandApiKey", u"walk-secret"_s, QString()),
            text("browserUseModelProvider", u"openai"_s, u"anthropic"_s),
            text("browserUseModelName", u"walk-model"_s, QString()),
            text("browserUseApiKey", u"walk-secret"_s, QString()),
        } });

    // A public tunnel of the runner; one without an id is stopped by no request.
    out.append({ u"SysTunnel"_s, { u"tunnels"_s }, {},
        {
            id("id", u"w1"_s),
            text("provider", u"cloudflare"_s, u"ngrok"_s),
            { u"localPort"_s, optional, Form::Integer, 3847, 0,
                u"shown as \u2014: as :0 it would tell of a tunnel of port 0"_s },
            text("publicUrl", u"https://tunnel.walk.example"_s),
            text("status", u"active"_s, u"starting"_s),
            text("error", u"Walk row"_s),
        } });

    // One entry of a secret's audit log, or of all secrets'.
    out.append({ u"ConnAuditEntry"_s, { u"auditLog"_s }, {},
        {
            when("created_at"),
            text("secret_name", u"WALK_ROW"_s),
            text("action", u"read"_s),
            text("actor", u"Walk row"_s),
            text("workflow_id", u"w1"_s),
        } });

    // One record of the developer pane's webhook log.
    out.append({ u"ConnWebhookEvent"_s, { u"events"_s }, {},
        {
            when("created_at"),
            // Only "inbound" is an inbound trigger; any other word, or none, an outbound delivery.
            text("direction", u"inbound"_s),
            text("endpoint", u"https://walk.example/hook"_s),
            text("method", u"PUT"_s, u"POST"_s),
            integer("response_status", 200),
            real("latency_ms", 120),
            // Both shown as they came, of any kind.
            shaped("payload", QJsonObject { { u"walk"_s, u"row"_s } }, none),
            shaped("response_body", QJsonObject { { u"ok"_s, true } }, none),
        } });

    // How one AI provider's calls went over the last day.
    out.append({ u"AIProviderHealth"_s, { u"providers"_s }, {},
        {
            text("provider", u"openai"_s, QString()),
            text("status", u"ok"_s, u"unknown"_s),
            integer("totalCalls24h", 12, 0),
            integer("errorRate24h", 8, 0),
            when("lastCallAt"),
        } });

    // What one provider answered to a benchmark prompt.
    out.append({ u"AIBenchmarkResult"_s, { u"results"_s }, {},
        {
            text("provider", u"openai"_s, QString()),
            text("model", u"walk-model"_s, QString()),
            { u"latencyMs"_s, optional, Form::Integer, 1234, 0,
                u"left out, no figure: as 0 it would tell of an answer in no time"_s },
            { u"tokens"_s, optional, Form::Integer, 56, 0,
                u"left out, no figure: as 0 it would tell of an answer of no tokens"_s },
            // Any text, even an empty one, makes an error row.
            text("error", u"Walk row"_s),
            text("outputSnippet", u"Walk row"_s, QString()),
        } });

    // One AI call of the usage report, and one day of its costs.
    out.append({ u"AIUsageReport::Row"_s, { u"rows"_s }, {},
        {
            text("provider", u"openai"_s, QString()),
            text("model", u"walk-model"_s, QString()),
            text("purpose", u"Walk row"_s),
            when("created_at"),
            { u"input_tokens"_s, optional, Form::Integer, 120, 0,
                u"left out, no figure: as 0 it would tell of a call that read nothing"_s },
            { u"output_tokens"_s, optional, Form::Integer, 80, 0,
                u"left out, no figure: as 0 it would tell of a call that answered nothing"_s },
            // Left out, the dash of no cost.
            real("cost_usd", 0.25),
        } });
    out.append({ u"AIUsageReport::Day"_s, { u"byDay"_s }, {},
        {
            text("date", u"2026-01-01"_s, QString()),
            { u"cost"_s, optional, Form::Real, 1.5, 0,
                u"left out, no figure: as 0 it would tell of a day that cost nothing"_s },
        } });

    // The AI provider chain: a tier of it, its options, and the runner's word on it.
    out.append({ u"AIProviderTierRecord"_s, {}, { u"primary"_s, u"fallback"_s, u"tertiary"_s },
        {
            text("provider", u"openai"_s, QString()),
            text("model", u"walk-model"_s, QString()),
            text("baseUrl", u"https://ai.walk.example"_s, QString()),
            // Whether a key is stored: the flag decides; left out, a stand-in for the key tells, which a
            // full row holds.
            flag("apiKeySet", false, true),
            // Read only when the flag is none, so nothing of it is tested here.
            { u"apiKey"_s, Reading::Unsaid, Form::Shaped, u"__ZKCZFYB_JYPJJA__"_s },
        } });
    out.append({ u"AIProvidersConfig::Options"_s, {}, { u"options"_s },
        {
            integer("maxRetries", 4, 2),
            // Milliseconds.
            integer("timeout", 45000, 30000),
            flag("cacheEnabled", false, true),
            integer("cacheTTL", 60000, 300000),
        } });
    out.append({ u"AIProvidersStatus"_s, {}, {},
        {
            // Left out, not known.
            { u"available"_s, optional, Form::Flag, true },
            real("totalCost", 1.25),
        } });

    // A vision model the runner lists; one without a name that could be a model's is no model.
    out.append({ u"AIOptikonModel::Listed"_s, { u"models"_s }, {},
        {
            text("name", u"walk-model"_s, QString()),
            text("task", u"detect"_s, QString()),
            text("description", u"Walk row"_s, QString()),
            integer("sizeMb", 6, 0),
            flag("downloaded", true),
        } });

    // The Disk & Health pane: the database's health, the schema, the low-space check and the
    // integrity check.
    out.append({ u"SysDatabaseHealth"_s, {}, { u"database"_s },
        {
            text("status", u"ok"_s),
            real("sizeBytes", 4096),
            { u"totalRuns"_s, optional, Form::Integer, 12, 0,
                u"shown as \u2014: as 0 it would tell of a database without runs"_s },
        } });
    out.append({ u"SysSchema"_s, {}, {},
        {
            text("schemaVersion", u"42"_s, u"unknown"_s),
            { u"totalMigrations"_s, optional, Form::Integer, 7, 0,
                u"shown as \u2014: as 0 it would tell of a schema no migration made"_s },
            when("appliedAt"),
        } });
    out.append({ u"SysDiskWarning"_s, {}, {},
        {
            { u"exceeded"_s, optional, Form::Flag, true, false,
                u"a check that didn't say would show the disk as having room"_s },
            text("totalGb", u"12.5"_s, u"?"_s),
            // Left out, the pane's own threshold.
            real("thresholdGb", 5),
        } });
    out.append({ u"SysIntegrity"_s, {}, {},
        {
            flag("passed", false),
            text("integrityCheck", u"Walk row"_s),
            // "Failed" when neither says.
            text("message", u"Walk row"_s),
        } });

    // The GitHub connection's repositories, the projects linked to each, and its webhook deliveries
    // (bare arrays).
    out.append({ u"ConnLinkedRepo"_s, {}, {},
        {
            // "repo" shown when left out.
            text("repo", u"walk/row"_s),
            shaped("projects",
                array({ QJsonObject { { u"id"_s, u"w1"_s }, { u"name"_s, u"Walk row"_s },
                    { u"type"_s, u"beta-testing"_s }, { u"autoTrigger"_s, true } } }),
                QJsonArray()),
        } });
    out.append({ u"ConnLinkedProject"_s, { u"projects"_s }, {},
        {
            // Without one it is switched by no request.
            id("id", u"w1"_s),
            text("name", u"Walk row"_s),
            { u"type"_s, optional, Form::Text, u"beta-testing"_s, u"app-testing"_s,
                u"sent with each switch: a project left without one would be switched as an App Testing "
                "project, whatever it is"_s },
            flag("autoTrigger", true),
            flag("triggerOnPush", true),
        } });
    out.append({ u"ConnWebhookDelivery"_s, {}, {},
        {
            text("eventType", u"pull_request"_s),
            text("action", u"opened"_s),
            text("repoFullName", u"walk/row"_s),
            when("receivedAt"),
            text("sender", u"Walk row"_s),
            // Only how many are counted.
            shaped("dispatchedRuns", array({ QJsonObject { { u"runId"_s, u"w1"_s } } }), QJsonArray()),
            text("status", u"dispatched"_s),
            text("error", u"Walk row"_s),
        } });

    // The runner account's profile, and whether it signs in with a second factor.
    out.append({ u"AccountProfile"_s, {}, {},
        {
            { u"id"_s, optional, Form::Text, u"w1"_s, QString(),
                u"a reply without it holds nothing of an account: read, it would show as an account of "
                "nothing"_s },
            text("name", u"Walk row"_s, QString()),
            when("createdAt", earlier),
        } });
    out.append({ u"AccountTwoFactor"_s, {}, {},
        {
            // "totpEnabled" when it gives no flag.
            flag("enabled", false, true),
            { u"totpEnabled"_s, Reading::Unsaid, Form::Flag, true },
        } });

    // The runner's notification channels, one record to an object of the settings: of each secret
    // only whether one is stored is read, any text but the empty one.
    out.append({ u"SysNotificationPrefs doNotDisturb"_s, {}, { u"doNotDisturb"_s },
        {
            flag("enabled", true),
            text("from", u"23:30"_s, u"22:00"_s),
            text("to", u"07:15"_s, u"08:00"_s),
        } });
    out.append({ u"SysNotificationPrefs email"_s, {}, { u"email"_s },
        {
            flag("enabled", true),
            text("to", u"qa@walk.example"_s, QString()),
        } });
    out.append({ u"SysNotificationPrefs email smtp"_s, {}, { u"smtp"_s },
        {
            text("host", u"smtp.walk.example"_s, QString()),
            integer("port", 465, 587),
            flag("secure", true),
            text("user", u"walk"_s, QString()),
            text("password", u"walk-secret"_s, QString()),
        } });
    out.append({ u"SysNotificationPrefs discord"_s, {}, { u"discord"_s },
        {
            flag("enabled", true),
            text("webhookUrl", u"https://hooks.walk.example/discord"_s, QString()),
        } });
    out.append({ u"SysNotificationPrefs telegram"_s, {}, { u"telegram"_s },
        {
            flag("enabled", true),
            text("botToken", u"walk-secret"_s, QString()),
            text("chatId", u"w1"_s, QString()),
        } });

    // The integrations pane: a custom OAuth app (its place in the list is its index), and GitHub's
    // state.
    out.append({ u"IntegrationsOAuthApp"_s, { u"oauthApps"_s }, {},
        {
            // "OAuth app" shown when left out.
            text("name", u"Walk row"_s),
            text("clientId", u"w1"_s),
            text("tokenUrl", u"https://auth.walk.example/token"_s),
            { u"scopes"_s, optional, Form::TextList, array({ u"read"_s }) },
        } });
    out.append({ u"IntegrationsGitHub"_s, {}, { u"github"_s },
        {
            flag("connected", true),
            text("connectionMethod", u"oauth"_s, u"pat"_s),
            // Any scalar, shown as text.
            text("oauthUser", u"walk"_s, QString()),
        } });

    // The advanced AI options, and their embedding model and A/B routing.
    out.append({ u"AIAdvancedOptions"_s, {}, {},
        {
            text("systemPrompt", u"Walk row"_s, QString()),
            flag("streamingEnabled", false, true),
            integer("contextWindowBudget", 64000, 100000),
            text("reasoningEffort", u"high"_s, u"medium"_s),
            flag("structuredOutputMode", true),
            shaped("embeddingModel",
                QJsonObject { { u"provider"_s, u"ollama"_s }, { u"model"_s, u"walk-embed"_s } },
                QJsonObject()),
            shaped("abRouting", QJsonObject { { u"enabled"_s, true }, { u"splitPercent"_s, 30 } },
                QJsonObject()),
        } });
    out.append({ u"AIAdvancedOptions embeddingModel"_s, {}, { u"embeddingModel"_s },
        {
            text("provider", u"ollama"_s, u"openai"_s),
            text("model", u"walk-embed"_s, QString()),
            // Only whether a key is stored: any text but the empty one.
            text("apiKey", u"walk-secret"_s, QString()),
        } });
    out.append({ u"AIAdvancedOptions abRouting"_s, {}, { u"abRouting"_s },
        {
            flag("enabled", true),
            text("providerA", u"fallback"_s, u"primary"_s),
            text("providerB", u"tertiary"_s, u"fallback"_s),
            { u"splitPercent"_s, optional, Form::Real, 30, 50 },
        } });

    // The answer of the release check: every member may be left out, and none then means no update.
    out.append({ u"ReleaseCheck"_s, {}, {},
        {
            text("latest", u"9.9.9"_s),
            flag("hasUpdate", true),
            // Text that parses as a URL; none when it does not.
            { u"releaseUrl"_s, optional, Form::Shaped, u"https://walk.example/row"_s },
            text("changelog", u"Walk row"_s, QString()),
            text("error", u"Walk row"_s),
        } });

    // The model server of the local model service, in the status answer and as a start's answer.
    out.append({ u"OptikonServe"_s, {}, { u"serve"_s },
        {
            flag("running", true),
            text("model", u"walk-model"_s),
            integer("port", 8123),
            integer("pid", 4242),
        } });
    out.append({ u"OptikonHealth"_s, {}, {},
        {
            flag("healthy", true),
            text("error", u"Walk row"_s),
            text("version", u"1.2.3"_s),
            { u"models"_s, optional, Form::TextList, array({ u"walk-model"_s }) },
            { u"serve"_s, optional, Form::Shaped, QJsonObject { { u"running"_s, true } } },
        } });

    // The storage pane's settings: a key left out takes the pane's default.
    out.append({ u"StorageModel::Values"_s, {}, {},
        {
            text("screenshotFormat", u"webp"_s, u"png"_s),
            integer("screenshotQuality", 55, 80),
            integer("retentionDays", 7, 30),
            text("artifactsPath", u"/walk/row"_s, QString()),
        } });

    // A service's test answer: any of its names, or the runner's own words.
    out.append({ u"ConnServiceTested"_s, {}, {},
        {
            text("message", u"Walk row"_s),
            text("login", u"walk-row"_s),
            text("displayName", u"Walk Row"_s),
            { u"viewer"_s, optional, Form::Shaped, QJsonObject { { u"name"_s, u"Walk viewer"_s } } },
        } });
    out.append({ u"ConnServiceTested viewer"_s, {}, { u"viewer"_s }, { text("name", u"Walk viewer"_s) } });

    // The runner's API document: only its paths are listed.
    out.append({ u"ConnOpenAPISpec"_s, {}, {},
        {
            { u"paths"_s, optional, Form::Shaped,
                QJsonObject { { u"/walk"_s,
                    QJsonObject { { u"get"_s, QJsonObject { { u"summary"_s, u"Walk"_s } } } } } },
                QJsonObject(),
                u"a document without its paths would show a runner with no API, and be saved as one"_s },
            { u"openapi"_s, Reading::Unsaid, Form::Text, u"3.1.0"_s },
            { u"info"_s, Reading::Unsaid, Form::Shaped,
                QJsonObject { { u"title"_s, u"Walk"_s }, { u"version"_s, u"1"_s } } },
        } });

    // A workflow's 30-day verdict of the analytics pane (a bare array).
    out.append({ u"ConnSlaStatus"_s, {}, {},
        {
            // The entry is shown against the workflow of this id; one without it belongs to none.
            { u"workflowId"_s, Reading::Unsaid, Form::Id, u"w1"_s },
            text("workflowName", u"Walk row"_s),
            { u"met"_s, optional, Form::Flag, true, false,
                u"a verdict the runner left out would be shown as missed, in red"_s },
            { u"actualUptimePercent"_s, optional, Form::Real, 97.5, 0,
                u"unknown: as 0 it would show a workflow that never ran well"_s },
            { u"totalRuns"_s, optional, Form::Integer, 12, 0,
                u"unknown: as 0 it would show a workflow that never ran"_s },
        } });

    // A workflow's run times of the performance tab (a bare array); no element is refused.
    out.append({ u"ConnPerfRow"_s, {}, {},
        {
            id("workflowId", u"w1"_s),
            // The row's id when left out.
            text("name", u"Walk row"_s, u"w1"_s),
            { u"totalRuns"_s, optional, Form::Integer, 12, 0,
                u"unknown: as 0 it would show a workflow that never ran"_s },
            { u"successRate"_s, optional, Form::Real, 97.5, 0,
                u"unknown: as 0 it would show a workflow of which every run failed"_s },
            { u"p50ms"_s, optional, Form::Real, 120, 0,
                u"unknown: as 0 it would show runs taking no time"_s },
            { u"p90ms"_s, optional, Form::Real, 240, 0,
                u"unknown: as 0 it would show runs taking no time"_s },
            { u"p99ms"_s, optional, Form::Real, 480, 0,
                u"unknown: as 0 it would show runs taking no time"_s },
            { u"minMs"_s, optional, Form::Real, 60, 0, u"unknown: as 0 it would show runs taking no time"_s },
            { u"maxMs"_s, optional, Form::Real, 960, 0,
                u"unknown: as 0 it would show runs taking no time"_s },
        } });

    // The live metrics of the last hour, and one hour of their history (a bare array).
    out.append({ u"ConnLiveMetrics"_s, {}, {},
        {
            { u"totalRuns"_s, optional, Form::Integer, 12, 0, u"unknown: as 0 it would show an idle hour"_s },
            { u"activeRuns"_s, optional, Form::Integer, 2, 0,
                u"unknown: as 0 it would show nothing running"_s },
            { u"failedRuns"_s, optional, Form::Integer, 1, 0, u"unknown: as 0 it would claim no failures"_s },
            { u"successRate"_s, optional, Form::Real, 91.5, 0,
                u"unknown: as 0 it would show an hour of which every run failed"_s },
            real("avgDurationMs", 1500),
        } });
    out.append({ u"ConnLiveHour"_s, {}, {},
        {
            // An hour without its time is left out of the chart.
            { u"hour"_s, Reading::Unsaid, Form::Date, date },
            { u"runs"_s, optional, Form::Integer, 12, 0, u"unknown: as 0 it would plot an idle hour"_s },
            { u"failures"_s, optional, Form::Integer, 1, 0,
                u"unknown: as 0 it would plot an hour without failures"_s },
        } });

    // A page of the log search: the matching lines, and how many matched (the lines' count when left out).
    out.append({ u"ConnLogPage"_s, {}, {},
        {
            { u"lines"_s, optional, Form::TextList, array({ u"walk row"_s, u"walk row 2"_s }), QJsonArray(),
                u"an answer without its lines would show \"No matching log lines\" of a search that failed"_s },
            { u"total"_s, optional, Form::Integer, 5, 2 },
        } });

    // The local model service as the MCP pane reads its status: only whether it serves.
    out.append({ u"MCPOptikon"_s, {}, {},
        {
            flag("healthy", true),
            { u"serve"_s, optional, Form::Shaped, QJsonObject { { u"running"_s, true } } },
            text("error", u"Walk row"_s),
        } });
    out.append({ u"MCPOptikonServe"_s, {}, { u"serve"_s }, { flag("running", true) } });

    // Which workflows use a secret; an element without a name is skipped.
    out.append({ u"SecretsUsage"_s, { u"usage"_s }, {},
        {
            { u"secretName"_s, required, Form::Text, u"WALK_ROW"_s },
            texts("workflowIds", array({ u"w1"_s })),
        } });

    // The runner's version of the About pane.
    out.append({ u"AboutVersion"_s, {}, {}, { text("version", u"2.3.4"_s) } });

    // The logs pane's answers: the tail of the current log, the log files, and the logging level.
    out.append({ u"LogsTail"_s, {}, {}, { text("content", u"walk row"_s, QString()) } });
    out.append({ u"LogsFiles"_s, {}, {},
        {
            { u"files"_s, optional, Form::TextList, array({ u"walk.log"_s }), QJsonArray(),
                u"an answer without its files would show a runner with no log files"_s },
            text("currentLog", u"/walk/logs/walk.log"_s),
        } });
    out.append({ u"LogsConfig"_s, {}, {},
        { { u"logging"_s, optional, Form::Shaped, QJsonObject { { u"level"_s, u"debug"_s } } } } });
    out.append({ u"LogsLogging"_s, {}, { u"logging"_s }, { text("level", u"debug"_s, u"info"_s) } });

    // A plugin's configuration and the schema it publishes, any JSON value each.
    out.append({ u"PluginConfigReply"_s, {}, {},
        {
            { u"config"_s, optional, Form::Shaped, QJsonObject { { u"walk"_s, u"row"_s } }, none,
                u"an answer without it would show \"{}\", and a save would write that over the plugin's "
                "configuration"_s },
            { u"configSchema"_s, optional, Form::Shaped, QJsonObject { { u"type"_s, u"object"_s } }, none },
        } });

    // The AI configuration as the setup step reads it, to send back what it does not edit: the
    // fallback tier it keeps, and the options copied when they are there. The step writes the rest.
    out.append({ u"StoredAIConfig"_s, {}, {},
        {
            { u"fallback"_s, optional, Form::Shaped,
                QJsonObject { { u"provider"_s, u"ollama"_s }, { u"model"_s, u"walk-model"_s } } },
            { u"options"_s, optional, Form::Shaped, QJsonObject { { u"maxRetries"_s, 3 } }, none },
            { u"enabled"_s, Reading::Unsaid, Form::Flag, true },
            { u"primary"_s, Reading::Unsaid, Form::Shaped, QJsonObject { { u"provider"_s, u"openai"_s } } },
            { u"tertiary"_s, Reading::Unsaid, Form::Shaped, QJsonObject { { u"provider"_s, u"claude"_s } } },
        } });

    // The Execution & Safety pane: its key of the runner's settings, and the runner's safety
    // configuration. Each left out shows the pane's default.
    out.append({ u"ExecRuns"_s, {}, {}, { integer("maxConcurrentRuns", 5, 3) } });
    out.append({ u"ExecSafety"_s, {}, {},
        {
            // Milliseconds; 60 seconds when left out.
            integer("confirmationTimeoutMs", 6500, 60000),
            integer("maxActionsPerMinute", 20, 10),
            texts("blockedDomains", array({ u"blocked.walk.example"_s })),
            texts("requireConfirmationFor", array({ u"confirm.walk.example"_s })),
        } });

    // The runner's AI safety configuration: the confidence threshold, the handling of each kind of
    // personal data (an object of them by category), and the output validation.
    out.append({ u"AISafetyConfigRecord"_s, {}, {},
        {
            { u"confidenceThreshold"_s, optional, Form::Real, 0.85, 0.7 },
            shaped("piiCategories",
                QJsonObject {
                    { u"ssn"_s, QJsonObject { { u"enabled"_s, true }, { u"action"_s, u"block"_s } } } },
                QJsonObject()),
            shaped("outputValidation",
                QJsonObject {
                    { u"enabled"_s, true }, { u"schema"_s, QJsonObject { { u"type"_s, u"object"_s } } } },
                QJsonObject()),
        } });
    // One category of "piiCategories": off, and "warn", when left out.
    out.append({ u"AISafetyPIIRecord"_s, {}, {},
        {
            flag("enabled", true),
            text("action", u"block"_s, u"warn"_s),
        } });
    out.append({ u"AISafetyValidationRecord"_s, {}, { u"outputValidation"_s },
        {
            flag("enabled", true),
            // Any JSON value, shown as JSON text; an empty editor when left out or null.
            shaped("schema", QJsonObject { { u"type"_s, u"object"_s } }, none),
        } });

    // The Disk & Health pane's disk use: the total (none when left out) and its split, each part 0
    // bytes when left out; and the runner's last successful run.
    out.append({ u"HealthUsage"_s, {}, {},
        {
            real("total", 8192),
            shaped("breakdown",
                QJsonObject { { u"runs"_s, 1024 }, { u"recordings"_s, 2048 }, { u"betaTesting"_s, 512 },
                    { u"database"_s, 4096 } },
                QJsonObject()),
        } });
    out.append({ u"HealthSplit"_s, {}, { u"breakdown"_s },
        {
            { u"runs"_s, optional, Form::Real, 1024, 0 },
            { u"recordings"_s, optional, Form::Real, 2048, 0 },
            { u"betaTesting"_s, optional, Form::Real, 512, 0 },
            { u"database"_s, optional, Form::Real, 4096, 0 },
        } });
    out.append({ u"HealthLastRun"_s, {}, { u"lastSuccessfulRun"_s }, { when("completedAt") } });

    // The two-factor sign-in of the runner account: whether it is on and since when, a set-up's key
    // (both members or no set-up), a verified code's time, and the backup codes.
    out.append({ u"SecurityStatus"_s, {}, {},
        {
            flag("enabled", true),
            when("verifiedAt"),
        } });
    // The time of the verification when left out: no value a row could hold.
    out.append({ u"SecurityStatus::Verified"_s, {}, {}, { when("verifiedAt") } });
    out.append({ u"SecuritySetupReply"_s, {}, {},
        {
            { u"secret"_s, required, Form::Text, u"WALKROWSECRET"_s },
            { u"qrCodeUrl"_s, required, Form::Text, u"otpauth://totp/walk?secret=WALKROWSECRET"_s },
        } });
    out.append({ u"SecurityCodes"_s, {}, {}, { texts("codes", array({ u"walk-1111"_s, u"walk-2222"_s })) } });

    // The AI spending budgets: a monthly amount by provider (a member that is no amount dropped), and
    // the two alert switches, each on when left out.
    out.append({ u"AIUsageBudgetRecord"_s, {}, {},
        {
            shaped("monthly", QJsonObject { { u"openai"_s, 25 } }, QJsonObject()),
            shaped("alerts", QJsonObject { { u"at80"_s, false }, { u"at100"_s, false } }, QJsonObject()),
        } });
    out.append({ u"AIUsageBudgetRecord::Alerts"_s, {}, { u"alerts"_s },
        {
            flag("at80", false, true),
            flag("at100", false, true),
        } });

    // The notification channels and the advanced AI options' two objects as the program reads each
    // on its own: their readings are those of the objects above, of which the fakes fill the rows.
    const auto readAlone = [&out](const char *of, const char *type, QList<Member> more = {}) {
        for (const Record &record : std::as_const(out))
            if (record.type == QLatin1String(of)) {
                Record alone = record;
                alone.type = QString::fromLatin1(type);
                alone.lists.clear();
                alone.records.clear();
                alone.members.append(more);
                out.append(alone);
                return;
            }
    };
    readAlone("SysNotificationPrefs doNotDisturb", "NotifyDnd");
    readAlone("SysNotificationPrefs email", "NotifyEmail",
        { shaped("smtp",
            QJsonObject { { u"host"_s, u"smtp.walk.example"_s }, { u"port"_s, 465 }, { u"secure"_s, true } },
            QJsonObject()) });
    readAlone("SysNotificationPrefs email smtp", "NotifySmtp");
    readAlone("SysNotificationPrefs discord", "NotifyDiscord");
    readAlone("SysNotificationPrefs telegram", "NotifyTelegram");
    readAlone("AIAdvancedOptions embeddingModel", "AIEmbeddingRecord");
    readAlone("AIAdvancedOptions abRouting", "AIRoutingRecord");

    // A channel test's answer: "Sent." when it gives no text.
    out.append({ u"NotifySent"_s, {}, {}, { text("message", u"Walk row"_s, u"Sent."_s) } });

    // The agent rules' configuration: whether they are enforced (on when left out) and the rules; a
    // switch's answer, whose flag left out is the one asked for; and a rule's screen region.
    out.append({ u"AgentRulesConfig"_s, {}, {},
        {
            { u"rules"_s, optional, Form::Shaped,
                array({ QJsonObject { { u"id"_s, u"w1"_s }, { u"category"_s, u"urlBlocklist"_s } } }),
                QJsonArray(),
                u"an answer without its rules would show a runner that has none, each section offering its "
                "first"_s },
            flag("globalEnabled", false, true),
        } });
    out.append({ u"AgentRulesSwitch"_s, {}, {}, { { u"globalEnabled"_s, optional, Form::Flag, false } } });
    out.append({ u"AIRuleRegionRecord"_s, {}, {},
        {
            { u"x"_s, optional, Form::Real, 10, 0 },
            { u"y"_s, optional, Form::Real, 840, 0 },
            { u"width"_s, optional, Form::Real, 1440, 0 },
            { u"height"_s, optional, Form::Real, 60, 0 },
            text("label", u"Walk row"_s, QString()),
        } });

    // The local vision-model service's settings, and a model download's answer (its status
    // "downloading" when left out).
    out.append({ u"OptikonSettings"_s, {}, {},
        {
            flag("enabled", true),
            text("host", u"optikon.walk.example"_s, u"localhost"_s),
            integer("port", 8123, 8100),
            // Milliseconds; 15 seconds when left out.
            integer("timeoutMs", 2500, 15000),
            text("detectionModel", u"walk-detect"_s, QString()),
            text("vlmModel", u"walk-vlm"_s, QString()),
        } });
    out.append({ u"OptikonPullReply"_s, {}, {},
        {
            text("status", u"error"_s, u"downloading"_s),
            text("error", u"Walk row"_s),
        } });

    // The prompt library's system prompt: its text, whether it is prepended, and where (every call
    // when left out or empty).
    out.append({ u"AISystemPromptRecord"_s, {}, {},
        {
            text("systemPrompt", u"Walk row"_s, QString()),
            flag("enabled", true),
            { u"applyTo"_s, optional, Form::TextList, array({ u"workflow"_s }), array({ u"all"_s }) },
        } });

    // The prompt environments' answer: the environments, and the active one's id (the first
    // environment's when left out); and the id of one just made, without which it is none.
    out.append({ u"AIEnvironmentsReply"_s, {}, {},
        {
            { u"environments"_s, optional, Form::Shaped,
                array({ QJsonObject { { u"id"_s, u"w1"_s }, { u"name"_s, u"Walk row"_s } } }), QJsonArray(),
                u"an answer without its list would show none, and an environment saved then would be written "
                "as the only one, over the runner's"_s },
            text("activeEnvironment", u"w1"_s),
        } });
    out.append({ u"AIEnvironmentCreated"_s, {}, {}, { { u"id"_s, required, Form::Id, u"w1"_s } } });

    // A provider's connection test, and the clearing of the reviewed items: a figure each.
    out.append({ u"AIProviderTestReply"_s, {}, {},
        {
            { u"latencyMs"_s, optional, Form::Integer, 412, 0,
                u"left out, no time: as 0 ms it would tell of a connection that took none"_s },
        } });
    out.append({ u"AIReviewCleared"_s, {}, {},
        {
            { u"deleted"_s, optional, Form::Integer, 4, 0,
                u"left out, no count: as 0 it would tell of a clear that removed nothing"_s },
        } });

    // The analytics pane's configuration: targets and labels by workflow, and the anomaly detection
    // (off, at "medium", when left out).
    out.append({ u"ConnSlaConfig"_s, {}, {},
        {
            shaped("slaTargets", QJsonObject { { u"w1"_s, 99.5 } }, QJsonObject()),
            shaped("workflowLabels", QJsonObject { { u"w1"_s, u"walk, row"_s } }, QJsonObject()),
            shaped("anomalyDetection",
                QJsonObject { { u"enabled"_s, true }, { u"sensitivity"_s, u"high"_s } }, QJsonObject()),
        } });
    out.append({ u"ConnSlaAnomaly"_s, {}, { u"anomalyDetection"_s },
        {
            flag("enabled", true),
            text("sensitivity", u"high"_s, u"medium"_s),
        } });

    // The answers of the Connect panes' actions: a skill's workflow (none without one), a .env
    // import's outcome, a test webhook's status (0 when left out) and time, the GitHub account a
    // token signs in as, and a new API token, shown once.
    out.append({ u"SkillWorkflow"_s, {}, {}, { text("rawYaml", u"name: Walk row"_s) } });
    out.append({ u"ConnEnvImport::ImportAnswer"_s, {}, {},
        {
            // Present and not null, the import failed.
            text("error", u"Walk row"_s),
            texts("imported", array({ u"WALK_ROW"_s })),
            texts("skipped", array({ u"WALK_SKIPPED"_s })),
            texts("errors", array({ u"Walk row"_s })),
        } });
    out.append({ u"WebhookTestReply"_s, {}, {},
        {
            integer("status", 204, 0),
            real("latency", 250),
        } });
    out.append({ u"ConnGitHubLogin"_s, {}, {}, { text("login", u"walk-row"_s) } });
    out.append({ u"ConnTokenCreated"_s, {}, {}, { text("token", u"plr_walk_row"_s) } });

    // A maintenance job's answer: its words, else how many runs it deleted (0 when left out).
    out.append({ u"StorageJobReply"_s, {}, {},
        {
            text("message", u"Walk row"_s),
            integer("deleted", 12, 0),
        } });

    // A backup's answer: the copy it made, its name and size when it says; and a restore's words.
    out.append({ u"BackupMadeReply"_s, {}, {},
        {
            shaped("backup", QJsonObject { { u"filename"_s, u"walk-row.db"_s }, { u"size"_s, 4096 } },
                QJsonObject()),
        } });
    out.append({ u"BackupMade"_s, {}, { u"backup"_s },
        {
            text("filename", u"walk-row.db"_s),
            real("size", 4096),
        } });
    out.append({ u"BackupMessage"_s, {}, {}, { text("message", u"Walk row"_s) } });

    return out;
}

} // namespace Pelorin::Test::RecordReadings
