/*
 * Turns the runner's AI settings into an editable form, checks and posts the edits, and tests
 * single tiers. fetch() requests /config/ai and its status side by side, keeps the settings reply
 * in m_read and hands the decoded record to apply(), which fills the form. save() builds body(),
 * combines it with m_read when a configuration was read, and starts saveTask(), which posts and
 * then reloads to see what the runner kept. Coroutines that use the model after a wait hold a
 * QPointer and check it first, since the model may be deleted meanwhile.
 */
#include "Settings/AI/AIProvidersModel.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerJSONRequest.h"
#include "Settings/AI/AIProviderOption.h"
#include "Settings/AI/AIRunnerCall.h"
#include "Settings/Masked.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <QPointer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using AIProvidersConfigReply = RecordAndWhole<AIProvidersConfig>;

// Touches no model state, so it can still finish, and be awaited by fetch(), after the model is
// gone.
QCoro::Task<std::expected<AIProvidersStatus, RunnerError>> aiProvidersStatus(
    RunnerClient client, HttpRequest request)
{
    auto sent = client.get<AIProvidersStatus>(std::move(request));
    co_return co_await std::move(sent);
}

// The top-level members this pane reads and writes. They match AIProvidersConfig::decode() and
// AIProvidersModel::body(); a member added there belongs here too, since m_read is built from this
// list.
const QStringList aiProvidersMembers { u"enabled"_s, u"primary"_s, u"fallback"_s, u"tertiary"_s,
    u"options"_s };

// Milliseconds from the runner as whole seconds, never below `floor`.
int aiSeconds(const std::optional<qint64> &ms, int missing, int floor)
{
    // Only an absent value takes `missing`; one too small takes `floor`. With missing 30 and floor
    // 5, nothing gives 30, 3000 gives 5, and 45999 gives 45 because the division drops the
    // fraction.
    if (!ms)
        return missing;
    // Widened before the multiplication so that the product is worked out in 64 bits.
    if (*ms < qint64(floor) * 1000)
        return floor;
    // Capped before the cast: a 64-bit count of seconds can exceed what int holds.
    return int(std::min<qint64>(*ms / 1000, std::numeric_limits<int>::max()));
}

QString lower(const QString &label)
{
    return label.toLower();
}

} // namespace

// Fields stay optional so that the AIProviderTier constructor can tell a missing text from an
// empty one: a missing provider takes the tier's default, an empty one stays empty and
// validation() then asks for it.
AIProviderTierRecord AIProviderTierRecord::decode(JSONDecoder &decoder)
{
    AIProviderTierRecord record;
    record.provider = decoder.optional<Outside>("provider");
    record.model = decoder.optional<Outside>("model");
    record.baseUrl = decoder.optional<Outside>("baseUrl");
    record.apiKey = decoder.optional<JSONValue>("apiKey");
    record.apiKeySet = decoder.optional<JSONValue>("apiKeySet");
    return record;
}

AIProvidersConfig::Options AIProvidersConfig::Options::decode(JSONDecoder &decoder)
{
    Options options;
    options.maxRetries = decoder.optional<qint64>("maxRetries");
    options.timeout = decoder.optional<qint64>("timeout");
    options.cacheEnabled = decoder.optional<bool>("cacheEnabled");
    options.cacheTTL = decoder.optional<qint64>("cacheTTL");
    return options;
}

// For the tertiary, absence is more than a missing value: apply() reads it as a chain of two
// tiers.
AIProvidersConfig AIProvidersConfig::decode(JSONDecoder &decoder)
{
    AIProvidersConfig config;
    config.enabled = decoder.optional<bool>("enabled");
    config.primary = decoder.optional<AIProviderTierRecord>("primary");
    config.fallback = decoder.optional<AIProviderTierRecord>("fallback");
    config.tertiary = decoder.optional<AIProviderTierRecord>("tertiary");
    config.options = decoder.optional<Options>("options");
    return config;
}

AIProvidersStatus AIProvidersStatus::decode(JSONDecoder &decoder)
{
    AIProvidersStatus status;
    status.available = decoder.optional<bool>("available");
    status.totalCost = decoder.optional<double>("totalCost");
    return status;
}

// newKey and clearKey keep their member defaults here, so each applied load drops a typed key and
// a pending clear.
AIProviderTier::AIProviderTier(
    QString label, const std::optional<AIProviderTierRecord> &record, const QString &defaultProvider)
    : label(std::move(label))
{
    const AIProviderTierRecord tier = record.value_or(AIProviderTierRecord());
    // The form edits these as stored; its views bound them.
    provider = tier.provider ? tier.provider->wire() : defaultProvider;
    // A missing model takes the first one listed for the provider. A provider outside the table
    // leaves it empty, which validation() refuses.
    if (tier.model) {
        model = tier.model->wire(); // the form edits the name as stored
    } else if (const auto option = AIProviderOption::find(provider); option && !option->models.isEmpty()) {
        model = option->models.first();
    }
    baseURL = tier.baseUrl.value_or(Outside()).wire();
    keySet = Masked::isSet(tier.apiKey.value_or(JSONValue()), tier.apiKeySet.value_or(JSONValue()));
    // Taken from the resolved provider, so the two start equal even when the runner named none;
    // only a later change makes them differ.
    storedProvider = provider;
}

// A typed key wins over a clear, as it replaces the stored one. A provider change clears too, so
// that one provider's key isn't left with another: a stored openai key and a switch to ollama with
// nothing typed gives true.
bool AIProviderTier::sendsClear() const
{
    return fullyTrimmed(newKey).isEmpty() && keySet && (clearKey || provider != storedProvider);
}

// Trims the model and base URL here, at sending, so the form keeps what the user typed. apiKey is
// in the body either way, null with a clear; clearApiKey and baseUrl are left out when they have
// nothing to say.
JSONValue AIProviderTier::body() const
{
    const bool clear = sendsClear();
    QList<JSONValue::Member> members { { u"provider"_s, provider },
        { u"model"_s, trimmedHorizontally(model) },
        { u"apiKey"_s, clear ? JSONValue() : JSONValue(Masked::typed(newKey)) } };
    if (clear)
        members.append({ u"clearApiKey"_s, true });
    const QString base = trimmedHorizontally(baseURL);
    if (!base.isEmpty())
        members.append({ u"baseUrl"_s, base });
    return JSONValue::object(std::move(members));
}

// Names storedProvider, not the provider now picked: with an openai key stored and claude picked,
// the text carries the openai option's label.
std::optional<ShownText> AIProviderTier::keyDetail() const
{
    if (!keySet || provider == storedProvider || !newKey.isEmpty())
        return std::nullopt;
    const QString text = u"Required: the stored key belongs to %1."_s;
    // A provider we don't list is named by the runner's id: isolated, so it can't move our words.
    if (const std::optional<AIProviderOption> option = AIProviderOption::find(storedProvider))
        return ShownText::ours(text.arg(option->label));
    return OutsideText::sentence(text, storedProvider);
}

// A provider outside the table counts as needing a key, since find() gives nothing for it.
bool AIProviderTier::needsKey() const
{
    const auto option = AIProviderOption::find(provider);
    return !(option && option->id == u"ollama");
}

// m_read is passed by address, so fetch() assigns to it in place. The PaneState is a child of the
// model, so Qt deletes it with the model.
AIProvidersModel::AIProvidersModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
    , m_read(aiProvidersMembers, PaneSettings::Body::Whole, false, PaneSettings::Echo::AsShown)
{
    // As shown: the tiers the runner sent hold their keys' stand-ins, never sent back.
    m_state->track([this] { return body(); }, &m_read);
}

const AIProviderTier &AIProvidersModel::tier(Tier which) const
{
    switch (which) {
    case Tier::Primary:
        return m_primary;
    case Tier::Fallback:
        return m_fallback;
    case Tier::Tertiary:
        break;
    }
    return m_tertiary;
}

// Reuses the switch in tier(). The cast only takes off the const that std::as_const added; the
// tiers are plain members of a non-const object.
AIProviderTier &AIProvidersModel::tierRef(Tier which)
{
    return const_cast<AIProviderTier &>(std::as_const(*this).tier(which));
}

// Replaces the whole tier, so a caller starts from a copy of tier(which) and changes its field. A
// picked provider goes through pickProvider() instead, as the model rule doesn't run here.
void AIProvidersModel::setTier(Tier which, const AIProviderTier &tier)
{
    AIProviderTier &target = tierRef(which);
    const QString label = target.label; // the label is the tier's identity
    if (assignIfChanged(target, tier)) {
        target.label = label;
        Q_EMIT changed();
    }
}

void AIProvidersModel::pickProvider(Tier which, const QString &provider)
{
    // A copy, not a reference: the assignment below overwrites the tier's provider, and the rule
    // needs the old one.
    const QString old = tier(which).provider;
    if (old == provider)
        return;
    tierRef(which).provider = provider;
    providerChanged(which, old, provider);
    Q_EMIT changed();
}

// Emits nothing; pickProvider() and apply() signal once after all their changes. From openai to
// claude, an empty or listed openai model becomes claude's first, while one typed by hand stays.
void AIProvidersModel::providerChanged(Tier which, const QString &old, const QString &now)
{
    AIProviderTier &target = tierRef(which);
    target.model = AIProviderOption::modelAfterChange(old, now, target.model);
}

void AIProvidersModel::setEnabled(bool enabled)
{
    if (assignIfChanged(m_enabled, enabled))
        Q_EMIT changed();
}

void AIProvidersModel::addTertiary()
{
    // apply() gives the tertiary a default provider even when the runner has none, so these values
    // mostly serve a form that isn't loaded yet.
    if (m_tertiary.provider.isEmpty()) {
        m_tertiary.provider = u"gemini"_s;
        m_tertiary.model = u"gemini-2.0-flash"_s;
    }
    m_hasTertiary = true;
    Q_EMIT changed();
}

// Drops only the flag. chain() and body() then pass the tier over, while its fields stay for
// addTertiary().
void AIProvidersModel::removeTertiary()
{
    if (assignIfChanged(m_hasTertiary, false))
        Q_EMIT changed();
}

void AIProvidersModel::setMaxRetries(int value)
{
    if (assignIfChanged(m_maxRetries, value))
        Q_EMIT changed();
}

void AIProvidersModel::setTimeoutSeconds(int value)
{
    if (assignIfChanged(m_timeoutSeconds, value))
        Q_EMIT changed();
}

void AIProvidersModel::setCacheEnabled(bool enabled)
{
    if (assignIfChanged(m_cacheEnabled, enabled))
        Q_EMIT changed();
}

void AIProvidersModel::setCacheTTLSeconds(int value)
{
    if (assignIfChanged(m_cacheTTLSeconds, value))
        Q_EMIT changed();
}

// A result stays under its label until that tier's next test; neither an edit nor a reload removes
// it.
std::optional<PaneTestResult> AIProvidersModel::testResult(const QString &label) const
{
    const auto found = m_tests.constFind(label);
    if (found == m_tests.cend())
        return std::nullopt;
    return *found;
}

void AIProvidersModel::setTest(const QString &label, PaneTestResult result)
{
    m_tests.insert(label, std::move(result));
    Q_EMIT changed();
}

// validation(), save() and saveTask() walk this list, so a removed tertiary with an empty model
// can't block a save.
QList<AIProvidersModel::Tier> AIProvidersModel::chain() const
{
    if (m_hasTertiary)
        return { Tier::Primary, Tier::Fallback, Tier::Tertiary };
    return { Tier::Primary, Tier::Fallback };
}

// Stops at the first problem: tier by tier, and within a tier provider, model, key, then base URL.
std::optional<QString> AIProvidersModel::validation() const
{
    for (const Tier which : chain()) {
        const AIProviderTier &t = tier(which);
        const QString name = lower(t.label);
        if (t.provider.isEmpty())
            return u"Choose a "_s + name + u" provider."_s;
        if (trimmedHorizontally(t.model).isEmpty())
            return u"Enter a "_s + name + u" model."_s;
        // With an openai key stored, picking claude needs a typed key. ollama is let through, and
        // the tier's body() then asks the runner to clear the stored key.
        if (t.keySet && t.provider != t.storedProvider && t.provider != u"ollama"
            && fullyTrimmed(t.newKey).isEmpty())
            return u"Enter an API key for the new "_s + name + u" provider."_s;
        const QString base = trimmedHorizontally(t.baseURL);
        if (!base.isEmpty()) {
            // Strict parsing refuses a malformed address instead of repairing it.
            // "localhost:11434" parses with "localhost" as its scheme, so the prefix check refuses
            // it.
            const QUrl url(base, QUrl::StrictMode);
            if (!url.isValid() || url.scheme().isEmpty() || !url.scheme().startsWith(u"http"))
                return t.label + u" base URL must start with http:// or https://."_s;
        }
    }
    return std::nullopt;
}

// Also called by the tracking set up in the constructor, so it must only read the form.
JSONValue AIProvidersModel::body() const
{
    // Times are multiplied as double: 30 seconds become 30000, and a large int can't overflow on
    // the way.
    const JSONValue options = JSONValue::object({
        { u"maxRetries"_s, JSONValue::number(m_maxRetries) },
        { u"timeout"_s, JSONValue::number(double(m_timeoutSeconds) * 1000) },
        { u"cacheEnabled"_s, m_cacheEnabled },
        { u"cacheTTL"_s, JSONValue::number(double(m_cacheTTLSeconds) * 1000) },
    });
    QList<JSONValue::Member> members { { u"enabled"_s, m_enabled }, { u"primary"_s, m_primary.body() },
        { u"fallback"_s, m_fallback.body() } };
    if (m_hasTertiary)
        members.append({ u"tertiary"_s, m_tertiary.body() });
    members.append({ u"options"_s, options });
    return JSONValue::object(std::move(members));
}

QCoro::Task<> AIProvidersModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> AIProvidersModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    // Covers both requests, so one cancel() reaches them together. It is declared before `link`,
    // whose callback holds a reference to it, and therefore outlives it.
    CancellationSource children;
    const auto link = cancel.onCancel([&children] { children.cancel(); });
    // The status runs alongside the configuration; it only ever adds to what the pane shows.
    auto statusTask
        = aiProvidersStatus(client, runnerJSONRequest("/config/ai/status", std::nullopt, children.token()));
    // A QCoro task runs as soon as it is called, so the status request is already under way here.
    auto configRequest = runnerJSONRequest("/config/ai", std::nullopt, children.token());
    auto configSent = client.get<AIProvidersConfigReply>(std::move(configRequest));
    const std::expected<AIProvidersConfigReply, RunnerError> config = co_await std::move(configSent);
    // Each early return from here on cancels the status request and then awaits its task, so that
    // it doesn't run on after fetch() ends.
    if (!self) {
        children.cancel();
        co_await std::move(statusTask);
        co_return PaneResult();
    }
    // A 404 is the normal state before the first save; any other failure ends the load.
    const bool nothingStored = !config && config.error().isServer() && config.error().status() == 404;
    if (!config && !nothingStored) {
        children.cancel();
        co_await std::move(statusTask);
        co_return std::unexpected(PaneError(config.error()));
    }
    // No configuration stored yet: the form's defaults, all of them sent by a save.
    PaneSettings read = m_read;
    // The reply is read into `read`, a copy, so one that can't be read leaves m_read as it was for
    // the next save.
    std::expected<AIProvidersConfig, RunnerError> settings = AIProvidersConfig();
    if (nothingStored) {
        read.setAbsent();
    } else if (const auto object = read.read(config->whole); !object) {
        settings = std::unexpected(object.error());
    } else {
        settings = config->record;
    }
    if (!settings) {
        children.cancel();
        co_await std::move(statusTask);
        co_return std::unexpected(PaneError(settings.error()));
    }
    m_read = read;
    // A failed status request is named; the pane then says "—" for it.
    const std::expected<AIProvidersStatus, RunnerError> readStatus = co_await std::move(statusTask);
    if (!self)
        co_return PaneResult();
    if (cancel.isCancelled())
        co_return std::unexpected(
            PaneError::other(ShownText::ours(u"Cancelled"_s))); // the state stays silent
    // A failed status still fills the form: availability and cost become empty, and the failure is
    // added to the result.
    apply(*settings, readStatus ? std::optional(*readStatus) : std::nullopt);
    PaneResult loaded;
    if (!readStatus)
        loaded->failed(u"provider status"_s, PaneError(readStatus.error()));
    co_return loaded;
}

void AIProvidersModel::apply(const AIProvidersConfig &c, const std::optional<AIProvidersStatus> &status)
{
    // Taken first, because the lines below replace the tiers it is compared with.
    const AIProviderTier before[] = { m_primary, m_fallback, m_tertiary };
    m_enabled = c.enabled.value_or(true);
    m_primary = AIProviderTier(u"Primary"_s, c.primary, u"openai"_s);
    m_fallback = AIProviderTier(u"Fallback"_s, c.fallback, u"claude"_s);
    m_hasTertiary = c.tertiary.has_value();
    // Built even when the runner has no tertiary, so the hidden tier holds gemini defaults ready
    // for addTertiary().
    m_tertiary = AIProviderTier(u"Tertiary"_s, c.tertiary, u"gemini"_s);
    // A reload writes provider and model together over a form already shown: the model follows the
    // provider-change rule as if the provider had been picked. The first load only fills the form.
    if (m_everLoaded) {
        const Tier tiers[] = { Tier::Primary, Tier::Fallback, Tier::Tertiary };
        for (int i = 0; i < 3; ++i) {
            // `before` includes unsaved edits: claude picked in the form and openai coming back
            // runs the rule from claude to openai.
            if (before[i].provider != tier(tiers[i]).provider)
                providerChanged(tiers[i], before[i].provider, tier(tiers[i]).provider);
        }
    }
    const AIProvidersConfig::Options o = c.options.value_or(AIProvidersConfig::Options());
    m_maxRetries = int(std::clamp<qint64>(
        o.maxRetries.value_or(2), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    m_timeoutSeconds = aiSeconds(o.timeout, 30, 5);
    m_cacheEnabled = o.cacheEnabled.value_or(true);
    m_cacheTTLSeconds = aiSeconds(o.cacheTTL, 300, 10);
    m_available = status ? status->available : std::nullopt;
    m_totalCost = status ? status->totalCost : std::nullopt;
    m_everLoaded = true;
    // saveTask() compares this count to learn whether its reload got this far.
    ++m_loads;
    Q_EMIT changed();
}

void AIProvidersModel::save()
{
    if (validation() || !m_state->canSave()) // never defaults over a configuration not read
        return;
    // Collected before the save, since the reload rebuilds the tiers and loses clearKey. Only
    // clears the user asked for are listed, not one that follows from a provider change.
    QStringList clearing;
    for (const Tier which : chain()) {
        const AIProviderTier &t = tier(which);
        if (fullyTrimmed(t.newKey).isEmpty() && t.keySet && t.clearKey)
            clearing.append(t.label);
    }
    // What the runner sent with the user's changes; a removed tertiary goes, and with nothing
    // stored yet the whole form.
    JSONValue sent = body();
    if (m_read.isRead()) {
        QList<JSONValue::Member> members = m_read.body(sent).members();
        if (!m_hasTertiary)
            members.removeIf([](const JSONValue::Member &m) { return m.first == u"tertiary"; });
        sent = JSONValue::object(std::move(members));
    }
    // Both arguments go by value, so edits made while the save runs don't alter what is sent.
    detach(saveTask(sent, clearing));
}

QCoro::Task<PaneResult> AIProvidersModel::postConfig(
    RunnerClient client, CancellationToken cancel, JSONValue body)
{
    auto request = runnerJSONRequest("/config/ai", std::move(body), std::move(cancel));
    auto sent = client.act(std::move(request));
    const std::expected<void, RunnerError> done = co_await std::move(sent);
    if (!done)
        co_return std::unexpected(PaneError(done.error()));
    co_return PaneResult();
}

QCoro::Task<> AIProvidersModel::saveTask(JSONValue body, QStringList clearing)
{
    QPointer self(this);
    auto saved = m_state->run(u"save"_s, ShownText::ours(u"AI providers saved."_s),
        [this, body](RunnerClient client, CancellationToken cancel) {
            return postConfig(std::move(client), cancel, body);
        });
    const bool ok = co_await std::move(saved);
    if (!self || !ok)
        co_return;
    // load() returns no result, so the count stands in for one: 3 before and 3 after means nothing
    // was applied.
    const quint64 loadsBefore = m_loads;
    co_await load();
    // A reload that failed says so itself; whether a key was kept is then unknown.
    if (!self || m_loads == loadsBefore)
        co_return;
    QStringList kept;
    // The tiers are now the reloaded ones. keySet still true for a tier in `clearing` means the
    // key survived the clear; two such tiers read "primary and fallback".
    for (const Tier which : chain()) {
        const AIProviderTier &t = tier(which);
        if (clearing.contains(t.label) && t.keySet)
            kept.append(lower(t.label));
    }
    if (!kept.isEmpty())
        m_state->setError(ShownText::ours(
            u"The runner kept the stored %1 key. Update the runner to remove keys, or type a new key to replace it."_s
                .arg(kept.join(u" and "_s)))); // our tiers'
                                               // labels
}

// Tests the values given, saved or not. Both refusals become the tier's result without a request
// being sent.
void AIProvidersModel::test(const AIProviderTier &tier)
{
    const QString key = fullyTrimmed(tier.newKey);
    if (tier.provider != u"ollama" && key.isEmpty()) {
        setTest(tier.label,
            PaneTestResult::failed(ShownText::ours(tier.keySet
                    ? u"Retype the key to test it. The runner never sends stored keys back."_s
                    : u"Enter an API key first."_s)));
        return;
    }
    if (tier.provider == u"ollama") {
        setTest(tier.label,
            PaneTestResult::failed(
                ShownText::ours(u"The runner can't test Ollama here; run a workflow step to check it."_s)));
        return;
    }
    // Set before the request starts, so the pane disables the tier's button while it runs.
    setTest(tier.label, PaneTestResult::testing());
    QList<JSONValue::Member> members { { u"provider"_s, tier.provider }, { u"model"_s, tier.model },
        { u"apiKey"_s, key } };
    const QString base = trimmedHorizontally(tier.baseURL);
    if (!base.isEmpty())
        members.append({ u"baseUrl"_s, base });
    const JSONValue body = JSONValue::object(std::move(members));
    // Copied because `tier` may refer into this model, and the task runs on after this call.
    const QString label = tier.label;
    m_testTasks[label].start(
        [this, label, body](CancellationToken cancel) { return testTask(label, body, cancel); });
}

QCoro::Task<> AIProvidersModel::testTask(QString label, JSONValue body, CancellationToken cancel)
{
    QPointer self(this);
    auto request = runnerJSONRequest("/config/ai/test", std::move(body), cancel);
    request.timeout = testTimeout;
    // Any answer means connected: one that is no object tells no time.
    auto sent = m_app.auth()
                    .client(m_app.supervisor().endpoint())
                    .get<IfObject<AIProviderTestReply>>(std::move(request));
    const std::expected<IfObject<AIProviderTestReply>, RunnerError> reply = co_await std::move(sent);
    // A cancelled test writes nothing, so it can't replace a newer result under the same label.
    if (!self || cancel.isCancelled())
        co_return;
    if (reply) {
        // Connected either way; a time the runner didn't give is not said as one.
        const std::optional<AIProviderTestReply> &read = reply->record;
        // A reply that is no object and one without latencyMs end alike: 120 gives "Connected in
        // 120 ms", either absence gives "Connected".
        const std::optional<qint64> ms = read ? read->latencyMs : std::nullopt;
        setTest(label,
            PaneTestResult::ok(ShownText::ours(ms ? u"Connected in %1 ms"_s.arg(*ms) : u"Connected"_s)));
        co_return;
    }
    handleRunnerFailure(m_app.auth(), reply.error());
    // Checked again because handleRunnerFailure() runs code outside this class before the result
    // is written to the model.
    if (!self)
        co_return;
    setTest(label, PaneTestResult::failed(PaneState::message(PaneError(reply.error()))));
}

} // namespace Pelorin

#include "moc_AIProvidersModel.cpp"
