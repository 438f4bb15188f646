// The records of the settings panes and the runner account, read by the program's own readings of them.
#include "Account/ProfileModel.h"
#include "ReadingChecks.h"
#include "RunnerAccount/SetupAIProviderModel.h"
#include "Settings/AI/AIAdvancedModel.h"
#include "Settings/AI/AIAgentRule.h"
#include "Settings/AI/AIBenchmarkModel.h"
#include "Settings/AI/AIContentFilter.h"
#include "Settings/AI/AIEnvironment.h"
#include "Settings/AI/AIEnvironmentsModel.h"
#include "Settings/AI/AIHealthModel.h"
#include "Settings/AI/AIModelRegistry.h"
#include "Settings/AI/AIOptikonModel.h"
#include "Settings/AI/AIPromptTemplate.h"
#include "Settings/AI/AIProvidersModel.h"
#include "Settings/AI/AIReviewItem.h"
#include "Settings/AI/AIReviewQueueModel.h"
#include "Settings/AI/AISafetyConfigModel.h"
#include "Settings/AI/AISystemPromptModel.h"
#include "Settings/AI/AIUsageModel.h"
#include "Settings/AI/AgentRulesModel.h"
#include "Settings/AI/OptikonPaneModel.h"
#include "Settings/Connect/ConnAuditModel.h"
#include "Settings/Connect/ConnEnvImport.h"
#include "Settings/Connect/ConnGitHubReposModel.h"
#include "Settings/Connect/ConnGitHubTokenModel.h"
#include "Settings/Connect/ConnLiveMetricsModel.h"
#include "Settings/Connect/ConnLogSearchModel.h"
#include "Settings/Connect/ConnOpenAPIModel.h"
#include "Settings/Connect/ConnPerformanceModel.h"
#include "Settings/Connect/ConnPluginConfigModel.h"
#include "Settings/Connect/ConnSecret.h"
#include "Settings/Connect/ConnServiceSheetModel.h"
#include "Settings/Connect/ConnSlaModel.h"
#include "Settings/Connect/ConnTokensModel.h"
#include "Settings/Connect/ConnWebhookLogModel.h"
#include "Settings/Connect/IntegrationsModel.h"
#include "Settings/Connect/PluginsModel.h"
#include "Settings/Connect/SecretsModel.h"
#include "Settings/Connect/SecurityModel.h"
#include "Settings/General/AboutModel.h"
#include "Settings/General/ReleaseCheck.h"
#include "Settings/Masked.h"
#include "Settings/System/BackupsModel.h"
#include "Settings/System/BrowserModel.h"
#include "Settings/System/ExecutionModel.h"
#include "Settings/System/HealthModel.h"
#include "Settings/System/LogsModel.h"
#include "Settings/System/MCPModel.h"
#include "Settings/System/NotificationsModel.h"
#include "Settings/System/StorageModel.h"

#include <tuple>

namespace Pelorin::Test::RecordReadings {

namespace {

// A region's and a variable's own ids are made at each reading.
auto fields(const AIAgentRule &r)
{
    // Position, size and label enter and the region's id does not. One row read twice can give a
    // region two different ids, and its two readings would then compare as different.
    QList<std::tuple<double, double, double, double, Outside>> regions;
    for (const AIAgentRule::Region &g : r.regions)
        regions.append({ g.x, g.y, g.width, g.height, g.label });
    // The rule's own id is compared, unlike those of its regions. Where the table gives an id
    // member no missingAs, disagreements skips the comparison of null with left out, so an id made
    // at each reading raises no line there.
    return std::tuple(r.id, r.category, r.enabled, r.name, r.patterns, r.actionTypes, r.mode, r.caseSensitive,
        regions, r.promptText);
}

// The environment's own id and its runner's are compared as read. The variables are rebuilt
// without their ids and keep their order, so the same variables in another order count as a
// difference.
auto fields(const AIEnvironment &e)
{
    QList<std::tuple<Outside, Outside, bool>> variables;
    for (const AIEnvVariable &v : e.variables)
        variables.append({ v.key, v.value, v.secret });
    return std::tuple(e.id, e.runnerId, e.name, e.color, variables);
}

// What a plugin row shows: a status left out as "unknown", lists left out as empty ones.
auto fields(const ConnPlugin &p)
{
    // The defaults fold two readings into one: a plugin with no status and one whose status is
    // "unknown" give equal tuples, while "active" against no status differs. Members without
    // value_or are compared as they were read.
    return std::tuple(p.id, p.name, p.version, p.status.value_or(Outside(u"unknown"_s)), p.description,
        p.statusReason, p.stepTypes.value_or(QList<Outside>()), p.channels.value_or(QList<Outside>()));
}

// A skill that does not say whether it has a workflow compares equal to one that says false. The
// other four members have no default here, so left out and given stay apart.
auto fields(const ConnSkill &s)
{
    return std::tuple(s.id, s.name, s.description, s.pluginId, s.hasWorkflow.value_or(false));
}

auto fields(const AIBenchmarkResult &r)
{
    // std::tie holds references into r and copies nothing, so the result can be used only while
    // the record lives. It suits samePaneFields, whose two records outlive the comparison, but not
    // a list of results gathered from temporaries.
    return std::tie(r.provider, r.model, r.latencyMs, r.tokens, r.error, r.outputSnippet);
}

// What a log row shows: a method left out as POST.
auto fields(const ConnWebhookEvent &e)
{
    // An event without a method equals one with "POST", and one with "GET" differs from both.
    // Status, latency and the two bodies have no default, so a change in whether they were given
    // is seen.
    return std::tuple(e.direction, e.method.value_or(Outside(u"POST"_s)), e.endpoint, e.responseStatus,
        e.createdAt, e.latencyMs, e.payload, e.responseBody);
}

// What a call's line shows: a provider or model left out as none.
auto fields(const AIUsageReport::Row &r)
{
    // Provider and model left out compare equal to a default Outside, which is how the row has
    // nothing to show for them. The token counts and the cost are taken as read, with no zero put
    // in for them.
    return std::tuple(r.provider.value_or(Outside()), r.model.value_or(Outside()), r.purpose, r.createdAt,
        r.inputTokens, r.outputTokens, r.costUSD);
}

auto fields(const AIUsageReport::Day &d)
{
    return std::tie(d.date, d.cost);
}

// What the form takes of a tier: texts left out as none, and whether a key is stored.
auto fields(const AIProviderTierRecord &t)
{
    // The key itself stays out of the tuple: two rows with different keys are the same here when
    // Masked::isSet answers alike for both. The stored flag is passed beside the key, and a null
    // value stands in for whichever of the two is left out.
    return std::tuple(t.provider.value_or(Outside()), t.model.value_or(Outside()),
        t.baseUrl.value_or(Outside()),
        Masked::isSet(t.apiKey.value_or(JSONValue()), t.apiKeySet.value_or(JSONValue())));
}

// What the form takes of the options: each left out as its default.
auto fields(const AIProvidersConfig::Options &o)
{
    // These numbers have to agree with the table's missingAs. With 2 in both places, a row without
    // maxRetries equals a row that gives 2. Were the table to say 3, disagreements would compare 2
    // with 3 and report that left out does not read as 3.
    return std::tuple(o.maxRetries.value_or(2), o.timeout.value_or(30000), o.cacheEnabled.value_or(true),
        o.cacheTTL.value_or(300000));
}

auto fields(const AIProvidersStatus &s)
{
    return std::tie(s.available, s.totalCost);
}

auto fields(const AIOptikonModel::Listed &m)
{
    // A model with no size equals one of 0 MB, and one that does not say whether it is downloaded
    // equals one that is not. The name has no default.
    return std::tuple(m.name, m.task.value_or(Outside()), m.description.value_or(Outside()),
        m.sizeMb.value_or(0), m.downloaded.value_or(false));
}

// What the pane shows: a version left out as "unknown".
auto fields(const SysSchema &s)
{
    // The version is the one member with a default. The migration count and the time applied go in
    // as read.
    return std::tuple(s.schemaVersion.value_or(Outside(u"unknown"_s)), s.totalMigrations, s.appliedAt);
}

// What the status line shows: a total left out as "?".
auto fields(const SysDiskWarning &w)
{
    // The total is held as text, so the placeholder can stand in its place: no total equals a
    // total of "?", and "500" differs from both.
    return std::tuple(w.exceeded, w.totalGb.value_or(Outside(u"?"_s)), w.thresholdGb);
}

// What the repositories tab shows: switches left out as off, projects left out as none.
auto fields(const ConnLinkedProject &p)
{
    return std::tuple(p.id, p.name, p.type, p.autoTrigger.value_or(false), p.triggerOnPush.value_or(false));
}

// The projects are compared through their own fields overload and not by their own ==, so a
// project without autoTrigger inside a repository still equals one with autoTrigger false.
auto fields(const ConnLinkedRepo &r)
{
    // The element type is taken from the overload for a project, which has to be defined above
    // this point because its return type is deduced. That overload returns values, not references,
    // so the list owns what it holds.
    QList<decltype(fields(ConnLinkedProject()))> projects;
    // A repository with no projects member and one with an empty list both leave the list above
    // empty, and so compare equal.
    for (const ConnLinkedProject &p : r.projects.value_or(QList<ConnLinkedProject>()))
        projects.append(fields(p));
    return std::tuple(r.repo, projects);
}

// Only how many runs a delivery dispatched is shown.
auto fields(const ConnWebhookDelivery &d)
{
    // Deliveries that dispatched [1, 2] and [3, 4] are the same here, as both count 2. A list left
    // out counts 0, like an empty one.
    return std::tuple(d.eventType, d.action, d.repoFullName, d.sender, d.status, d.error, d.receivedAt,
        d.dispatchedRuns.value_or(QList<JSONValue>()).size());
}

// What the profile page shows: a name left out as none; the first switch that gives a flag.
auto fields(const AccountProfile &p)
{
    return std::tuple(p.id, p.name.value_or(Outside()), p.createdAt);
}

auto fields(const AccountTwoFactor &t)
{
    // Being given decides, not being on: enabled given as false is returned even when totpEnabled
    // is true. totpEnabled is looked at when enabled is left out, and with neither given the
    // result is none.
    return t.enabled ? t.enabled : t.totpEnabled;
}

// What the GitHub row shows: off, "pat" and no account when left out.
auto fields(const IntegrationsGitHub &g)
{
    // The account is held as a raw JSON value, so it goes through string() first. One for which
    // string() gives nothing ends as an empty text, the same as no account.
    return std::tuple(g.connected.value_or(false), g.connectionMethod.value_or(Outside(u"pat"_s)),
        g.oauthUser.value_or(JSONValue()).string().value_or(QString()));
}

auto fields(const OptikonServe &s)
{
    // Only the running switch has a default. A model, port or process id left out stays none and
    // differs from one that was given.
    return std::tuple(s.running.value_or(false), s.model, s.port, s.pid);
}

// What the pane reads of the status: not healthy when left out.
auto fields(const OptikonHealth &h)
{
    // A service left out stays none here and differs from a service that is given but not running.
    // When one is given, it goes through its own overload, so an object without running equals one
    // with running false.
    return std::tuple(h.healthy.value_or(false), h.error, h.version, h.models,
        h.serve ? std::optional(fields(*h.serve)) : std::nullopt);
}

// Two checks below share this overload, one for the whole reply and one for the object under
// "viewer". Both can see a change in these four members and in no others.
auto fields(const ConnServiceTested &t)
{
    return std::tie(t.message, t.login, t.displayName, t.viewerName);
}

auto fields(const ConnOpenAPISpec &s)
{
    return s.document;
}

auto fields(const ConnSlaStatus &s)
{
    // The result refers into the status, so it must not outlive s. No member has a default, and a
    // figure left out differs from a figure of 0.
    return std::tie(s.workflowId, s.workflowName, s.met, s.actualUptimePercent, s.totalRuns);
}

// What a row shows: its name, else its id.
auto fields(const ConnPerfRow &r)
{
    // The id stands beside the title, so a change of id is seen even where a name hides it in the
    // title. A row without a name equals one whose name is the same text as its id.
    return std::tuple(r.id, r.title(), r.runs, r.success, r.p50, r.p90, r.p99, r.min, r.max);
}

auto fields(const ConnLiveMetrics &m)
{
    return std::tie(m.totalRuns, m.activeRuns, m.failedRuns, m.successRate, m.avgDurationMs);
}

auto fields(const ConnLiveHour &h)
{
    return std::tie(h.hour, h.runs, h.failures);
}

// What the caption counts: the lines' own count when the total is left out.
auto fields(const ConnLogPage &p)
{
    // Three lines and no total give 3, the same as a stated total of 3, while a stated total of 50
    // stays 50. The lines also enter as read, so a page without lines differs from one with an
    // empty list although both count 0.
    return std::tuple(p.lines, p.total.value_or(p.lines.value_or(QList<Outside>()).size()));
}

// What the MCP pane shows of the service: not healthy, not serving, when left out.
auto fields(const MCPOptikonServe &s)
{
    return s.running.value_or(false);
}

auto fields(const MCPOptikon &o)
{
    // Here a service left out, one without running and one with running false all come to false.
    // OptikonHealth keeps the first of these apart from the other two.
    return std::tuple(o.healthy.value_or(false), o.serve ? fields(*o.serve) : false, o.error);
}

// A secret's workflows: none when left out.
auto fields(const SecretsUsage &u)
{
    return std::tuple(u.secretName, u.workflowIds.value_or(QList<Outside>()));
}

// What the level picker shows: "info" when left out.
auto fields(const LogsLogging &l)
{
    return l.level.value_or(Outside(u"info"_s));
}

auto fields(const LogsConfig &c)
{
    // Two levels can be missing: a configuration without logging gives "info" here, and logging
    // without a level gives "info" in the overload above. Both equal a configuration that says
    // "info" outright.
    return c.logging ? fields(*c.logging) : Outside(u"info"_s);
}

// What the setup step sends back of the configuration it read.
auto fields(const StoredAIConfig &c)
{
    // The provider, model, key and last argument are the same fixed values at each call, so two
    // bodies differ only through the document that was read. A part of the document that does not
    // reach the body is not compared.
    return SetupAIProviderModel::saveBody(c.document, u"openai"_s, u"walk-model"_s, u"walk-key"_s, QString());
}

// What the Execution & Safety pane takes of the runner's values: each left out as its default.
auto fields(const ExecRuns &r)
{
    // A runner that gives no limit equals one that gives 3. With a single member the bare value is
    // returned, and samePaneFields compares it just as it does a tuple.
    return r.maxConcurrentRuns.value_or(3);
}

auto fields(const ExecSafety &s)
{
    // The two lists left out compare equal to empty ones. The timeout stands at 60000 and the rate
    // at 10 when left out, so a row that gives 10 and a row without the member are the same.
    return std::tuple(s.confirmationTimeoutMs.value_or(60000), s.maxActionsPerMinute.value_or(10),
        s.blockedDomains.value_or(QList<Outside>()), s.requireConfirmationFor.value_or(QList<Outside>()));
}

// What the AI safety tab shows: off, "warn", 0.7 and an empty schema when left out.
auto fields(const AISafetyPIIRecord &p)
{
    return std::tuple(p.enabled.value_or(false), p.action.value_or(Outside(u"warn"_s)));
}

auto fields(const AISafetyValidationRecord &v)
{
    // A schema left out becomes a default JSON value first, so that one test for null on the next
    // line covers both left out and null.
    const JSONValue schema = v.schema.value_or(JSONValue());
    // A null schema is turned into none and another value is kept whole. The first branch names
    // its optional type so that both branches of the conditional have a common type.
    return std::tuple(v.enabled.value_or(false), schema.isNull() ? std::optional<JSONValue>() : schema);
}

auto fields(const AISafetyConfigRecord &c)
{
    // The categories are gathered as pairs of key and folded record. Comparing the maps directly
    // would use the records' optional members, where enabled left out and enabled false are
    // different.
    QList<std::pair<QString, decltype(fields(AISafetyPIIRecord()))>> categories;
    const auto pii = c.piiCategories.value_or(QMap<QString, AISafetyPIIRecord>());
    // A QMap is walked in ascending key order, so the list comes out the same whatever order the
    // categories had in the JSON. A category present in one record and missing in the other still
    // changes the list.
    for (auto it = pii.cbegin(); it != pii.cend(); ++it)
        categories.append({ it.key(), fields(it.value()) });
    // Validation left out is replaced by an empty record, which then folds to off and no schema,
    // the same as an empty object. The inner overload must return values and not references, since
    // the record passed to it is a temporary.
    return std::tuple(c.confidenceThreshold.value_or(0.7), categories,
        fields(c.outputValidation.value_or(AISafetyValidationRecord())));
}

// What the Disk & Health pane shows of the split: 0 bytes of each part left out.
auto fields(const HealthSplit &s)
{
    return std::tuple(
        s.runs.value_or(0), s.recordings.value_or(0), s.betaTesting.value_or(0), s.database.value_or(0));
}

auto fields(const HealthUsage &u)
{
    // A breakdown left out equals one with 0 for its four parts. The total is not worked out from
    // the parts: it enters as read, so a left out total differs from 0.
    return std::tuple(u.total, fields(u.breakdown.value_or(HealthSplit())));
}

auto fields(const SecurityCodes &c)
{
    // No codes member and an empty list of codes compare equal; otherwise the codes must match in
    // number and order.
    return c.codes.value_or(QList<Outside>());
}

// The alert switches are on when left out.
auto fields(const AIUsageBudgetRecord::Alerts &a)
{
    // The default is on, so a row without at80 equals one with at80 true and differs from one with
    // at80 false.
    return std::tuple(a.at80.value_or(true), a.at100.value_or(true));
}

auto fields(const AIUsageBudgetRecord &b)
{
    // Alerts left out as a whole become an empty record and so two switches that are on, the same
    // as an empty object. No monthly budgets equals an empty map.
    return std::tuple(b.monthly.value_or(QMap<QString, double>()),
        fields(b.alerts.value_or(AIUsageBudgetRecord::Alerts())));
}

// What the notification settings take of each channel: as SysNotificationPrefs reads them.
auto fields(const NotifyDnd &d)
{
    // The hours are compared as text, so "08:00" and "8:00" would be different. A row without
    // hours equals one that gives 22:00 and 08:00.
    return std::tuple(
        d.enabled.value_or(false), d.from.value_or(Outside(u"22:00"_s)), d.to.value_or(Outside(u"08:00"_s)));
}

auto fields(const NotifySmtp &s)
{
    // The record has no separate flag for a stored password, so a null value is passed where the
    // provider tier passes its apiKeySet. The password's text is not compared, just whether it
    // counts as set. No port equals 587.
    return std::tuple(s.host.value_or(Outside()), s.port.value_or(587), s.secure.value_or(false),
        s.user.value_or(Outside()), Masked::isSet(s.password.value_or(JSONValue()), JSONValue()));
}

auto fields(const NotifyEmail &e)
{
    // Mail without an smtp object is compared as if it had an empty one: port 587, not secure, no
    // password. The nested result owns its values, as the record handed to the inner overload may
    // be a temporary.
    return std::tuple(
        e.enabled.value_or(false), e.to.value_or(Outside()), fields(e.smtp.value_or(NotifySmtp())));
}

auto fields(const NotifyDiscord &d)
{
    // The address of the webhook is treated as a secret is: two different addresses that both
    // count as set give the same result.
    return std::tuple(
        d.enabled.value_or(false), Masked::isSet(d.webhookUrl.value_or(JSONValue()), JSONValue()));
}

auto fields(const NotifyTelegram &t)
{
    // The token counts just as set or not, while the chat id is compared by its text, so a change
    // of chat is seen and a change from one set token to another is not.
    return std::tuple(t.enabled.value_or(false), Masked::isSet(t.botToken.value_or(JSONValue()), JSONValue()),
        t.chatId.value_or(JSONValue()).string().value_or(QString()));
}

auto fields(const NotifySent &s)
{
    // An answer without a message equals one that says "Sent." with the full stop; the text must
    // match exactly.
    return s.message.value_or(Outside(u"Sent."_s));
}

// What the advanced options take of their embedding model and A/B routing.
auto fields(const AIEmbeddingRecord &e)
{
    // The key is reduced to whether there is one with something in it, so a key left out and an
    // empty key are the same. Here that is tested directly, without Masked::isSet.
    return std::tuple(e.provider.value_or(Outside(u"openai"_s)), e.model.value_or(Outside()),
        e.apiKey && !e.apiKey->isEmpty());
}

auto fields(const AIRoutingRecord &r)
{
    // With nothing given, the result is off, "primary", "fallback" and 50. A row that gives a
    // split of 50 therefore equals one without it, and 30 differs.
    return std::tuple(r.enabled.value_or(false), r.providerA.value_or(Outside(u"primary"_s)),
        r.providerB.value_or(Outside(u"fallback"_s)), r.splitPercent.value_or(50));
}

// What the agent rules pane takes of the configuration: enforced when left out.
auto fields(const AgentRulesConfig &c)
{
    // The rules go through their own overload because their regions get new ids at each reading.
    // Comparing c.rules directly could report two readings of the same row as different.
    QList<decltype(fields(AIAgentRule()))> rules;
    for (const AIAgentRule &rule : c.rules)
        rules.append(fields(rule));
    return std::tuple(rules, c.globalEnabled.value_or(true));
}

auto fields(const AIRuleRegionRecord &r)
{
    // A region left without a label equals one with an empty Outside as its label. The position
    // and size have no default here, and the record has no id to leave out.
    return std::tuple(r.x, r.y, r.width, r.height, r.label.value_or(Outside()));
}

// What the Optikon pane shows of its settings, each left out as its default.
auto fields(const OptikonSettings &s)
{
    // Six members and six defaults, each to be kept in step with the table: a port left out must
    // equal the table's missingAs for it, 8100 here, or disagreements reports the member.
    return std::tuple(s.enabled.value_or(false), s.host.value_or(Outside(u"localhost"_s)),
        s.port.value_or(8100), s.timeoutMs.value_or(15000), s.detectionModel.value_or(Outside()),
        s.vlmModel.value_or(Outside()));
}

auto fields(const OptikonPullReply &r)
{
    return std::tie(r.status, r.error);
}

// The system prompt: every call when no target is given.
auto fields(const AISystemPromptRecord &r)
{
    // The list is copied because it may be changed below. A list left out starts as an empty one,
    // so the two cases meet in the same test.
    QList<Outside> applyTo = r.applyTo.value_or(QList<Outside>());
    // Tested after the default is put in, so no list, an empty list and a list of just "all" end
    // the same. A list that names one target is kept as it is.
    if (applyTo.isEmpty())
        applyTo = { Outside(u"all"_s) };
    return std::tuple(r.systemPrompt.value_or(Outside()), r.enabled.value_or(false), applyTo);
}

auto fields(const AIEnvironmentsReply &r)
{
    // The element type comes from the overload for an environment, which leaves out the ids of the
    // variables. With those ids in, two readings of one reply could differ.
    QList<decltype(fields(AIEnvironment()))> environments;
    for (const AIEnvironment &e : r.environments)
        environments.append(fields(e));
    return std::tuple(environments, r.activeEnvironment);
}

// What the analytics pane takes of its configuration: off, at "medium", when left out.
auto fields(const ConnSlaAnomaly &a)
{
    return std::tuple(a.enabled.value_or(false), a.sensitivity.value_or(Outside(u"medium"_s)));
}

auto fields(const ConnSlaConfig &c)
{
    // No targets and no labels equal empty maps. Anomaly detection left out goes through the
    // overload above as an empty record and gives off and "medium", the same as an empty object.
    return std::tuple(c.slaTargets.value_or(QMap<QString, double>()),
        c.workflowLabels.value_or(QMap<QString, Outside>()),
        fields(c.anomalyDetection.value_or(ConnSlaAnomaly())));
}

// An import's outcome as the sheet shows it: a null error is none.
auto fields(const ConnEnvImport::ImportAnswer &a)
{
    // An error left out gives none, and so does one that is given but for which string() finds no
    // text. The counts and the list of errors are compared as read.
    return std::tuple(a.error ? a.error->string() : std::nullopt, a.imported, a.skipped, a.errors);
}

auto fields(const WebhookTestReply &r)
{
    // A reply without a status equals one with status 0; a latency left out stays none.
    return std::tuple(r.status.value_or(0), r.latency);
}

auto fields(const StorageJobReply &r)
{
    // A job that does not say how much it deleted equals one that deleted 0. The message is
    // compared as read.
    return std::tuple(r.message, r.deleted.value_or(0));
}

auto fields(const BackupMadeReply &r)
{
    // A reply without a backup is compared as if it held a default one, and the comparison is then
    // the == of BackupMade itself.
    return r.backup.value_or(BackupMade());
}

// Used as the same function of a Reader, in place of the type's own ==. The overloads have to
// stand above this template: the name fields is looked up here, and one declared further down
// would be found only through the namespace of its argument's type.
template<class T> bool samePaneFields(const T &a, const T &b)
{
    // Both results are made and compared in one expression while a and b are alive, which the
    // overloads that return std::tie need.
    return fields(a) == fields(b);
}

// A record of T read with `row` as the object at `path` of it.
template<class T> Check checkAt(QStringList path)
{
    // The reader is a lambda and not asRunnerWrites itself, so check() records no decoded type.
    // That fits, since the row is a part of T and not a T. The path is captured by copy because
    // the reader outlives this call. The records are compared by T's own ==.
    return check(Reader<T> { [path](const JSONValue &row) {
        // An empty path would leave the row as it is and decode it directly as T.
        JSONValue nested = row;
        // The path is written from the outside in, so it is wrapped from its end. For { "email",
        // "smtp" } the row first becomes { "smtp": row } and then { "email": { "smtp": row } }.
        // Walking it forwards would put email inside smtp.
        for (auto key = path.crbegin(); key != path.crend(); ++key)
            nested = JSONValue::object({ { *key, nested } });
        // The result is the whole T, so a member of the nested row that T does not take in shows
        // up as reading the same whether given or left out.
        return asRunnerWrites<T>(nested);
    } });
}

} // namespace

// Builds the area's checks, keyed by the record's name in the table. A plain check compares with
// the type's own ==; samePaneFields serves where left out and its default must count as equal.
// Passing asRunnerWrites itself lets check() recognise it and note the decoded type, which a
// lambda around it would lose. A key written twice would leave a single entry, so a new record
// needs a name of its own.
Checks settingsChecks()
{
    return {
        { u"AIAgentRule"_s,
            check(Reader<AIAgentRule> { asRunnerWrites<AIAgentRule>, samePaneFields<AIAgentRule> }) },
        { u"ConnSecret"_s, check<ConnSecret>() },
        { u"AIPromptTemplate"_s, check<AIPromptTemplate>() },
        { u"AIEnvironment"_s,
            check(Reader<AIEnvironment> { asRunnerWrites<AIEnvironment>, samePaneFields<AIEnvironment> }) },
        { u"AICustomModel"_s, check<AICustomModel>() },
        { u"AIReviewItem"_s, check<AIReviewItem>() },
        { u"SysBackup"_s, check<SysBackup>() },
        { u"ConnToken"_s, check<ConnToken>() },
        { u"ConnPlugin"_s,
            check(Reader<ConnPlugin> { asRunnerWrites<ConnPlugin>, samePaneFields<ConnPlugin> }) },
        { u"ConnSkill"_s, check(Reader<ConnSkill> { asRunnerWrites<ConnSkill>, samePaneFields<ConnSkill> }) },
        { u"AIContentFilter"_s, check<AIContentFilter>() },
        { u"SysBrowserSettings"_s, check<SysBrowserSettings>() },
        { u"SysTunnel"_s, check<SysTunnel>() },
        { u"ConnAuditEntry"_s, check<ConnAuditEntry>() },
        { u"ConnWebhookEvent"_s,
            check(Reader<ConnWebhookEvent> {
                asRunnerWrites<ConnWebhookEvent>, samePaneFields<ConnWebhookEvent> }) },
        { u"AIProviderHealth"_s, check<AIProviderHealth>() },
        { u"AIOptikonModel::Listed"_s,
            check(Reader<AIOptikonModel::Listed> {
                asRunnerWrites<AIOptikonModel::Listed>, samePaneFields<AIOptikonModel::Listed> }) },
        { u"SysDatabaseHealth"_s, check<SysDatabaseHealth>() },
        { u"SysSchema"_s, check(Reader<SysSchema> { asRunnerWrites<SysSchema>, samePaneFields<SysSchema> }) },
        { u"SysDiskWarning"_s,
            check(
                Reader<SysDiskWarning> { asRunnerWrites<SysDiskWarning>, samePaneFields<SysDiskWarning> }) },
        { u"SysIntegrity"_s, check<SysIntegrity>() },
        { u"AIAdvancedOptions"_s, check<AIAdvancedOptions>() },
        { u"AIAdvancedOptions embeddingModel"_s, checkAt<AIAdvancedOptions>({ u"embeddingModel"_s }) },
        { u"AIAdvancedOptions abRouting"_s, checkAt<AIAdvancedOptions>({ u"abRouting"_s }) },
        { u"IntegrationsOAuthApp"_s, check<IntegrationsOAuthApp>() },
        { u"IntegrationsGitHub"_s,
            check(Reader<IntegrationsGitHub> {
                asRunnerWrites<IntegrationsGitHub>, samePaneFields<IntegrationsGitHub> }) },
        { u"SysNotificationPrefs doNotDisturb"_s, checkAt<SysNotificationPrefs>({ u"doNotDisturb"_s }) },
        { u"SysNotificationPrefs email"_s, checkAt<SysNotificationPrefs>({ u"email"_s }) },
        { u"SysNotificationPrefs email smtp"_s, checkAt<SysNotificationPrefs>({ u"email"_s, u"smtp"_s }) },
        { u"SysNotificationPrefs discord"_s, checkAt<SysNotificationPrefs>({ u"discord"_s }) },
        { u"SysNotificationPrefs telegram"_s, checkAt<SysNotificationPrefs>({ u"telegram"_s }) },
        { u"AccountProfile"_s,
            check(
                Reader<AccountProfile> { asRunnerWrites<AccountProfile>, samePaneFields<AccountProfile> }) },
        { u"AccountTwoFactor"_s,
            check(Reader<AccountTwoFactor> {
                asRunnerWrites<AccountTwoFactor>, samePaneFields<AccountTwoFactor> }) },
        { u"ConnLinkedRepo"_s,
            check(
                Reader<ConnLinkedRepo> { asRunnerWrites<ConnLinkedRepo>, samePaneFields<ConnLinkedRepo> }) },
        { u"ConnLinkedProject"_s,
            check(Reader<ConnLinkedProject> {
                asRunnerWrites<ConnLinkedProject>, samePaneFields<ConnLinkedProject> }) },
        { u"ConnWebhookDelivery"_s,
            check(Reader<ConnWebhookDelivery> {
                asRunnerWrites<ConnWebhookDelivery>, samePaneFields<ConnWebhookDelivery> }) },
        { u"AIProviderTierRecord"_s,
            check(Reader<AIProviderTierRecord> {
                asRunnerWrites<AIProviderTierRecord>, samePaneFields<AIProviderTierRecord> }) },
        { u"AIProvidersConfig::Options"_s,
            check(Reader<AIProvidersConfig::Options> {
                asRunnerWrites<AIProvidersConfig::Options>, samePaneFields<AIProvidersConfig::Options> }) },
        { u"AIProvidersStatus"_s,
            check(Reader<AIProvidersStatus> {
                asRunnerWrites<AIProvidersStatus>, samePaneFields<AIProvidersStatus> }) },
        { u"AIUsageReport::Row"_s,
            check(Reader<AIUsageReport::Row> {
                asRunnerWrites<AIUsageReport::Row>, samePaneFields<AIUsageReport::Row> }) },
        { u"AIUsageReport::Day"_s,
            check(Reader<AIUsageReport::Day> {
                asRunnerWrites<AIUsageReport::Day>, samePaneFields<AIUsageReport::Day> }) },
        { u"AIBenchmarkResult"_s,
            check(Reader<AIBenchmarkResult> {
                asRunnerWrites<AIBenchmarkResult>, samePaneFields<AIBenchmarkResult> }) },
        { u"ReleaseCheck"_s, check<ReleaseCheck>() },
        { u"StorageModel::Values"_s, check<StorageModel::Values>() },
        { u"ConnServiceTested viewer"_s,
            check(Reader<ConnServiceTested> {
                [](const JSONValue &row) {
                    // The table's row is the object under "viewer", so it is wrapped before the
                    // reply is decoded. As a lambda it notes no decoded type, which leaves the
                    // plain "ConnServiceTested" entry as the one that stands for this type.
                    return asRunnerWrites<ConnServiceTested>(JSONValue::object({ { u"viewer"_s, row } }));
                },
                samePaneFields<ConnServiceTested> }) },
        { u"OptikonServe"_s,
            check(Reader<OptikonServe> { asRunnerWrites<OptikonServe>, samePaneFields<OptikonServe> }) },
        { u"OptikonHealth"_s,
            check(Reader<OptikonHealth> { asRunnerWrites<OptikonHealth>, samePaneFields<OptikonHealth> }) },
        { u"ConnServiceTested"_s,
            check(Reader<ConnServiceTested> {
                asRunnerWrites<ConnServiceTested>, samePaneFields<ConnServiceTested> }) },
        { u"ConnOpenAPISpec"_s,
            check(Reader<ConnOpenAPISpec> {
                asRunnerWrites<ConnOpenAPISpec>, samePaneFields<ConnOpenAPISpec> }) },
        { u"ConnSlaStatus"_s,
            check(Reader<ConnSlaStatus> { asRunnerWrites<ConnSlaStatus>, samePaneFields<ConnSlaStatus> }) },
        { u"ConnPerfRow"_s,
            check(Reader<ConnPerfRow> { asRunnerWrites<ConnPerfRow>, samePaneFields<ConnPerfRow> }) },
        { u"ConnLiveMetrics"_s,
            check(Reader<ConnLiveMetrics> {
                asRunnerWrites<ConnLiveMetrics>, samePaneFields<ConnLiveMetrics> }) },
        { u"ConnLiveHour"_s,
            check(Reader<ConnLiveHour> { asRunnerWrites<ConnLiveHour>, samePaneFields<ConnLiveHour> }) },
        { u"ConnLogPage"_s,
            check(Reader<ConnLogPage> { asRunnerWrites<ConnLogPage>, samePaneFields<ConnLogPage> }) },
        { u"MCPOptikon"_s,
            check(Reader<MCPOptikon> { asRunnerWrites<MCPOptikon>, samePaneFields<MCPOptikon> }) },
        { u"MCPOptikonServe"_s,
            check(Reader<MCPOptikonServe> {
                asRunnerWrites<MCPOptikonServe>, samePaneFields<MCPOptikonServe> }) },
        { u"SecretsUsage"_s,
            check(Reader<SecretsUsage> { asRunnerWrites<SecretsUsage>, samePaneFields<SecretsUsage> }) },
        { u"AboutVersion"_s, check<AboutVersion>() },
        { u"LogsTail"_s, check<LogsTail>() },
        { u"LogsFiles"_s, check<LogsFiles>() },
        { u"LogsConfig"_s,
            check(Reader<LogsConfig> { asRunnerWrites<LogsConfig>, samePaneFields<LogsConfig> }) },
        { u"LogsLogging"_s,
            check(Reader<LogsLogging> { asRunnerWrites<LogsLogging>, samePaneFields<LogsLogging> }) },
        { u"PluginConfigReply"_s, check<PluginConfigReply>() },
        { u"StoredAIConfig"_s,
            check(
                Reader<StoredAIConfig> { asRunnerWrites<StoredAIConfig>, samePaneFields<StoredAIConfig> }) },
        // Its own == leaves out the time of the last copy.
        { u"BackupsModel::Settings"_s,
            check(Reader<BackupsModel::Settings> { asRunnerWrites<BackupsModel::Settings>,
                [](const BackupsModel::Settings &a, const BackupsModel::Settings &b) {
                    // With == alone, a row with a time and a row without one would count as the
                    // same, and disagreements would report that lastBackupAt reads as if it were
                    // left out. The reader is still asRunnerWrites, so the decoded type is noted.
                    return a == b && a.lastBackupAt == b.lastBackupAt;
                } }) },
        { u"ExecRuns"_s, check(Reader<ExecRuns> { asRunnerWrites<ExecRuns>, samePaneFields<ExecRuns> }) },
        { u"ExecSafety"_s,
            check(Reader<ExecSafety> { asRunnerWrites<ExecSafety>, samePaneFields<ExecSafety> }) },
        { u"AISafetyConfigRecord"_s,
            check(Reader<AISafetyConfigRecord> {
                asRunnerWrites<AISafetyConfigRecord>, samePaneFields<AISafetyConfigRecord> }) },
        { u"AISafetyPIIRecord"_s,
            check(Reader<AISafetyPIIRecord> {
                asRunnerWrites<AISafetyPIIRecord>, samePaneFields<AISafetyPIIRecord> }) },
        { u"AISafetyValidationRecord"_s,
            check(Reader<AISafetyValidationRecord> {
                asRunnerWrites<AISafetyValidationRecord>, samePaneFields<AISafetyValidationRecord> }) },
        { u"HealthUsage"_s,
            check(Reader<HealthUsage> { asRunnerWrites<HealthUsage>, samePaneFields<HealthUsage> }) },
        { u"HealthSplit"_s,
            check(Reader<HealthSplit> { asRunnerWrites<HealthSplit>, samePaneFields<HealthSplit> }) },
        { u"HealthLastRun"_s, check<HealthLastRun>() },
        { u"SecurityStatus"_s, check<SecurityStatus>() },
        { u"SecurityStatus::Verified"_s, check<SecurityStatus::Verified>() },
        // A set-up answer without either member is no set-up: the pane says it got no key.
        { u"SecuritySetupReply"_s, check(Reader<SecuritySetupReply> { [](const JSONValue &row) {
             // Decoding may succeed with a member missing, so the outcome is held here for a
             // second test before it counts as read.
             std::optional<SecuritySetupReply> reply = asRunnerWrites<SecuritySetupReply>(row);
             // A row without the secret or without the QR code address gives none, which
             // disagreements takes as not reading, as it expects of a required member. A reply
             // that failed to decode is tested first, so its members are not touched.
             return reply && reply->secret && reply->qrCodeUrl ? reply : std::nullopt;
         } }) },
        { u"SecurityCodes"_s,
            check(Reader<SecurityCodes> { asRunnerWrites<SecurityCodes>, samePaneFields<SecurityCodes> }) },
        { u"AIUsageBudgetRecord"_s,
            check(Reader<AIUsageBudgetRecord> {
                asRunnerWrites<AIUsageBudgetRecord>, samePaneFields<AIUsageBudgetRecord> }) },
        { u"AIUsageBudgetRecord::Alerts"_s,
            check(Reader<AIUsageBudgetRecord::Alerts> {
                asRunnerWrites<AIUsageBudgetRecord::Alerts>, samePaneFields<AIUsageBudgetRecord::Alerts> }) },
        { u"NotifyDnd"_s, check(Reader<NotifyDnd> { asRunnerWrites<NotifyDnd>, samePaneFields<NotifyDnd> }) },
        { u"NotifyEmail"_s,
            check(Reader<NotifyEmail> { asRunnerWrites<NotifyEmail>, samePaneFields<NotifyEmail> }) },
        { u"NotifySmtp"_s,
            check(Reader<NotifySmtp> { asRunnerWrites<NotifySmtp>, samePaneFields<NotifySmtp> }) },
        { u"NotifyDiscord"_s,
            check(Reader<NotifyDiscord> { asRunnerWrites<NotifyDiscord>, samePaneFields<NotifyDiscord> }) },
        { u"NotifyTelegram"_s,
            check(
                Reader<NotifyTelegram> { asRunnerWrites<NotifyTelegram>, samePaneFields<NotifyTelegram> }) },
        { u"NotifySent"_s,
            check(Reader<NotifySent> { asRunnerWrites<NotifySent>, samePaneFields<NotifySent> }) },
        { u"AIEmbeddingRecord"_s,
            check(Reader<AIEmbeddingRecord> {
                asRunnerWrites<AIEmbeddingRecord>, samePaneFields<AIEmbeddingRecord> }) },
        { u"AIRoutingRecord"_s,
            check(Reader<AIRoutingRecord> {
                asRunnerWrites<AIRoutingRecord>, samePaneFields<AIRoutingRecord> }) },
        { u"AgentRulesConfig"_s,
            check(Reader<AgentRulesConfig> {
                asRunnerWrites<AgentRulesConfig>, samePaneFields<AgentRulesConfig> }) },
        { u"AgentRulesSwitch"_s, check<AgentRulesSwitch>() },
        { u"AIRuleRegionRecord"_s,
            check(Reader<AIRuleRegionRecord> {
                asRunnerWrites<AIRuleRegionRecord>, samePaneFields<AIRuleRegionRecord> }) },
        { u"OptikonSettings"_s,
            check(Reader<OptikonSettings> {
                asRunnerWrites<OptikonSettings>, samePaneFields<OptikonSettings> }) },
        { u"OptikonPullReply"_s,
            check(Reader<OptikonPullReply> {
                asRunnerWrites<OptikonPullReply>, samePaneFields<OptikonPullReply> }) },
        { u"AISystemPromptRecord"_s,
            check(Reader<AISystemPromptRecord> {
                asRunnerWrites<AISystemPromptRecord>, samePaneFields<AISystemPromptRecord> }) },
        { u"AIEnvironmentsReply"_s,
            check(Reader<AIEnvironmentsReply> {
                asRunnerWrites<AIEnvironmentsReply>, samePaneFields<AIEnvironmentsReply> }) },
        { u"AIEnvironmentCreated"_s, check<AIEnvironmentCreated>() },
        { u"AIProviderTestReply"_s, check<AIProviderTestReply>() },
        { u"AIReviewCleared"_s, check<AIReviewCleared>() },
        { u"ConnSlaConfig"_s,
            check(Reader<ConnSlaConfig> { asRunnerWrites<ConnSlaConfig>, samePaneFields<ConnSlaConfig> }) },
        { u"ConnSlaAnomaly"_s,
            check(
                Reader<ConnSlaAnomaly> { asRunnerWrites<ConnSlaAnomaly>, samePaneFields<ConnSlaAnomaly> }) },
        { u"SkillWorkflow"_s, check<SkillWorkflow>() },
        { u"ConnEnvImport::ImportAnswer"_s,
            check(Reader<ConnEnvImport::ImportAnswer> {
                asRunnerWrites<ConnEnvImport::ImportAnswer>, samePaneFields<ConnEnvImport::ImportAnswer> }) },
        { u"WebhookTestReply"_s,
            check(Reader<WebhookTestReply> {
                asRunnerWrites<WebhookTestReply>, samePaneFields<WebhookTestReply> }) },
        { u"ConnGitHubLogin"_s, check<ConnGitHubLogin>() },
        { u"ConnTokenCreated"_s, check<ConnTokenCreated>() },
        { u"StorageJobReply"_s,
            check(Reader<StorageJobReply> {
                asRunnerWrites<StorageJobReply>, samePaneFields<StorageJobReply> }) },
        { u"BackupMadeReply"_s,
            check(Reader<BackupMadeReply> {
                asRunnerWrites<BackupMadeReply>, samePaneFields<BackupMadeReply> }) },
        { u"BackupMade"_s, check<BackupMade>() },
        { u"BackupMessage"_s, check<BackupMessage>() },
    };
}

} // namespace Pelorin::Test::RecordReadings
