/*
 * Fetches AI usage figures and monthly budgets from the runner, turns them into display text, and
 * writes edited budgets back. A full load asks for both at once; a change of period or provider
 * asks for the usage alone. Both paths number their usage request with m_usageGeneration, so a
 * late reply cannot replace the answer to a newer selection. Budget edits stay in memory until
 * saveBudget(), which works only after the budgets have been read, because m_budgetRead merges the
 * edits into what the runner sent.
 */
#include "Settings/AI/AIUsageModel.h"

#include "PelorinKit/Fmt.h"
#include "PelorinKit/PLFormat.h"
#include "Settings/AI/AIFormat.h"
#include "Settings/AI/AIProviderOption.h"
#include "Settings/AI/AIRunnerCall.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// The most characters a day's bar is named by: a date and then some.
constexpr qsizetype aiUsageDayLimit = 20;

QString aiUsageCompact(qint64 value)
{
    return PLFormat::compact(double(value));
}

} // namespace

namespace {

using AIUsageBudgetReply = RecordAndWhole<AIUsageBudgetRecord>;

// The client and the request are taken by value, so they live in the coroutine's frame while the
// reply is pending. A QCoro task starts when called, not when awaited: fetch() relies on this to
// have both requests under way together.
QCoro::Task<std::expected<AIUsageBudgetReply, RunnerError>> aiUsageBudget(
    RunnerClient client, HttpRequest request)
{
    auto sent = client.get<AIUsageBudgetReply>(std::move(request));
    co_return co_await std::move(sent);
}

} // namespace

AIUsageReport::Row AIUsageReport::Row::decode(JSONDecoder &decoder)
{
    Row row;
    row.provider = decoder.optional<Outside>("provider");
    row.model = decoder.optional<Outside>("model");
    row.purpose = decoder.optional<Outside>("purpose");
    decoder.readMember("created_at", row.createdAt, Wire::RunnerDate {});
    row.inputTokens = decoder.optional<qint64>("input_tokens");
    row.outputTokens = decoder.optional<qint64>("output_tokens");
    row.costUSD = decoder.optional<double>("cost_usd");
    return row;
}

// Only the date is required; costPerDay() charts a day without a cost as 0.
AIUsageReport::Day AIUsageReport::Day::decode(JSONDecoder &decoder)
{
    Day day;
    day.date = decoder.required<Outside>("date");
    day.cost = decoder.optional<double>("cost");
    return day;
}

AIUsageReport::Provider AIUsageReport::Provider::decode(JSONDecoder &decoder)
{
    Provider provider;
    provider.cost = decoder.optional<double>("cost");
    provider.calls = decoder.optional<qint64>("calls");
    return provider;
}

// Only `rows` is required. Missing totals read as 0 in the texts below, and a missing `byDay` or
// `byProvider` as an empty list.
AIUsageReport AIUsageReport::decode(JSONDecoder &decoder)
{
    AIUsageReport report;
    report.totalCost = decoder.optional<double>("totalCost");
    report.totalInputTokens = decoder.optional<qint64>("totalInputTokens");
    report.totalOutputTokens = decoder.optional<qint64>("totalOutputTokens");
    report.rows = decoder.required<QList<Row>>("rows");
    report.byDay = decoder.optional<QList<Day>>("byDay");
    report.byProvider = decoder.optional<QMap<QString, Provider>>("byProvider");
    return report;
}

AIUsageModel::AIUsageModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
    , m_budgetRead({ u"monthly"_s, u"alerts"_s }, PaneSettings::Body::Whole)
{
    // canSaveBudgets() depends on whether a save is running, so a change of the busy state counts
    // as a change of the model.
    connect(m_state, &PaneState::busyChanged, this, &AIUsageModel::changed);
}

// The new period is set before loadUsage(), because query() reads it. The old figures stay up
// until the reply comes; if that fails, fetchUsage() puts the period back.
void AIUsageModel::setDays(int days)
{
    if (days == m_days)
        return;
    m_days = days;
    Q_EMIT changed();
    loadUsage();
}

// Works like setDays(). An empty id leaves the provider out of the query.
void AIUsageModel::setProvider(const QString &id)
{
    if (id == m_provider)
        return;
    m_provider = id;
    Q_EMIT changed();
    loadUsage();
}

// No amount removes the provider's entry. An amount of 0 stays in the map, but budgetBody() leaves
// it out. Nothing is sent before saveBudget().
void AIUsageModel::setBudget(const QString &id, std::optional<double> amount)
{
    if (amount)
        m_budgets.insert(id, *amount);
    else
        m_budgets.remove(id);
    Q_EMIT changed();
}

void AIUsageModel::setAlert80(bool on)
{
    if (on == m_alert80)
        return;
    m_alert80 = on;
    Q_EMIT changed();
}

void AIUsageModel::setAlert100(bool on)
{
    if (on == m_alert100)
        return;
    m_alert100 = on;
    Q_EMIT changed();
}

// Budgets must have been read first, or a save would write over values nobody has seen. A save
// still running blocks the next one, and so does a negative amount; 0 and an empty map pass.
bool AIUsageModel::canSaveBudgets() const
{
    return m_budgetsKnown && !m_state->isBusy(u"budget"_s)
        && std::none_of(m_budgets.cbegin(), m_budgets.cend(), [](double value) { return value < 0; });
}

QList<HttpQueryItem> AIUsageModel::query() const
{
    QList<HttpQueryItem> items { { u"days"_s, QString::number(m_days) } };
    if (!m_provider.isEmpty())
        items.append({ u"provider"_s, m_provider });
    return items;
}

QString AIUsageModel::costText() const
{
    return AIFormat::usd(m_usage.totalCost.value_or(0));
}

QString AIUsageModel::inputTokensText() const
{
    return aiUsageCompact(m_usage.totalInputTokens.value_or(0));
}

QString AIUsageModel::outputTokensText() const
{
    return aiUsageCompact(m_usage.totalOutputTokens.value_or(0));
}

// Counts the rows in the reply: 999 shows as "999", 1000 as "1000+".
QString AIUsageModel::callsText() const
{
    const qsizetype count = m_usage.rows.size();
    return QString::number(count) + (count >= 1000 ? u"+"_s : QString());
}

QList<std::pair<QString, double>> AIUsageModel::costPerDay() const
{
    QList<std::pair<QString, double>> bars;
    // A bar's name is an axis tick: a day of the runner's own shows only as long as a date.
    for (const AIUsageReport::Day &day : m_usage.byDay.value_or(QList<AIUsageReport::Day>()))
        bars.append({ day.date.shown(aiUsageDayLimit, 1), day.cost.value_or(0) });
    return bars;
}

QList<std::pair<ShownText, ShownText>> AIUsageModel::byProvider() const
{
    QList<std::pair<QString, AIUsageReport::Provider>> members;
    // A local copy, so that cbegin() and cend() belong to the same map.
    const auto providers = m_usage.byProvider.value_or(QMap<QString, AIUsageReport::Provider>());
    for (auto it = providers.cbegin(); it != providers.cend(); ++it)
        members.append({ it.key(), it.value() });
    // Highest cost first, a missing cost counting as 0. The map yields its ids in order and the
    // sort is stable, so equal costs stay in id order: a = 2, b = 5, c = 2 gives b, a, c.
    std::stable_sort(members.begin(), members.end(),
        [](const auto &a, const auto &b) { return a.second.cost.value_or(0) > b.second.cost.value_or(0); });
    QList<std::pair<ShownText, ShownText>> rows;
    for (const auto &[id, value] : members) {
        rows.append({ AIProviderOption::displayName(id),
            ShownText::ours(QStringLiteral("%1 \u00b7 %2 calls")
                                .arg(AIFormat::usd(value.cost))
                                .arg(value.calls.value_or(0))) });
    }
    return rows;
}

// Takes the first `recentLimit` rows in the reply's order, without sorting. `now` is the moment
// the relative times are reckoned from.
QList<AIUsageModel::Line> AIUsageModel::recentCalls(const QDateTime &now) const
{
    QList<Line> lines;
    const QList<AIUsageReport::Row> &rows = m_usage.rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(rows.size(), recentLimit); ++i) {
        const AIUsageReport::Row &row = rows.at(i);
        const QString when = Fmt::relative(row.createdAt, now);
        // The model, the purpose and a provider we don't list are the runner's words: isolated, so
        // none reorders ours (nor a "%1" in one takes the next one's place).
        const Outside provider = row.provider.value_or(Outside());
        const Outside model = row.model.value_or(Outside());
        // A provider we list shows under our label; another shows under the runner's own word,
        // capitalized.
        const std::optional<AIProviderOption> option = AIProviderOption::find(provider.wire());
        lines.append({ option
                ? OutsideText::sentence(u"%1 \u00b7 %2"_s, OutsideText::Ours { option->label }, model)
                : OutsideText::sentence(u"%1 \u00b7 %2"_s, AIProviderOption::capitalized(provider), model),
            row.purpose ? OutsideText::sentence(u"%1 \u00b7 %2"_s, *row.purpose, OutsideText::Ours { when })
                        : ShownText::ours(when),
            ShownText::ours(
                aiUsageCompact(row.inputTokens.value_or(0) + row.outputTokens.value_or(0)) + u" tok"_s),
            ShownText::ours(AIFormat::usd(row.costUSD)) });
    }
    return lines;
}

QCoro::Task<> AIUsageModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

// Both requests run at once, but the usage is awaited first and decides the result: without it the
// load fails, while unreadable budgets are only noted in a result that still succeeds. The model
// can be destroyed during any await, so `self` is checked before a member is touched again.
QCoro::Task<PaneResult> AIUsageModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    // One source for both requests: the caller's cancel reaches them through it, and a failed
    // usage request can stop the budget request too. `link` holds a reference to `children`, so it
    // must stay declared after it.
    CancellationSource children;
    const auto link = cancel.onCancel([&children] { children.cancel(); });
    HttpRequest budgetRequest;
    budgetRequest.path = UrlPath("/ai-models/usage/budget");
    budgetRequest.cancel = children.token();
    auto budget = aiUsageBudget(client, std::move(budgetRequest));
    HttpRequest usageRequest;
    usageRequest.path = UrlPath("/ai-models/usage");
    usageRequest.query = query();
    usageRequest.cancel = children.token();
    // Taken with no await since query(), so the number belongs to that selection. If this load
    // holds 4 and setDays() then takes 5, the check below drops this usage reply and leaves the
    // figures to request 5.
    const quint64 generation = ++m_usageGeneration;
    auto usageSent = client.get<AIUsageReport>(std::move(usageRequest));
    std::expected<AIUsageReport, RunnerError> usage = co_await std::move(usageSent);
    if (!self || !usage) {
        children.cancel();
        // The cancelled request is still awaited, so it has ended before this frame and its
        // cancellation source go away.
        co_await std::move(budget);
        if (!self)
            co_return PaneResult();
        co_return std::unexpected(PaneError(usage.error()));
    }
    if (generation == m_usageGeneration)
        showUsage(std::move(*usage));
    const std::expected<AIUsageBudgetReply, RunnerError> budgetReply = co_await std::move(budget);
    if (!self)
        co_return PaneResult();
    // Budgets that couldn't be read are named over the usage, and the form stays off.
    PaneResult loaded;
    const PaneResult budgets = budgetReply ? showBudget(*budgetReply) : std::unexpected(budgetReply.error());
    if (!budgets) {
        // Clearing m_budgetsKnown makes canSaveBudgets() false, so a save cannot replace budgets
        // that were never read. showBudget() signals its own success, so `changed` is sent here
        // only for the failure.
        m_budgets.clear();
        m_budgetsKnown = false;
        m_budgetRead.forget();
        Q_EMIT changed();
        loaded->failed(tr("monthly budgets"), budgets.error());
    }
    co_return loaded;
}

// The reply is decoded first, so an unreadable one changes nothing. It is taken as the answer to
// the present period and provider.
PaneResult AIUsageModel::setUsage(const JSONValue &reply)
{
    auto usage = aiDecode<AIUsageReport>(reply);
    if (!usage)
        return std::unexpected(usage.error());
    showUsage(std::move(*usage));
    return PaneResult();
}

// Records which selection the figures belong to, for fetchUsage() to return to after a failure.
// Callers that awaited a reply check its generation first; otherwise m_days could already be a
// newer choice.
void AIUsageModel::showUsage(AIUsageReport usage)
{
    m_usage = std::move(usage);
    m_shownDays = m_days;
    m_shownProvider = m_provider;
    Q_EMIT changed();
}

// With budgets a = 20 and b = 0, `monthly` holds only a. Both alerts are written whatever their
// value.
JSONValue AIUsageModel::budgetBody() const
{
    QList<JSONValue::Member> monthly;
    for (auto it = m_budgets.cbegin(); it != m_budgets.cend(); ++it) {
        if (it.value() > 0) // zero means no limit
            monthly.append({ it.key(), JSONValue::number(it.value()) });
    }
    return JSONValue::object({ { u"monthly"_s, JSONValue::object(std::move(monthly)) },
        { u"alerts"_s, JSONValue::object({ { u"at80"_s, m_alert80 }, { u"at100"_s, m_alert100 } }) } });
}

PaneResult AIUsageModel::applyBudget(const JSONValue &reply)
{
    const auto read = aiDecode<AIUsageBudgetReply>(reply);
    if (!read)
        return std::unexpected(read.error());
    return showBudget(*read);
}

PaneResult AIUsageModel::showBudget(const RecordAndWhole<AIUsageBudgetRecord> &reply)
{
    // Read into a copy and stored only on success, so a reply that cannot be read leaves the
    // budgets and m_budgetRead as they were.
    PaneSettings settings = m_budgetRead;
    if (const auto object = settings.read(reply.whole); !object)
        return std::unexpected(PaneError(object.error()));
    const AIUsageBudgetRecord &record = reply.record;
    m_budgetRead = settings;
    m_budgets = record.monthly.value_or(QMap<QString, double>());
    m_budgetsKnown = true;
    const auto alerts = record.alerts.value_or(AIUsageBudgetRecord::Alerts());
    // An alert the runner leaves out counts as on: a reply with only `at80` false gives 80 off and
    // 100 on.
    m_alert80 = alerts.at80.value_or(true);
    m_alert100 = alerts.at100.value_or(true);
    // Must follow the assignments above, because budgetBody() is built from them. It gives
    // m_budgetRead the form as it stands before the user's edits.
    m_budgetRead.shown(budgetBody());
    Q_EMIT changed();
    return PaneResult();
}

// Takes its number before the request starts, so usage replies still on their way are outdated
// from here on. The key "usage" is separate from "budget", so this does not block a save.
void AIUsageModel::loadUsage()
{
    const quint64 generation = ++m_usageGeneration;
    m_state->start(
        u"usage"_s, std::nullopt, [this, generation](RunnerClient client, CancellationToken cancel) {
            return fetchUsage(std::move(client), cancel, generation);
        });
}

QCoro::Task<PaneResult> AIUsageModel::fetchUsage(
    RunnerClient client, CancellationToken cancel, quint64 generation)
{
    QPointer self(this);
    HttpRequest request;
    request.path = UrlPath("/ai-models/usage");
    request.query = query();
    request.cancel = std::move(cancel);
    auto sent = client.get<AIUsageReport>(std::move(request));
    std::expected<AIUsageReport, RunnerError> reply = co_await std::move(sent);
    if (!self)
        co_return PaneResult();
    // Tested before the reply is looked at, so an outdated failure is dropped as well and does not
    // undo the newer selection.
    if (generation != m_usageGeneration) // a newer selection answers instead
        co_return PaneResult();
    PaneResult read;
    if (reply)
        showUsage(std::move(*reply));
    else
        read = std::unexpected(PaneError(reply.error()));
    // If 30 days are shown and a request for 7 fails, the period goes back to 30. The members are
    // set directly, because setDays() and setProvider() would send another request.
    if (!read) {
        // The figures shown stay those of the period and provider they were read for.
        m_days = m_shownDays;
        m_provider = m_shownProvider;
        Q_EMIT changed();
    }
    co_return read;
}

// Checks for itself, so a call at the wrong time does nothing.
void AIUsageModel::saveBudget()
{
    if (!canSaveBudgets())
        return;
    m_state->start(u"budget"_s, ShownText::ours(u"Budgets saved."_s),
        [this](
            RunnerClient client, CancellationToken cancel) { return putBudget(std::move(client), cancel); });
}

QCoro::Task<PaneResult> AIUsageModel::putBudget(RunnerClient client, CancellationToken cancel)
{
    HttpRequest request;
    request.method = "PUT";
    request.path = UrlPath("/ai-models/usage/budget");
    // What the runner sent, with the user's changes; a member it left out only once set.
    const JSONValue fields = budgetBody();
    request.body = m_budgetRead.body(fields);
    request.cancel = std::move(cancel);
    auto sent = client.act(std::move(request));
    const std::expected<void, RunnerError> done = co_await std::move(sent);
    // After a failure the edits and m_budgetRead stay as they were, so the save can be tried
    // again.
    if (!done)
        co_return std::unexpected(PaneError(done.error()));
    // Marks what was sent, not the form as it is now: an amount changed while the request was out
    // is not in `fields` and does not count as saved.
    m_budgetRead.saved(fields);
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_AIUsageModel.cpp"
