#include "Settings/AI/AIUsageModel.h"

#include "PelorinKit/Fmt.h"
#include "PelorinKit/PLFormat.h"
#include "Settings/AI/AIFormat.h"
#include "Settings/AI/AIProviderOption.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using AIUsageReply = std::expected<JSONValue, RunnerError>;

QCoro::Task<AIUsageReply> aiUsageSend(RunnerClient client, HttpRequest request)
{
    co_return co_await client.send(std::move(request));
}

QString aiUsageCompact(qint64 value)
{
    return PLFormat::compact(double(value));
}

} // namespace

AIUsageModel::AIUsageModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_state(new PaneState(app, this))
{
    connect(m_state, &PaneState::busyChanged, this, &AIUsageModel::changed);
}

void AIUsageModel::setDays(int days)
{
    if (days == m_days)
        return;
    m_days = days;
    Q_EMIT changed();
    loadUsage();
}

void AIUsageModel::setProvider(const QString &id)
{
    if (id == m_provider)
        return;
    m_provider = id;
    Q_EMIT changed();
    loadUsage();
}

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
    return AIFormat::usd(m_usage["totalCost"].doubleValue().value_or(0));
}

QString AIUsageModel::inputTokensText() const
{
    return aiUsageCompact(m_usage["totalInputTokens"].intValue().value_or(0));
}

QString AIUsageModel::outputTokensText() const
{
    return aiUsageCompact(m_usage["totalOutputTokens"].intValue().value_or(0));
}

QString AIUsageModel::callsText() const
{
    const JSONValue rows = m_usage["rows"];
    const qsizetype count = rows.isArray() ? rows.count() : 0;
    return QString::number(count) + (count >= 1000 ? u"+"_s : QString());
}

QList<std::pair<QString, double>> AIUsageModel::costPerDay() const
{
    QList<std::pair<QString, double>> bars;
    const JSONValue days = m_usage["byDay"];
    if (!days.isArray())
        return bars;
    for (const JSONValue &day : days.elements())
        bars.append({ day["date"].string().value_or(QString()), day["cost"].doubleValue().value_or(0) });
    return bars;
}

QList<std::pair<QString, QString>> AIUsageModel::byProvider() const
{
    const JSONValue providers = m_usage["byProvider"];
    if (!providers.isObject())
        return {};
    QList<JSONValue::Member> members = providers.members();
    std::stable_sort(members.begin(), members.end(), [](const auto &a, const auto &b) {
        return a.second["cost"].doubleValue().value_or(0) > b.second["cost"].doubleValue().value_or(0);
    });
    QList<std::pair<QString, QString>> rows;
    for (const auto &[id, value] : members) {
        rows.append({ AIProviderOption::displayName(id),
            AIFormat::usd(value["cost"].doubleValue()) + u" \u00b7 "_s
                + QString::number(value["calls"].intValue().value_or(0)) + u" calls"_s });
    }
    return rows;
}

QList<AIUsageModel::Line> AIUsageModel::recentCalls(const QDateTime &now) const
{
    QList<Line> lines;
    const JSONValue rows = m_usage["rows"];
    if (!rows.isArray())
        return lines;
    const QList<JSONValue> elements = rows.elements();
    for (qsizetype i = 0; i < std::min<qsizetype>(elements.size(), recentLimit); ++i) {
        const JSONValue &row = elements.at(i);
        const QString when = Fmt::relative(row["created_at"].date(), now);
        const std::optional<QString> purpose = row["purpose"].string();
        lines.append({ AIProviderOption::displayName(row["provider"].string().value_or(QString()))
                + u" \u00b7 "_s + row["model"].string().value_or(QString()),
            purpose ? *purpose + u" \u00b7 "_s + when : when,
            aiUsageCompact(
                row["input_tokens"].intValue().value_or(0) + row["output_tokens"].intValue().value_or(0))
                + u" tok"_s,
            AIFormat::usd(row["cost_usd"].doubleValue()) });
    }
    return lines;
}

QCoro::Task<> AIUsageModel::load(CancellationToken cancel)
{
    return m_state->load(
        [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> AIUsageModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    CancellationSource children;
    const auto link = cancel.onCancel([&children] { children.cancel(); });
    HttpRequest budgetRequest;
    budgetRequest.path = UrlPath("/ai-models/usage/budget");
    budgetRequest.cancel = children.token();
    auto budget = aiUsageSend(client, std::move(budgetRequest));
    HttpRequest usageRequest;
    usageRequest.path = UrlPath("/ai-models/usage");
    usageRequest.query = query();
    usageRequest.cancel = children.token();
    const quint64 generation = ++m_usageGeneration;
    const AIUsageReply usage = co_await client.send(std::move(usageRequest));
    if (!self || !usage) {
        children.cancel();
        co_await std::move(budget);
        if (!self)
            co_return PaneResult();
        co_return std::unexpected(PaneError(usage.error()));
    }
    if (generation == m_usageGeneration) {
        if (PaneResult read = setUsage(*usage); !read) {
            children.cancel();
            co_await std::move(budget);
            co_return read;
        }
    }
    const AIUsageReply budgetReply = co_await std::move(budget);
    if (!self)
        co_return PaneResult();
    // Budgets that couldn't be read are named over the usage, and the form stays off.
    PaneResult loaded;
    const PaneResult budgets = budgetReply ? applyBudget(*budgetReply) : std::unexpected(budgetReply.error());
    if (!budgets) {
        m_budgets.clear();
        m_budgetsKnown = false;
        Q_EMIT changed();
        loaded->failed(tr("monthly budgets"), budgets.error());
    }
    co_return loaded;
}

PaneResult AIUsageModel::setUsage(const JSONValue &reply)
{
    const auto usage = RunnerClient::objectIn(reply, nullptr);
    if (!usage || !RunnerClient::listIn(*usage, "rows"))
        return std::unexpected(PaneError(RunnerError::unreadable()));
    m_usage = *usage;
    m_shownDays = m_days;
    m_shownProvider = m_provider;
    Q_EMIT changed();
    return PaneResult();
}

PaneResult AIUsageModel::applyBudget(const JSONValue &reply)
{
    const auto read = RunnerClient::objectIn(reply, nullptr);
    if (!read)
        return std::unexpected(PaneError(read.error()));
    m_budgets.clear();
    m_budgetsKnown = true;
    const JSONValue monthly = (*read)["monthly"];
    if (monthly.isObject()) {
        for (const auto &[id, value] : monthly.members()) {
            if (const auto amount = value.doubleValue())
                m_budgets.insert(id, *amount);
        }
    }
    const JSONValue alerts = (*read)["alerts"];
    m_alert80 = alerts["at80"].boolValue().value_or(true);
    m_alert100 = alerts["at100"].boolValue().value_or(true);
    Q_EMIT changed();
    return PaneResult();
}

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
    const AIUsageReply reply = co_await client.send(std::move(request));
    if (!self)
        co_return PaneResult();
    if (generation != m_usageGeneration) // a newer selection answers instead
        co_return PaneResult();
    PaneResult read = reply ? setUsage(*reply) : std::unexpected(PaneError(reply.error()));
    if (!read) {
        // The figures shown stay those of the period and provider they were read for.
        m_days = m_shownDays;
        m_provider = m_shownProvider;
        Q_EMIT changed();
    }
    co_return read;
}

void AIUsageModel::saveBudget()
{
    if (!canSaveBudgets())
        return;
    m_state->start(u"budget"_s, u"Budgets saved."_s, [this](RunnerClient client, CancellationToken cancel) {
        return putBudget(std::move(client), cancel);
    });
}

QCoro::Task<PaneResult> AIUsageModel::putBudget(RunnerClient client, CancellationToken cancel)
{
    QList<JSONValue::Member> monthly;
    for (auto it = m_budgets.cbegin(); it != m_budgets.cend(); ++it) {
        if (it.value() > 0) // zero means no limit
            monthly.append({ it.key(), JSONValue::number(it.value()) });
    }
    HttpRequest request;
    request.method = "PUT";
    request.path = UrlPath("/ai-models/usage/budget");
    request.body = JSONValue::object({ { u"monthly"_s, JSONValue::object(std::move(monthly)) },
        { u"alerts"_s, JSONValue::object({ { u"at80"_s, m_alert80 }, { u"at100"_s, m_alert100 } }) } });
    request.cancel = std::move(cancel);
    const AIUsageReply reply = co_await client.send(std::move(request));
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_AIUsageModel.cpp"
